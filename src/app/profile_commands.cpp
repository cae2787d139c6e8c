#include "app/profile_commands.hpp"

#include "app/autostart.hpp"
#include "mount/mount_files.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/normalize.hpp"
#include "profiles/store.hpp"
#include "providers/remote_config.hpp"

namespace velto {

namespace {

Result<MountProfile> store_edited(Context const& context, MountProfile const& edited)
{
    auto const lock = TRY(lock_profiles(context));
    auto const profiles = TRY(read_profiles(context));
    auto profile = TRY(normalize_profile(edited, profiles));
    TRY(store_profile(context, profiles, profile));
    return profile;
}

/// Every profile with the id goes, and the first of them is the one that is reported.
Result<MountProfile> remove_stored(Context const& context, std::string_view id)
{
    auto const lock = TRY(lock_profiles(context));
    auto profiles = TRY(read_profiles(context));
    auto doomed = TRY(find_profile(profiles, id));
    std::erase_if(profiles, [&](MountProfile const& profile) { return profile.id == id; });
    TRY(write_profiles(context, profiles));
    return doomed;
}

}

Result<Completed> save_profile(Context const& context, MountProfile const& edited)
{
    auto const profile = TRY(store_edited(context, edited));

    // The mount line may have changed. The profile is saved whether or not it can be registered anew.
    if (profile.autostart_enabled) {
        disable_launchagent();
        std::ignore = enable_launchagent(context, profile);
    }

    return Completed {
        .focus_id = profile.id,
        .report = {
            .kind = "save",
            .target = profile.target,
            .command = "profiles.json update",
            .message = fmt::format("Saved profile '{}'.", profile.name),
        },
    };
}

Result<Completed> delete_profile(Context const& context, std::string_view raw_id)
{
    auto const id = trim(raw_id);
    if (id.empty())
        return failure("Profile id is required.");

    auto const doomed = TRY(remove_stored(context, id));

    // The profile is gone either way, and a leftover remote must not make that look like a failure.
    remove_mount_files(context, doomed);
    std::ignore = delete_remote(context, doomed.kind, doomed.id);

    return Completed {
        .report = {
            .kind = "delete",
            .command = "profiles.json delete",
            .message = fmt::format("Deleted profile '{}'.", id),
        },
    };
}

}
