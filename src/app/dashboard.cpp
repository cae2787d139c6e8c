/*
 * Gathers what the page shows into one payload and turns it into JSON. The steps build on each
 * other: the profiles are read first, the mount table is read with them, and the agent session
 * status needs both.
 */
#include "app/dashboard.hpp"

#include "base/json.hpp"
#include "profiles/store.hpp"

namespace velto {

Result<DashboardPayload> dashboard_payload(
    Context const& context, std::optional<std::string> focus_id, std::optional<ActionReport> action)
{
    DashboardPayload payload { .action = std::move(action), .focus_profile_id = std::move(focus_id) };
    payload.profiles = TRY(read_profiles(context));
    payload.mounts = TRY(read_mount_table(context, payload.profiles));
    payload.agent_session_sync = agent_session_sync_status(payload.mounts, payload.profiles);

    if (payload.focus_profile_id) {
        // A focused id that matches no profile just leaves the preview out. If the profile exists
        // but its preview cannot be built, the whole payload fails.
        if (auto const focus = find_profile(payload.profiles, *payload.focus_profile_id))
            payload.preview = TRY(build_preview_for_app(context, *focus));
    }
    return payload;
}

void to_json(Json& json, DashboardPayload const& payload)
{
    // The profiles go in last, because an object copies its members whenever it grows.
    json = {
        { "profiles", nullptr },
        { "mounts", payload.mounts },
        { "preview", value_or_null(payload.preview) },
        { "action", value_or_null(payload.action) },
        { "focusProfileId", value_or_null(payload.focus_profile_id) },
        { "agentSessionSync", payload.agent_session_sync },
        { "trayReports", payload.tray_reports },
    };
    json["profiles"] = payload.profiles;
}

}
