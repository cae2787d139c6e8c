#pragma once

#include "base/context.hpp"
#include "profiles/profile.hpp"

#include <optional>

// What a profile's mount leaves in the application's folder.
namespace velto {

/// Where rclone's output goes. It is begun anew at each mount.
Result<std::string> mount_log_path(Context const&, MountProfile const&);

/// When asked to be verbose, rclone begins by logging its environment, with the remote control's password.
void blot_out_password_in_log(Context const&, MountProfile const&);

/// rclone's last words in a log, on one line.
std::string last_complaint(std::string_view log);

/// rclone cannot be asked where it is mounted, and a profile's target can be edited while its mount runs.
void remember_mount_place(Context const&, MountProfile const&);
std::optional<std::string> last_mount_place(Context const&, MountProfile const&);

void remove_mount_files(Context const&, MountProfile const&);

}
