#pragma once

#include "base/result.hpp"
#include "platform/process.hpp"

#include <span>
#include <string>
#include <vector>

// Nothing here that only looks enters a mounted volume, so a server that hangs cannot hang the caller.
namespace velto::platform {

struct MountRecord {
    std::string source;
    std::string target;
    std::string fs_type;
    std::string raw;

    bool operator==(MountRecord const&) const = default;
};

/// The system's own list of remote mounts.
Result<std::vector<MountRecord>> system_mounts();

/// A record for each target at which something is mounted, however the target spells the place. The record has the
/// target as it was given. This runs no program, so it can be asked often.
std::vector<MountRecord> mounts_at(std::span<std::string const> targets);

inline bool is_mounted(std::string const& target)
{
    return !mounts_at({ &target, 1 }).empty();
}

/// One text for all spellings of a target.
std::string mount_place(std::string const& target);

/// The deepest folder on the way to the target, the target itself included, that exists on a local volume: there a
/// question about free space cannot hang. Nothing in a mount or on a network location is looked at, and what is
/// mounted is read only once. "." when not even the first folder on the way is such a one.
std::string nearest_local_folder(std::string const& target);

/// The target as rclone must be given it.
std::string mount_argument(std::string const& target);

/// Fails, with the reason, for a target at which a mount could not be found again.
Result<> check_mount_target(std::string const& target);

/// Creates the folders that must exist before rclone can mount at the target.
Result<> create_mount_target(std::string const& target);

struct UnmountCommand {
    std::string display_line;
    Result<Launch> launch; ///< A failure says why the program must not be given this target.
};

/// The system's way to unmount a target.
UnmountCommand unmount_command(std::string const& target);

/// False where `unmount_command` has no effect on an rclone mount, so that rclone itself must be told to quit.
bool system_can_unmount_rclone();

}
