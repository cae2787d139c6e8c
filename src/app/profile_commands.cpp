#include "app/profile_commands.hpp"

#include "app/autostart.hpp"
#include "mount/mount_files.hpp"
#include "mount/unmount.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/kinds.hpp"
#include "profiles/normalize.hpp"
#include "profiles/remote_names.hpp"
#include "profiles/store.hpp"
#include "providers/remote_config.hpp"

namespace velto {

namespace {

Result<MountProfile> store_edited(Context const& context, MountProfile const& edited, PlaceAmongChanges place)
{
    auto const lock = TRY(lock_profiles(context, std::move(place)));
    auto const profiles = TRY(read_profiles(context));
    auto profile = TRY(normalize_profile(edited, profiles));
    TRY(store_profile(context, profiles, profile));
    return profile;
}

struct Removed {
    MountProfile doomed;
    Profiles others;
};

/// Every profile with the id goes, and the first of them is the one that is reported. The profiles are locked.
Result<Removed> remove_stored(Context const& context, std::string_view id)
{
    auto profiles = TRY(read_profiles(context));
    auto doomed = TRY(find_profile(profiles, id));
    std::erase_if(profiles, [&](MountProfile const& profile) { return profile.id == id; });
    TRY(write_profiles(context, profiles));
    return Removed { std::move(doomed), std::move(profiles) };
}

void delete_remotes_of(Context const& context, std::string_view id, Profiles const& others)
{
    for (auto const kind : kinds_of_deleted_remotes(id, others))
        std::ignore = delete_remote(context, kind, id);
}

}

Result<Completed> save_profile(Context const& context, MountProfile const& edited, PlaceAmongChanges place)
{
    auto const profile = TRY(store_edited(context, edited, std::move(place)));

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

Result<Completed> delete_profile(Context const& context, std::string_view raw_id, PlaceAmongChanges place)
{
    auto const id = trim(raw_id);
    if (id.empty())
        return failure("Profile id is required.");

    // Its mount could not be ended once the profile is gone, on Windows, nor send its uploads without the remote. Until
    // the profile is gone, no mount of it can come up, nor can one that was coming up be missed. The commands of this
    // process that change the profiles, and came after it, wait for its place meanwhile: a save of the profile that was
    // answered "Saved" would otherwise be deleted with it.
    auto const ended = TRY(unmount_before_deleting(context, id));

    // Another process may have changed the profiles while it waited, so they are read again under the lock, which is
    // held until the remotes are gone too: a connect that comes after the delete makes its remote after that.
    auto const lock = TRY(lock_profiles(context, std::move(place)));
    auto const [doomed, others] = TRY(remove_stored(context, id));

    // The profile is gone either way, and a leftover remote must not make that look like a failure.
    remove_mount_files(context, doomed, others);
    delete_remotes_of(context, doomed.id, others);

    return Completed {
        .report = {
            .kind = "delete",
            .command = "profiles.json delete",
            .message = fmt::format("Deleted profile '{}'.", id),
        },
    };
}

}
