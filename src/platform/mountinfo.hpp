#pragma once

#include "platform/mounts.hpp"

#include <string_view>

namespace velto::platform {

/// The FUSE and network mounts in the text of Linux's /proc/self/mountinfo.
std::vector<MountRecord> parse_mountinfo(std::string_view);

}
