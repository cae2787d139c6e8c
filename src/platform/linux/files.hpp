#pragma once

#include "platform/files.hpp"

#include <sys/types.h>

#include <optional>

namespace velto::platform {

struct FilePermissions {
    uid_t owner;
    gid_t group;
    mode_t mode;
};

/// As the portable `replace_file`, but the new file has these permissions from the moment that it takes the name.
Result<> replace_file(std::string const& path, std::string_view content, std::optional<FilePermissions>);

}
