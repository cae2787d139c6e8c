#pragma once

#include "base/context.hpp"
#include "mount/credentials.hpp"
#include "profiles/profile.hpp"

#include <optional>
#include <string>

// The login of a profile's mount.
namespace velto {

/// Each mount's rclone is given a login of its own when it starts. Once that rclone has freed its port, any user may
/// listen there and catch a login sent to it, which then opens no other mount and no later one.
Result<std::string> mount_login_path(Context const&, MountProfile const&);

/// The login of the profile's mount: its own, or for a mount that an earlier version started, the shared one. Nothing
/// where none is known.
Result<std::optional<RcCredentials>> mount_login(Context const&, MountProfile const&);

/// A new login for a mount about to start, stored readable by its owner only. Nothing when one is there already.
Result<std::optional<RcCredentials>> create_mount_login(Context const&, MountProfile const&);

/// Once the mount that had this login is gone. A login that another mount has been given since is left.
void forget_mount_login(Context const&, MountProfile const&, RcCredentials const&);

}
