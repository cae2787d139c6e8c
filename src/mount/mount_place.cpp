#include "mount/mount_place.hpp"

#include "mount/mount_files.hpp"
#include "platform/mounts.hpp"
#include "platform/read_file.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/remote_names.hpp"

namespace velto {

Result<std::string> mount_place_path(Context const& context, MountProfile const& profile)
{
    return mount_file(context, remote_name(profile.kind, profile.id), "place");
}

void remember_mount_place(Context const& context, MountProfile const& profile)
{
    if (auto const path = mount_place_path(context, profile))
        std::ignore = write_config_file(context, *path, platform::mount_place(profile.target));
}

std::optional<std::string> last_mount_place(Context const& context, MountProfile const& profile)
{
    auto const place = platform::read_file(mount_place_path(context, profile).value_or(""));
    return place ? std::optional(*place) : std::nullopt;
}

}
