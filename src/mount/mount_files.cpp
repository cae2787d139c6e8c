/*
 * Names the files that mounts keep in the application's folder and deletes them with their
 * profile. Other mount sources build their paths through mount_file, so a change to the pattern
 * here moves all those files at once.
 */
#include "mount/mount_files.hpp"

#include "mount/cache_notes.hpp"
#include "mount/mount_log.hpp"
#include "mount/mount_login.hpp"
#include "mount/mount_place.hpp"
#include "mount/mounting_lock.hpp"
#include "platform/files.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/remote_names.hpp"

namespace velto {

Result<std::string> mount_file(Context const& context, std::string_view remote, std::string_view extension)
{
    return app_config_file(context, fmt::format("mount-{}.{}", remote, extension));
}

void remove_mount_files(Context const& context, MountProfile const& doomed, Profiles const& others)
{
    for (auto const& path : { mount_log_path(context, doomed), mount_place_path(context, doomed),
             mount_login_path(context, doomed), mounting_lock_path(context, doomed.id) }) {
        // Cleaning up is best effort: a path that cannot be formed or a file that cannot be
        // removed does not keep the rest from going.
        if (path)
            std::ignore = platform::remove_file(*path);
    }
    for (auto const kind : kinds_of_deleted_remotes(doomed.id, others)) {
        if (auto const path = cache_dirs_file(context, remote_name(kind, doomed.id)))
            std::ignore = platform::remove_file(*path);
    }
}

}
