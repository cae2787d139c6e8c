#pragma once

#include "base/text.hpp"

namespace velto {

/// The entries of a Keep Local text: one per line, without blank, repeated or excluded ones.
Strings parse_keep_local_paths(std::string_view);

/// Whether the path is a regenerable cache, an archive or metadata of an operating system.
bool is_intrinsically_excluded_keep_local_path(std::string_view);

}
