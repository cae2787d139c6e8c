#pragma once

#include "base/result.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One window with a web view, a tray icon and an event loop. This is toolkit code only: it decides nothing.
namespace velto::shell {

struct WindowOptions {
    std::string title;
    int width; ///< Sizes are those of the page, in device-independent pixels.
    int height;
    int minimum_width;
    int minimum_height;
    /// Red, green and blue: the colour that the window shows where the page has yet to be drawn.
    std::array<uint8_t, 3> background;
    std::string page; ///< The path of the first page, without a leading "/".
    std::span<uint8_t const> icon; ///< 32 by 32 RGBA pixels, rows from the top. The tray shows it too.
    /// Names the application in the user's session, which has one instance of it, and the per-user folder in which
    /// the web view keeps the page's local storage.
    std::string identifier;
    std::string start_script; ///< Runs before the page's own scripts. It can call `veltoPost(text)`.
    bool allow_automation = false; ///< Developer tools and WebDriver, for tests.
};

struct Response {
    int status;
    std::string content_type;
    std::string body;
};

struct MenuItem {
    std::string id; ///< Empty for a separator.
    std::string text; ///< Shown as it is: no character marks an access key.
    bool enabled = true;
};

/// All are called on the event loop's thread.
struct Hooks {
    /// Answers a request to the private origin, given its whole address.
    std::function<Response(std::string_view address)> serve;

    /// The page has called `veltoPost`. `sender` is the page's address as the web view knows it.
    std::function<void(std::string_view sender, std::string_view message)> receive;

    /// Whether the window may go to this address. A link that wants a new window is asked about too, and never
    /// gets one.
    std::function<bool(std::string_view address)> may_navigate;

    /// The user wants to close the window. It stays open.
    std::function<void()> close_requested;

    std::function<void(std::string_view id)> menu_item_chosen;

    /// The user wants the window, having started the application again in the same session (that start has ended),
    /// or, on Linux, having clicked one of its notifications.
    std::function<void()> started_again;

    /// Whether the desktop shows the tray icon may have changed, or may now be known.
    std::function<void()> tray_changed;
};

/// Only `post` may be called from another thread than the one that created the shell.
class Shell {
public:
    virtual ~Shell() = default;

    /// Runs the event loop until `exit`, and returns the code given there, or 101 if the web view fails to start.
    virtual int run() = 0;

    /// Takes the window and the tray icon away and makes `run` return.
    virtual void exit(int code) = 0;

    /// Gives up being the application's instance in this session, so that a program that starts now does not hand
    /// its start over to this one, which is ending. For after `run`.
    virtual void release_instance() = 0;

    /// Runs a task on the event loop's thread, in order of arrival.
    virtual void post(std::function<void()> task) = 0;

    /// Calls `window.veltoReceive(text)`, which the start script defines. The text travels as data, not as script.
    virtual void send_to_page(std::string_view text) = 0;

    /// Shows the window and gives it the focus.
    virtual void show_window() = 0;
    virtual void hide_window() = 0;
    virtual bool is_window_visible() const = 0;

    /// Whether the desktop shows the tray icon at the moment, so that the user can find a hidden window through it.
    /// Nothing while the desktop has yet to say, as it may for a moment after the icon is created. Asking then gives
    /// the desktop a few seconds, after which what it has not answered counts as no; `Hooks::tray_changed` follows.
    virtual std::optional<bool> is_tray_shown() = 0;

    virtual Result<> create_tray_icon(std::string_view id, std::vector<MenuItem>) = 0;
    virtual void set_tray_menu(std::vector<MenuItem>) = 0;

    virtual void open_in_browser(std::string_view address) = 0;

    enum class Notice { Failure, Caution };

    /// Tells the user something through the desktop's notifications, which they see even while the window is hidden.
    virtual void notify(Notice, std::string_view title, std::string_view body) = 0;
};

/// The application already runs in the user's session, and has been asked to show its window. This process should
/// end with 0.
struct RunsElsewhere { };

using Started = std::variant<std::unique_ptr<Shell>, RunsElsewhere>;

/// Creates the window and begins to load its page, unless the application already runs in this session.
Result<Started> create_shell(WindowOptions const&, Hooks);

/// The origin under which the page is served, without a trailing "/".
std::string_view private_origin();

/// Tells the user why the application cannot start: on standard error, and in a message box where there is no console.
void report_fatal_error(std::string_view message);

}
