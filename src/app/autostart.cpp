/*
 * Switches the autostart flag of a stored profile off; a request to switch it on always ends in an
 * error, since login mounts are not supported here. Only the way off takes the lock and writes the
 * profiles.
 */
#include "app/autostart.hpp"

#include "mount/preview.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/store.hpp"

namespace velto {

Result<Completed> toggle_autostart(Context const& context, std::string_view id, PlaceAmongChanges place)
{
    auto const stored = TRY(read_profiles(context));
    auto profile = TRY(find_profile(stored, id));
    // The error is taken without a check, which holds only as long as enable_launchagent fails on
    // every path.
    if (!profile.autostart_enabled)
        return Failure(enable_launchagent(context, profile).error());

    auto const command = disable_launchagent();
    {
        // Read again under the lock, so that a save of another process meanwhile is kept.
        auto const lock = TRY(lock_profiles(context, std::move(place)));
        auto const profiles = TRY(read_profiles(context));
        // The profile may have been deleted since the first read; the call then fails and nothing
        // is written.
        profile = TRY(find_profile(profiles, id));
        profile.autostart_enabled = false;
        TRY(store_profile(context, profiles, profile));
    }
    return Completed {
        .focus_id = profile.id,
        .report = {
            .kind = "autostart",
            .target = profile.target,
            .command = command,
            .message = fmt::format("Autostart disabled for '{}'.", profile.name),
        },
    };
}

Result<> enable_launchagent(Context const& context, MountProfile const& profile)
{
    // Built only for its error: a profile that yields no mount command is reported as such, before
    // the platform is blamed.
    TRY(mount_command_for_app(context, profile));
    return failure("Autostart via LaunchAgent is only supported on macOS.");
}

std::string disable_launchagent()
{
    return "launchctl unload (no-op on non-macOS)";
}

}
