#include "desktop/desktop.hpp"

#include "app/application.hpp"
#include "base/json.hpp"
#include "desktop/address.hpp"
#include "desktop/page_channel.hpp"
#include "platform/installation.hpp"
#include "shell/shell.hpp"
#include "updater/watcher.hpp"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <variant>

namespace velto {

namespace {

constexpr int start_failure_code = 101;
constexpr std::string_view tray_id = "main";
constexpr auto update_ready_event = "velto://update-ready";

std::vector<shell::MenuItem> to_menu_items(TrayMenu const& menu)
{
    std::vector<shell::MenuItem> items;
    for (auto const& item : menu)
        items.push_back({ .id = item.id, .text = item.text, .enabled = item.enabled });
    return items;
}

/// Joins the shell, the application and the updater. Its state belongs to the event loop's thread, and other threads
/// reach it only through `Shell::post`.
class Desktop {
    /// Wraps a member function so that any thread may call it: the call is posted with copies of its arguments.
    template<typename... Arguments>
    auto on_event_loop(void (Desktop::*function)(Arguments const&...))
    {
        return [this, function](auto const&... arguments) {
            m_shell->post(std::bind_front(function, this, Arguments(arguments)...));
        };
    }

public:
    explicit Desktop(AppPackage package)
        : m_package(std::move(package))
        , m_application(application_hooks())
        , m_channel(m_package.permissions, std::bind_front(&Application::call, &m_application),
              on_event_loop(&Desktop::send_to_page))
    {
    }

    /// Gives the exit code.
    Result<int> run(Automation automation)
    {
        TRY(start(automation).or_explain("error while building {}: {}", m_package.product_name));
        if (!m_shell)
            return 0; // The instance that runs already has the window.
        int const code = m_shell->run();
        m_application.shut_down();
        if (m_is_restarting) {
            m_shell->release_instance();
            TRY(platform::start_again().or_explain("Failed to start the updated program: {}"));
        }
        return code;
    }

private:
    Result<> start(Automation automation)
    {
        auto started = TRY(shell::create_shell(window_options(automation), shell_hooks()));
        if (std::holds_alternative<shell::RunsElsewhere>(started))
            return {};
        m_shell = std::get<std::unique_ptr<shell::Shell>>(std::move(started));
        TRY(m_shell->create_tray_icon(tray_id, to_menu_items(first_tray_menu())));
        m_application.rebuild_tray();
        spawn_update_watcher(m_package.updater, update_hooks());
        return {};
    }

    shell::WindowOptions window_options(Automation automation) const
    {
        auto const& window = m_package.window;
        return {
            .title = window.title,
            .width = window.width,
            .height = window.height,
            .minimum_width = window.minimum_width,
            .minimum_height = window.minimum_height,
            .background = window.background,
            .page = window.page,
            .icon = m_package.window_icon,
            .identifier = m_package.identifier,
            .start_script = PageChannel::start_script(),
            .allow_automation = automation == Automation::Allowed,
        };
    }

    shell::Hooks shell_hooks()
    {
        return {
            .serve = std::bind_front(&Desktop::serve, this),
            .receive = std::bind_front(&Desktop::receive, this),
            .may_navigate = std::bind_front(&Desktop::may_navigate, this),
            .close_requested = std::bind_front(&Desktop::close_window, this),
            .menu_item_chosen = [this](std::string_view id) { m_application.handle_tray_menu_event(id); },
            .started_again = std::bind_front(&Desktop::show_window, this),
            .tray_changed = std::bind_front(&Desktop::settle_close, this),
        };
    }

    Application::Desktop application_hooks()
    {
        return {
            .set_tray_menu = on_event_loop(&Desktop::set_tray_menu),
            .show_window = on_event_loop(&Desktop::show_window),
            .quit = on_event_loop(&Desktop::quit),
            .notify = on_event_loop(&Desktop::notify),
        };
    }

    UpdateHooks update_hooks()
    {
        return {
            .announce_update_ready = on_event_loop(&Desktop::announce_update_ready),
            .is_window_visible = std::bind_front(&Desktop::ask_whether_window_is_visible, this),
            .restart = on_event_loop(&Desktop::restart),
            .exit = on_event_loop(&Desktop::quit),
        };
    }

    shell::Response serve(std::string_view address) const
    {
        auto file = lookup_page_file(m_package.page_files, path_of(address));
        if (!file)
            return { .status = 500, .content_type = "text/plain" };
        return { .status = 200, .content_type = std::string(file->content_type), .body = std::move(file->bytes) };
    }

    void receive(std::string_view sender, std::string_view message)
    {
        bool const is_local = has_origin(sender, shell::private_origin());
        m_channel.receive({ .window = m_package.window.label, .is_local = is_local }, message);
    }

    bool may_navigate(std::string_view address)
    {
        if (has_origin(address, shell::private_origin()))
            return true;
        if (is_web_address(address))
            m_shell->open_in_browser(address);
        return false;
    }

    void set_tray_menu(TrayMenu const& menu)
    {
        // Every poll rebuilds the menu, and replacing it would close it under the user's pointer.
        if (menu == m_tray_menu)
            return;
        m_tray_menu = menu;
        m_shell->set_tray_menu(to_menu_items(menu));
    }

    void close_window()
    {
        // A hidden window can be found again only through the tray, and without one closing means quitting, as it
        // does for most programs there. A minimised window could not be quit at all where the desktop's own Quit
        // closes it. Mounts outlive Velto either way, and an unmount that waits for uploads leaves the mount up.
        // Right after start the desktop may not have said yet whether it shows the tray; the window goes at once,
        // and Velto goes too once the answer is no.
        auto const is_tray_shown = m_shell->is_tray_shown();
        if (is_tray_shown == false)
            return quit();
        m_shell->hide_window();
        m_is_close_pending = !is_tray_shown.has_value();
    }

    void settle_close()
    {
        if (!m_is_close_pending)
            return;
        auto const is_tray_shown = m_shell->is_tray_shown();
        if (!is_tray_shown)
            return;
        m_is_close_pending = false;
        // A window that the user has brought back meanwhile has not been closed.
        if (!*is_tray_shown && !m_shell->is_window_visible())
            quit();
    }

    void notify(TrayNotice const& notice)
    {
        auto const kind = notice.is_failure ? shell::Shell::Notice::Failure : shell::Shell::Notice::Caution;
        m_shell->notify(kind, notice.title, notice.body);
    }
    void send_to_page(std::string const& message) { m_shell->send_to_page(message); }
    void show_window() { m_shell->show_window(); }
    void announce_update_ready(std::string const& version) { m_channel.emit(update_ready_event, version); }
    void quit() { m_shell->exit(0); }

    void restart()
    {
        m_is_restarting = true;
        quit();
    }

    /// For other threads than the event loop's.
    bool ask_whether_window_is_visible()
    {
        auto const answer = std::make_shared<std::promise<bool>>();
        auto is_visible = answer->get_future();
        m_shell->post([this, answer] { answer->set_value(m_shell->is_window_visible()); });
        return is_visible.get();
    }

    AppPackage m_package;
    Application m_application;
    PageChannel m_channel;
    std::unique_ptr<shell::Shell> m_shell;
    TrayMenu m_tray_menu;
    bool m_is_close_pending = false; ///< The window was closed before the desktop said whether it shows the tray.
    bool m_is_restarting = false;
};

}

void run_desktop(AppPackage package, Automation automation)
{
    platform::adopt_inherited_children();
    Desktop desktop(std::move(package));
    auto const code = desktop.run(automation);
    if (!code)
        shell::report_fatal_error(code.error());

    // Nothing is destroyed: the watcher's thread still runs, and so may a command that is stuck in a hung mount.
    std::fflush(nullptr);
    std::_Exit(code.value_or(start_failure_code));
}

}
