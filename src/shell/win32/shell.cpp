#include "shell/shell.hpp"

#include "shell/win32/icon.hpp"
#include "shell/win32/instance.hpp"
#include "shell/win32/main_window.hpp"
#include "shell/win32/task_queue.hpp"
#include "shell/win32/tray.hpp"
#include "shell/win32/web_view.hpp"

#include <cstdio>
#include <optional>

namespace velto::shell {

namespace {

class Win32Shell final : public Shell {
public:
    Win32Shell(InstanceClaim instance, WebViewRuntime runtime, WindowOptions const& options, Hooks hooks, Icon icon)
        : m_instance(std::move(instance))
        , m_hooks(std::move(hooks))
        , m_title(options.title)
        , m_icon(std::move(icon))
        , m_web_view(std::move(runtime), options, web_view_host())
        , m_window(window_events())
        , m_tray(m_hooks.menu_item_chosen)
    {
    }

    ~Win32Shell() override { m_web_view.close(); } // While its window is still there.

    Result<> start(WindowOptions const& options)
    {
        TRY(m_tasks.start());
        TRY(m_window.create(options, m_icon.get()));
        m_window.show();
        // From the event loop, so that a failure to start finds one to end.
        post([this] { m_web_view.open(m_window.handle()); });
        return {};
    }

    int run() override
    {
        MSG message {};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Not earlier: the request to quit would have closed the message box too.
        if (m_failure)
            report_fatal_error(*m_failure);
        return m_exit_code.value_or(0);
    }

    void exit(int code) override
    {
        if (m_exit_code)
            return;
        m_exit_code = code;
        m_tray.remove();
        m_window.hide();
        m_web_view.close();
        PostQuitMessage(code);
    }

    void release_instance() override { m_instance.release(); }

    void post(std::function<void()> task) override
    {
        m_tasks.post([this, task = std::move(task)] {
            if (!m_exit_code)
                task();
        });
    }

    void send_to_page(std::string_view text) override { m_web_view.send(text); }

    void show_window() override { m_window.show(); }
    void hide_window() override { m_window.hide(); }
    bool is_window_visible() const override { return m_window.is_visible(); }

    /// An icon that the notification area keeps out of sight is in its overflow, where the user finds it too. One that
    /// it refused, or that waits for a taskbar to start, is nowhere. Its answer comes at once, so the state is always
    /// known.
    std::optional<bool> is_tray_shown() override { return m_tray.is_shown(); }

    Result<> create_tray_icon(std::string_view /*id*/, std::vector<MenuItem> items) override
    {
        m_tray.set_menu(std::move(items));
        return m_tray.add(m_title, m_icon.get()).or_explain("Failed to create the tray icon: {}");
    }

    void set_tray_menu(std::vector<MenuItem> items) override { m_tray.set_menu(std::move(items)); }

    void open_in_browser(std::string_view address) override
    {
        // This is asked from inside a callback of WebView2, and ShellExecute may run a message loop.
        post([address = platform::to_wide(address)] {
            ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        });
    }

    void notify(Notice notice, std::string_view title, std::string_view body) override
    {
        m_tray.notify(notice == Notice::Failure ? NIIF_ERROR : NIIF_WARNING, title, body);
    }

private:
    MainWindow::Events window_events()
    {
        return {
            .resized = [this] { m_web_view.fill_window(); },
            .moved = [this] { m_web_view.follow_window(); },
            .focused = [this] { m_web_view.take_focus(); },
            .close_requested = m_hooks.close_requested,
            .started_again = m_hooks.started_again,
        };
    }

    WebView::Host web_view_host()
    {
        return {
            .hooks = m_hooks,
            .post = std::bind_front(&Win32Shell::post, this),
            .failed
            = [this](std::string reason) { post(std::bind_front(&Win32Shell::give_up, this, std::move(reason))); },
        };
    }

    void give_up(std::string const& reason)
    {
        m_failure = reason;
        exit(101);
    }

    InstanceClaim m_instance;
    Hooks m_hooks;
    std::string m_title;
    Icon m_icon;
    TaskQueue m_tasks;
    WebView m_web_view;
    MainWindow m_window;
    Tray m_tray;
    std::optional<int> m_exit_code;
    std::optional<std::string> m_failure;
};

}

Result<Started> create_shell(WindowOptions const& options, Hooks hooks)
{
    auto instance = TRY(InstanceClaim::claim(options.identifier, MainWindow::class_name));
    if (!instance)
        return RunsElsewhere {};

    // WebView2 and ShellExecute need a single-threaded apartment. It lasts as long as the process.
    TRY(check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))
            .or_explain("Failed to start COM: {}"));
    auto runtime = TRY(WebViewRuntime::find(options.identifier));
    auto icon = TRY(create_icon(options.icon).or_explain("Failed to create the icon: {}"));

    auto shell = std::make_unique<Win32Shell>(
        std::move(*instance), std::move(runtime), options, std::move(hooks), std::move(icon));
    TRY(shell->start(options).or_explain("Failed to create the window: {}"));
    return Started(std::move(shell));
}

void report_fatal_error(std::string_view message)
{
    std::fputs(fmt::format("{}\n", message).c_str(), stderr);
    std::fflush(stderr);
    MessageBoxW(nullptr, platform::to_wide(message).c_str(), L"Velto", MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
}

}
