/*
 * Runs rounds of updating on a detached thread. A round creates its updater anew, checks,
 * downloads and installs, and then exits, announces or restarts through the hooks. Whatever error
 * a step returns ends the round with a line on standard error, and the next round tries again.
 */
#include "updater/watcher.hpp"

#include "platform/installation.hpp"
#include "updater/updater.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace velto {

namespace {

constexpr auto check_interval = std::chrono::hours(24);

void report(std::string_view what, std::string_view why)
{
    // Not fmt::print, which throws when there is no standard error, as is usual for a windowed program on Windows.
    std::fputs(fmt::format("[updater] {}: {}\n", what, why).c_str(), stderr);
    std::fflush(stderr);
}

Result<platform::Installation> download_and_install(Updater const& updater, Update const& update)
{
    // An error returns from here, so nothing is installed unless the download succeeded.
    auto const package = TRY(updater.download(update));
    return platform::install(package);
}

void apply(Updater const& updater, Update const& update, UpdateHooks const& hooks)
{
    auto const& version = update.version.text();
    auto const installation = download_and_install(updater, update);
    if (!installation) {
        report("download/install failed for " + version, installation.error());
    } else if (*installation == platform::Installation::InstallerWaiting) {
        // The waiting installer gets an exit without an announcement or a restart.
        hooks.exit();
    } else {
        hooks.announce_update_ready(version);
        // A visible window is left running with the announcement; the restart happens here only
        // when none is seen.
        if (!hooks.is_window_visible())
            hooks.restart();
    }
}

}

void check_for_updates(UpdaterSettings const& settings, UpdateHooks const& hooks)
{
    auto const updater = Updater::create(settings);
    if (!updater) {
        report("unavailable", updater.error());
        return;
    }

    auto const checked = updater->check();
    if (!checked)
        report("check failed", checked.error());
    else if (auto const& update = *checked)
        apply(*updater, *update, hooks);
}

void spawn_update_watcher(UpdaterSettings settings, UpdateHooks hooks)
{
    // The thread owns its settings and hooks, because the caller's parameters are gone once this
    // function returns.
    std::thread([settings = std::move(settings), hooks = std::move(hooks)] {
        while (true) {
            check_for_updates(settings, hooks);
            // The pause starts when the round has ended, so a long download moves the next check
            // back.
            std::this_thread::sleep_for(check_interval);
        }
    }).detach();
}

}
