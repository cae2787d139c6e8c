#pragma once

#include "shell/shell.hpp"
#include "shell/win32/web_view_runtime.hpp"

namespace velto::shell {

/// The page, filling a window. WebView2 starts in several steps, each ending in a callback; until they are done, and
/// after `close`, the methods here do nothing.
class WebView {
public:
    struct Host {
        Hooks const& hooks;
        std::function<void(std::function<void()>)> post; ///< For what must not be done inside a callback of WebView2.
        std::function<void(std::string reason)> failed; ///< There will be no page. Called inside such a callback.
    };

    WebView(WebViewRuntime, WindowOptions const&, Host);
    WebView(WebView const&) = delete;
    WebView& operator=(WebView const&) = delete;
    ~WebView() { close(); }

    void open(HWND window);
    void close();

    void send(std::string_view text);
    void fill_window();
    void follow_window();
    void take_focus();

private:
    /// Wraps a function so that it is not called once the view has been closed.
    auto while_open(auto function);

    template<typename Callback, typename Value>
    Reference<Callback> next_step(Result<> (WebView::*)(Value));

    template<typename Callback, typename Event>
    Reference<Callback> handler(Result<> (WebView::*)(Event&));

    // The steps of starting.
    Result<> on_environment_created(webview2::Environment*);
    Result<> on_controller_created(webview2::Controller*);
    Result<> apply_settings();
    void paint_background();
    Result<> subscribe();
    Result<> on_script_added(LPCWSTR);

    Result<> on_request(webview2::ResourceEvent&);
    Result<> on_message(webview2::MessageEvent&);
    Result<> on_navigation(webview2::NavigationEvent&);
    Result<> on_new_window(webview2::NewWindowEvent&);
    Result<> on_process_failed(webview2::FailureEvent&);

    void require(Result<> const& step) const;

    WebViewRuntime m_runtime;
    Host m_host;
    std::wstring m_first_page;
    std::wstring m_start_script;
    bool m_allows_automation;
    std::array<uint8_t, 3> m_background;

    std::shared_ptr<void> m_open_mark; ///< Callbacks hold it weakly: WebView2 may keep them as long as it likes.
    HWND m_window = nullptr;
    Reference<webview2::Environment> m_environment;
    Reference<webview2::Controller> m_controller;
    Reference<webview2::View> m_view;
    bool m_page_has_called = false;
};

}
