#include "mount/mount_files.hpp"

#include "mount/mount_log.hpp"
#include "mount/mount_login.hpp"
#include "mount/mount_place.hpp"
#include "mount/mounting_lock.hpp"
#include "platform/files.hpp"
#include "profiles/config_dir.hpp"

namespace velto {

Result<std::string> mount_file(Context const& context, std::string_view remote, std::string_view extension)
{
    return app_config_file(context, fmt::format("mount-{}.{}", remote, extension));
}

void remove_mount_files(Context const& context, MountProfile const& profile)
{
    for (auto const& path : { mount_log_path(context, profile), mount_place_path(context, profile),
             mount_login_path(context, profile), mounting_lock_path(context, profile.id) }) {
        if (path)
            std::ignore = platform::remove_file(*path);
    }
}

}
