#pragma once

#include "app/tray_menu.hpp"
#include "base/context.hpp"
#include "base/json_fwd.hpp"

#include <functional>
#include <string>
#include <string_view>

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
    /// failures reach the desktop's notifications.
    void handle_tray_menu_event(std::string_view id);

    /// Ends what is pending and lets a save finish, within a few seconds. Mounts stay. The process must then exit
    /// without destroying the application, since a command may be stuck in a mount whose server hangs.
    void shut_down();

private:
    void show_tray_menu();

    Desktop m_desktop;
    Context m_context;
    CommandQueue m_queue; // Last, so that its commands end before what they use.
};

}
