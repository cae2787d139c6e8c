#pragma once

#include "app/agent_session.hpp"
#include "mount/preview.hpp"

#include <vector>

namespace velto {

/// The whole state that the page shows.
struct DashboardPayload {
    Profiles profiles;
    MountTable mounts;
    std::optional<MountPreview> preview;
    std::optional<ActionReport> action;
    std::optional<std::string> focus_profile_id;
    AgentSessionSyncStatus agent_session_sync;
    /// What the tray's actions have had to tell since the last load, for a window that may have been hidden then.
    std::vector<ActionReport> tray_reports;
};

/// Reads everything afresh.
Result<DashboardPayload> dashboard_payload(
    Context const&, std::optional<std::string> focus_id = {}, std::optional<ActionReport> = {});

void to_json(Json&, DashboardPayload const&);

}
