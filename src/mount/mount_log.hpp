#pragma once

#include "base/context.hpp"
#include "profiles/profile.hpp"

#include <string>
#include <string_view>

// What rclone printed during a profile's last mount.
namespace velto {

/// Where rclone's output goes. It is begun anew at each mount.
Result<std::string> mount_log_path(Context const&, MountProfile const&);

/// When asked to be verbose, rclone begins by logging its environment, with the remote control's password.
void blot_out_password_in_log(Context const&, MountProfile const&);

/// rclone's last words in a log, on one line.
std::string last_complaint(std::string_view log);

}
