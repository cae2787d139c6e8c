#pragma once

#include "base/context.hpp"
#include "profiles/profile.hpp"

#include <optional>
#include <string>

// Where a profile's mount was put.
namespace velto {

/// rclone cannot be asked where it is mounted, and a profile's target can be edited while its mount runs.
Result<std::string> mount_place_path(Context const&, MountProfile const&);
void remember_mount_place(Context const&, MountProfile const&);
std::optional<std::string> last_mount_place(Context const&, MountProfile const&);

}
