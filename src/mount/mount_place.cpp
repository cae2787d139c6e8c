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
    // Each mount notes its place before and after it comes up, and most are at the place of the last: a note that
    // holds it already is not written again, which would only make the mount wait for the disk.
    auto const place = platform::mount_place(profile.target);
    if (auto const path = mount_place_path(context, profile); path && last_mount_place(context, profile) != place)
        std::ignore = write_config_file(context, *path, place);
}

std::optional<std::string> last_mount_place(Context const& context, MountProfile const& profile)
{
    auto const place = platform::read_file(mount_place_path(context, profile).value_or(""));
    return place ? std::optional(*place) : std::nullopt;
}

}
