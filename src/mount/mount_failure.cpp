#include "mount/mount_failure.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>

namespace velto {

namespace {

bool contains_any(std::string_view text, std::span<std::string_view const> needles)
{
    return std::ranges::any_of(needles, [&](std::string_view needle) { return text.contains(needle); });
}

/// Go's words for a port that is taken, on Linux and on Windows, which it asks for in English.
constexpr std::array address_in_use {
    std::string_view("bind: address already in use"),
    std::string_view("Only one usage of each socket address"),
};

/// fusermount opens the device as the user, whatever its own privileges.
constexpr std::array fuse_refused {
    std::string_view("failed to open /dev/fuse: Permission denied"),
    std::string_view("failed to open /dev/fuse: Operation not permitted"),
};

}

std::optional<std::string> known_mount_failure(std::string_view complaint, uint16_t rc_port)
{
    // Only the remote control's address is given to rclone to listen on, and Go quotes it back.
    if (complaint.contains(fmt::format("127.0.0.1:{}:", rc_port)) && contains_any(complaint, address_in_use))
        return fmt::format("Another program holds port {} on 127.0.0.1, which this profile's mount needs for its "
                           "remote control. Close that program, then mount again.",
            rc_port);
    if (contains_any(complaint, fuse_refused))
        return "This user may not open /dev/fuse, which every mount needs. Ask the administrator of this computer to "
               "let all users read and write it, as most systems do, then mount again.";
    return std::nullopt;
}

}
