#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

/// What a mount's last words from rclone or fusermount mean, and what the user can do, for the complaints that are
/// known. Their wording is not rclone's promise, so anything else is left to be shown as it is.
std::optional<std::string> known_mount_failure(std::string_view complaint, uint16_t rc_port);

}
