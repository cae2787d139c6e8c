#pragma once

#include "base/result.hpp"

#include <string_view>

// The installed application, and putting another build in its place.
namespace velto::platform {

/// What an update manifest calls the builds that run here.
std::string_view build_target();

enum class Installation {
    Done, ///< The next start runs the new build.
    InstallerWaiting ///< An installer runs. It does its work once this process has ended, and starts the new build.
};

/// Installs a package that the caller has verified: on Linux the executable itself, on Windows its installer. A failure
/// leaves the installed application as it was.
Result<Installation> install(std::string_view package);

/// Starts whatever is now installed where this program was, with the same arguments. This is the last thing that a
/// process does: on Linux the new program takes over the process, so there it returns only to say why it could not.
Result<> start_again();

/// The new program inherits the old one's children, its mounts among them, and has to wait for each to end or it would
/// stay behind as a zombie. This must be called before any other child is started.
void adopt_inherited_children();

}
