/*
 * Keeps the remote control's login of each mount in a file of its own. create_mount_login writes
 * it before rclone starts, mount_login reads it back for later calls, and forget_mount_login
 * deletes it after the mount has gone.
 */
#include "mount/mount_login.hpp"

#include "mount/mount_files.hpp"
#include "platform/files.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/remote_names.hpp"

namespace velto {

Result<std::string> mount_login_path(Context const& context, MountProfile const& profile)
{
    // The profile's port is its id's, whatever its kind, and the kind may be edited while it is mounted.
    return mount_file(context, velto_remote_name(profile.id), "login");
}

Result<std::optional<RcCredentials>> mount_login(Context const& context, MountProfile const& profile)
{
    auto const path = TRY(mount_login_path(context, profile));
    // Only a missing file leads to the shared login; one that is there but cannot be read or
    // parsed is reported as a failure.
    if (platform::is_missing(path))
        return shared_rc_credentials(context);
    return parse_credentials(TRY(read_config_file(path))).or_explain("Failed to read '{}': {}", path);
}

Result<std::optional<RcCredentials>> create_mount_login(Context const& context, MountProfile const& profile)
{
    auto const path = TRY(mount_login_path(context, profile));
    auto credentials = TRY(new_rc_credentials().or_explain("Failed to write '{}': {}", path));
    if (!TRY(create_config_file(context, path, credentials_text(credentials))))
        return std::nullopt;
    return credentials;
}

void forget_mount_login(Context const& context, MountProfile const& profile, RcCredentials const& credentials)
{
    auto const path = mount_login_path(context, profile);
    if (!path)
        return;
    auto const text = read_config_file(*path);
    auto const stored = text ? parse_credentials(*text) : Result<RcCredentials>(Failure(text.error()));
    // The comparison comes before the removal because the path is the same for each mount of the
    // profile. An unreadable file is left as well.
    if (stored && *stored == credentials)
        std::ignore = platform::remove_file(*path);
}

}
