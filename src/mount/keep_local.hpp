#pragma once

#include "base/context.hpp"
#include "rclone/action_report.hpp"

// Reading a file through the mount is what makes rclone keep it in its cache.
namespace velto {

/// Reads each Keep Local file once.
Result<Completed> prefetch_pinned_files(Context const&, std::string_view id);

/// Reads each Keep Local file twice, and compares the times.
Result<Completed> measure_pinned_files(Context const&, std::string_view id);

/// The full path of an entry, which must stay inside the target.
Result<std::string> resolve_keep_local_path(std::string_view target, std::string_view entry);

/// Reads a file to its end, drops the data and returns how much there was.
Result<uint64_t> prefetch_file_bytes(std::string const& path, std::stop_token const& = {});

}
