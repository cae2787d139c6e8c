#pragma once

#include "base/context.hpp"

#include <string>
#include <string_view>

namespace velto {

/// The application's own folder, which exists on return. While it has no profiles.json, it takes over the files of
/// earlier versions.
Result<std::string> app_config_dir(Context const&);

Result<std::string> app_config_file(Context const&, std::string_view name);
Result<std::string> profiles_path(Context const&);
Result<std::string> rclone_config_path(Context const&);

/// The text of a file; empty when it is not there, and a failure when that cannot be told.
Result<std::string> read_config_file(std::string const& path);

Result<> write_config_file(std::string const& path, std::string_view text);

}
