#pragma once

#include "base/context.hpp"
#include "base/text.hpp"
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

/// rclone takes a relative cache folder against its working folder, which is the application's and may be another at
/// the next start. Each folder in which a mount of the profile's remote has kept its cache is noted, so that what the
/// mounts left there is found later. The notes are the remote's, whichever profile mounted it.
void remember_cache_dir(Context const&, MountProfile const&, std::string const& folder);
Strings remembered_cache_dirs(Context const&, std::string_view remote);
void forget_cache_dirs(Context const&, std::string_view remote);

}
