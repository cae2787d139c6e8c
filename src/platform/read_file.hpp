#pragma once

#include "base/result.hpp"

#include <cstdint>
#include <string>

namespace velto::platform {

/// More than any file of ours holds, and little enough to keep in memory.
inline constexpr uint64_t default_read_limit = uint64_t { 64 } << 20;

/// Fails for a file that is longer than the limit, rather than read without end what never ends.
Result<std::string> read_file(std::string const& path, uint64_t limit = default_read_limit);

/// Fails for a file that is not UTF-8.
Result<std::string> read_text_file(std::string const& path, uint64_t limit = default_read_limit);

/// The last bytes of a file, however long it is.
Result<std::string> read_file_tail(std::string const& path, uint64_t size);

}
