#pragma once

#include "base/context.hpp"
#include "mount/credentials.hpp"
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

/// Each mount's rclone is given a login of its own when it starts. Once that rclone has freed its port, any user may
/// listen there and catch a login sent to it, which then opens no other mount and no later one.
Result<std::string> mount_login_path(Context const&, MountProfile const&);

/// Locked while a mount of the profile starts, so that two processes never start one at once and the login that the
/// loser would make never takes the place of the winner's.
Result<std::string> mount_start_lock_path(Context const&, MountProfile const&);

/// The login of the profile's mount: its own, or for a mount that an earlier version started, the shared one. Nothing
/// where none is known.
Result<std::optional<RcCredentials>> mount_login(Context const&, MountProfile const&);

/// A new login for a mount about to start, stored readable by its owner only. Nothing when one is there already.
Result<std::optional<RcCredentials>> create_mount_login(Context const&, MountProfile const&);

/// Once the mount that had this login is gone. A login that another mount has been given since is left.
void forget_mount_login(Context const&, MountProfile const&, RcCredentials const&);

}
