#include "shell/win32/web_view.hpp"

#include "base/json.hpp"

#include <shlwapi.h>

namespace velto::shell {

using platform::to_wide;

namespace {

constexpr std::string_view channel_script = R"(
    window.veltoPost = (text) => void chrome.webview.postMessage(String(text));
    chrome.webview.addEventListener('message', (event) => window.veltoReceive(event.data));
)";

// The menu is for cutting, copying and pasting. Elsewhere it would offer a browser's "Back" and "Save as".
constexpr std::string_view menu_script = R"(
    addEventListener('contextmenu', (event) => {
        if (!event.composedPath()[0].matches?.(':read-write') && !String(getSelection())) event.preventDefault();
    });
)";

std::string whole_start_script(WindowOptions const& options)
{
    // WebView2 runs it in every frame.
    return fmt::format("if (window === top) {{{}{}{}\n}}", channel_script, options.allow_automation ? "" : menu_script,
        options.start_script);
}

}

std::string_view private_origin()
{
    // Requests are answered before they reach the network. Should one slip through, the name cannot leave this
    // computer, and a server here would still need a certificate for it.
    return "https://velto.localhost";
}

WebView::WebView(WebViewRuntime runtime, WindowOptions const& options, Host host)
    : m_runtime(std::move(runtime))
    , m_host(std::move(host))
    , m_first_page(to_wide(fmt::format("{}/{}", private_origin(), options.page)))
    , m_start_script(to_wide(whole_start_script(options)))
    , m_allows_automation(options.allow_automation)
    , m_background(options.background)
{
}

auto WebView::while_open(auto function)
{
    return [function, mark = std::weak_ptr(m_open_mark)](auto... arguments) {
        if (!mark.expired())
            function(arguments...);
    };
}

template<typename Callback, typename Value>
Reference<Callback> WebView::next_step(Result<> (WebView::*step)(Value))
{
    return Callback::create(while_open([this, step](HRESULT status, Value value) {
        require(SUCCEEDED(status) ? (this->*step)(value) : check(status));
    }));
}

template<typename Callback, typename Event>
Reference<Callback> WebView::handler(Result<> (WebView::*handle)(Event&))
{
    // An event that cannot be read or answered is lost, and the page goes on.
    return Callback::create(
        while_open([this, handle](webview2::View* /*view*/, Event* event) { std::ignore = (this->*handle)(*event); }));
}

void WebView::open(HWND window)
{
    close();
    m_window = window;
    m_open_mark = std::make_shared<bool>();
    require(
        m_runtime.create_environment(next_step<webview2::EnvironmentCreated>(&WebView::on_environment_created).get()));
}

void WebView::close()
{
    m_open_mark.reset();
    m_view = {};
    // Closing moves the focus, and the window's answer to that must find no controller. It also drops the handlers.
    if (auto const controller = std::move(m_controller))
        controller->Close();
    m_environment = {};
}

void WebView::send(std::string_view text)
{
    if (m_view)
        m_view->PostWebMessageAsJson(to_wide(compact_json(text)).c_str());
}

void WebView::fill_window()
{
    // A minimised window has no size, and the page would be laid out for that.
    if (RECT bounds {}; m_controller && !IsIconic(m_window) && GetClientRect(m_window, &bounds))
        m_controller->put_Bounds(bounds);
}

void WebView::follow_window()
{
    if (m_controller)
        m_controller->NotifyParentWindowPositionChanged();
}

void WebView::take_focus()
{
    if (m_controller)
        m_controller->MoveFocus(webview2::FocusReason::Programmatic);
}

Result<> WebView::on_environment_created(webview2::Environment* environment)
{
    m_environment = Reference<webview2::Environment>::retain(environment);
    return check(environment->CreateCoreWebView2Controller(
        m_window, next_step<webview2::ControllerCreated>(&WebView::on_controller_created).get()));
}

Result<> WebView::on_controller_created(webview2::Controller* controller)
{
    m_controller = Reference<webview2::Controller>::retain(controller);
    TRY(check(controller->get_CoreWebView2(m_view.out())));
    TRY(apply_settings());
    paint_background();
    TRY(subscribe());

    // It stays so while the window is hidden: an invisible page's timers are held back, and its poll feeds the tray.
    TRY(check(controller->put_IsVisible(TRUE)));
    fill_window();
    if (GetFocus() == m_window)
        take_focus();

    return check(m_view->AddScriptToExecuteOnDocumentCreated(
        m_start_script.c_str(), next_step<webview2::ScriptAdded>(&WebView::on_script_added).get()));
}

Result<> WebView::apply_settings()
{
    Reference<webview2::Settings> settings;
    TRY(check(m_view->get_Settings(settings.out())));
    TRY(check(settings->put_IsWebMessageEnabled(TRUE)));
    TRY(check(settings->put_IsStatusBarEnabled(FALSE)));
    return check(settings->put_AreDevToolsEnabled(m_allows_automation));
}

/// Until the page is drawn, WebView2 would show white over the window's own background, which is the page's.
void WebView::paint_background()
{
    // Older runtimes lack the interface, and show white for a moment, which is no reason to show no page.
    Reference<webview2::Controller2> controller;
    if (FAILED(m_controller->QueryInterface(webview2::Controller2::id, reinterpret_cast<void**>(controller.out()))))
        return;
    auto const [red, green, blue] = m_background;
    std::ignore = controller->put_DefaultBackgroundColor({ .alpha = 255, .red = red, .green = green, .blue = blue });
}

Result<> WebView::subscribe()
{
    using namespace webview2;
    View::Token unused {};
    TRY(check(m_view->add_NavigationStarting(handler<NavigationStarting>(&WebView::on_navigation).get(), &unused)));
    TRY(check(m_view->add_NewWindowRequested(handler<NewWindowRequested>(&WebView::on_new_window).get(), &unused)));
    TRY(check(m_view->add_WebMessageReceived(handler<MessageReceived>(&WebView::on_message).get(), &unused)));
    TRY(check(m_view->add_ProcessFailed(handler<ProcessFailed>(&WebView::on_process_failed).get(), &unused)));
    TRY(check(m_view->add_WebResourceRequested(handler<ResourceRequested>(&WebView::on_request).get(), &unused)));
    auto const own_addresses = to_wide(fmt::format("{}/*", private_origin()));
    return check(m_view->AddWebResourceRequestedFilter(own_addresses.c_str(), ResourceContext::All));
}

Result<> WebView::on_script_added(LPCWSTR /*id*/)
{
    return check(m_view->Navigate(m_first_page.c_str()));
}

Result<> WebView::on_request(webview2::ResourceEvent& event)
{
    Reference<webview2::Request> request;
    ComText address;
    TRY(check(event.get_Request(request.out())));
    TRY(check(request->get_Uri(address.out())));
    auto const [status, content_type, body] = m_host.hooks.serve(address.utf8());

    auto const stream = Reference<IStream>::adopt(
        SHCreateMemStream(reinterpret_cast<BYTE const*>(body.data()), static_cast<UINT>(body.size())));
    auto const* const reason = status == 200 ? L"OK" : L"Error";
    auto const headers = to_wide("Content-Type: " + content_type);
    Reference<webview2::Response> response;
    TRY(check(m_environment->CreateWebResourceResponse(stream.get(), status, reason, headers.c_str(), response.out())));
    return check(event.put_Response(response.get()));
}

Result<> WebView::on_message(webview2::MessageEvent& event)
{
    ComText sender;
    ComText text;
    TRY(check(event.get_Source(sender.out())));
    TRY(check(event.TryGetWebMessageAsString(text.out())));
    m_page_has_called = true;
    m_host.hooks.receive(sender.utf8(), text.utf8());
    return {};
}

Result<> WebView::on_navigation(webview2::NavigationEvent& event)
{
    ComText address;
    bool const is_allowed = SUCCEEDED(event.get_Uri(address.out())) && m_host.hooks.may_navigate(address.utf8());
    return check(event.put_Cancel(!is_allowed));
}

Result<> WebView::on_new_window(webview2::NewWindowEvent& event)
{
    TRY(check(event.put_Handled(TRUE)));
    ComText address;
    TRY(check(event.get_Uri(address.out())));
    m_host.hooks.may_navigate(address.utf8());
    return {};
}

Result<> WebView::on_process_failed(webview2::FailureEvent& event)
{
    using enum webview2::FailureKind;
    webview2::FailureKind kind {};
    TRY(check(event.get_ProcessFailedKind(&kind)));
    if (kind != BrowserExited && kind != RendererExited)
        return {}; // WebView2 replaces its helper processes by itself, and a page that is slow may yet answer.

    // A crash would leave the window blank for good. A page that never got going would only crash again.
    if (!std::exchange(m_page_has_called, false))
        m_host.failed("The web view ended before it had loaded the page.");
    else if (kind == BrowserExited || FAILED(m_view->Reload()))
        m_host.post(while_open([this] { open(m_window); }));
    return {};
}

void WebView::require(Result<> const& step) const
{
    if (!step)
        m_host.failed(fmt::format("Failed to start the web view: {}", step.error()));
}

}
