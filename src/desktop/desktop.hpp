#pragma once

#include "package/app_package.hpp"

namespace velto {

/// Whether developer tools and WebDriver may reach the page. Only tests allow it.
enum class Automation { Refused, Allowed };

/// Puts the application in its window and tray, starts the update watcher and runs until the process ends: with 0
/// when the user quits or an update takes over, with 101 when it cannot start.
[[noreturn]] void run_desktop(AppPackage, Automation = Automation::Refused);

}
