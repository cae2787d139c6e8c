#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <string>

namespace velto::platform {

Result<std::string> read_file(std::string const& path);

/// Fails for a file that is not UTF-8.
Result<std::string> read_text_file(std::string const& path);

/// The last bytes of a file, however long it is.
Result<std::string> read_file_tail(std::string const& path, uint64_t size);

}
