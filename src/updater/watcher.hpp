#pragma once

#include "updater/settings.hpp"

#include <functional>
#include <string_view>

namespace velto {

/// What the watcher needs of the application. These are called on the watcher's thread, at any time until the process
/// ends, so they must not refer to anything that is destroyed before that.
struct UpdateHooks {
    std::function<void(std::string_view version)> announce_update_ready;
    std::function<bool()> is_window_visible;
    std::function<void()> restart; ///< Shuts down in order, and calls `platform::start_again` last.
    std::function<void()> exit; ///< Shuts down in order, with exit code 0.
};

/// One round of checking, installing, announcing and restarting. A failure leaves only a line on standard error.
void check_for_updates(UpdaterSettings const&, UpdateHooks const&);

/// Keeps the installed application current, from a thread of its own: checks now, and a day after each check.
void spawn_update_watcher(UpdaterSettings, UpdateHooks);

}
