#pragma once

#include "base/path_syntax.hpp"
#include "base/result.hpp"

#include <optional>
#include <string>

namespace velto::platform {

#ifdef _WIN32
inline constexpr auto paths = PathSyntax::windows();
#else
inline constexpr auto paths = PathSyntax::posix();
#endif

/// A variable's value as the system holds it, which need not be UTF-8. This is the one to use for paths.
std::optional<std::string> raw_environment_variable(std::string const& name);

/// A variable's value. One that is not valid text counts as not set.
std::optional<std::string> environment_variable(std::string const& name);

/// The user's folder for the configuration of all applications.
Result<std::string> config_home();

/// The user's own rclone configuration file, where rclone looks for it by default.
std::optional<std::string> default_rclone_config(std::optional<std::string> const& home);

/// Where rclone keeps its cache when neither its options nor RCLONE_CACHE_DIR name a folder: the user's cache folder,
/// found as rclone finds it, or else the temporary folder. It may be relative, as the environment gives it, and rclone
/// then takes it against its working folder.
std::string default_rclone_cache_dir();

}
