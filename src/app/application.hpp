#pragma once

#include "app/tray_menu.hpp"
#include "base/context.hpp"
#include "base/json_fwd.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

/// The application without its window. Every function may be called from any thread, and only `shut_down` waits.
class Application {
public:
    /// What the application asks of whatever shows it.
    struct Desktop {
        std::function<void(TrayMenu)> set_tray_menu; ///< Called on a command's thread. Empty when there is no tray.
        std::function<void()> show_window;
        std::function<void()> quit;
        std::function<void(TrayNotice)> notify; ///< Called on a command's thread.
    };

    /// Called once, on the command's thread.
    using Answer = std::function<void(Result<Json> const&)>;

    explicit Application(Desktop, TimeLimits = {});

    /// Queues a call of the page. Its permission has been checked by then.
    void call(std::string command, Json arguments, Answer);

    /// Queues a rebuild of the tray menu. Every dashboard does this too.
    void rebuild_tray();

    /// "show" and "quit" are passed to the desktop at once; mounting and unmounting wait for their turn, and their
    /// failures reach the desktop's notifications and the page's next load of the dashboard.
    void handle_tray_menu_event(std::string_view id);

    /// Ends what is pending and lets a save finish, within a few seconds. Mounts stay. The process must then exit
    /// without destroying the application, since a command may be stuck in a mount whose server hangs.
    void shut_down();

private:
    void show_tray_menu();
    void keep_for_page(ActionReport);
    std::vector<ActionReport> take_tray_reports();

    Desktop m_desktop;
    std::mutex m_tray_reports_lock;
    std::vector<ActionReport> m_tray_reports; ///< What the page has yet to show, oldest first.
    Context m_context;
    CommandQueue m_queue; // Last, so that its commands end before what they use.
};

}
