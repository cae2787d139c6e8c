/*
 * Shows one page from a private scheme in a WebKit view and ties WebKit's callbacks to the hooks.
 * Requests under the scheme are answered by `serve`. Text from the page travels as a DOM event to
 * a relay script in a separate world and from there to `on_message`, while `send` passes text the
 * other way as a function argument. The constructor sets up the scheme, scripts and handlers
 * before it starts the load, since the first page already depends on them.
 */
#include "shell/gtk/web_view.hpp"

namespace velto::shell {

namespace {

// WebKit passes addresses with this scheme to `serve`. `private_origin` spells it out again, so
// the two must change together.
constexpr auto scheme = "velto";

// WebKit offers a message handler to every frame and does not say which one wrote to it. So the handler lives in a
// script world that no page can reach, where a relay in the top frame adds the address that the message came from.
constexpr auto relay_world = "velto-relay";
// Both worlds share the DOM, so the event crosses over although their JavaScript variables do not.
// `String` turns whatever the page sent into text: a detail of 5 arrives as "5".
constexpr auto relay_script = R"(
    addEventListener('velto-post', (event) =>
        webkit.messageHandlers.velto.postMessage({ sender: location.href, text: String(event.detail) }));
)";
// Runs in the page's own world, where the page can call it. The event is dispatched synchronously,
// and `void` drops its result, so `veltoPost` returns undefined.
constexpr auto post_script = R"(
    window.veltoPost = (text) => void dispatchEvent(new CustomEvent('velto-post', { detail: text }));
)";

Owned<WebKitWebContext> create_context(std::string const& identifier)
{
    // The page's stored data hangs on the identifier: under another one, the page starts with
    // empty storage.
    auto const data_folder = join_path(g_get_user_data_dir(), identifier);
    auto const cache_folder = join_path(g_get_user_cache_dir(), identifier);
    Owned<WebKitWebsiteDataManager> const storage(webkit_website_data_manager_new(
        "base-data-directory", data_folder.c_str(), "base-cache-directory", cache_folder.c_str(), nullptr));

    Owned<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(storage.get()));
    // There is only one page, so nothing is worth keeping for the next.
    webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

Owned<WebKitWebView> create_view(WebKitWebContext* context, bool is_automated)
{
    // Both properties can be set only at construction, so automation cannot be turned on for a
    // view that already exists.
    auto* const view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation",
        gboolean { is_automated }, nullptr);
    // A new widget has a floating reference. Sinking it makes the reference this owner's, so that
    // a container that takes the widget in holds one of its own.
    return Owned<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
}

std::string text_property(JSCValue* object, char const* name)
{
    Owned<JSCValue> const value(jsc_value_object_get_property(object, name));
    // The string is copied into the result before the temporary frees WebKit's buffer. A property
    // that is absent reads as "undefined".
    return OwnedText(jsc_value_to_string(value.get())).get();
}

/// The menu is for cutting, copying and pasting. Elsewhere it would offer a browser's "Back" and "Download".
gboolean suppress_browser_menu(
    WebKitWebView* /*view*/, WebKitContextMenu* /*menu*/, GdkEvent* /*event*/, WebKitHitTestResult* target)
{
    return !webkit_hit_test_result_context_is_editable(target) && !webkit_hit_test_result_context_is_selection(target);
}

}

std::string_view private_origin()
{
    return "velto://localhost";
}

// `hooks` is kept by reference and must outlive the view. `m_view` is made from `m_context`, so
// the context must stay declared first.
WebView::WebView(WindowOptions const& options, Hooks const& hooks, std::function<void()> failed)
    : m_hooks(hooks)
    , m_failed(std::move(failed))
    , m_context(create_context(options.identifier))
    , m_view(create_view(m_context.get(), options.allow_automation))
{
    auto const serve_request
        = [](WebKitURISchemeRequest* request, void* self) { static_cast<WebView*>(self)->serve(request); };
    webkit_web_context_register_uri_scheme(m_context.get(), scheme, serve_request, this, nullptr);
    install_scripts(options.start_script);
    // A page of forms gains nothing from the GPU, while its driver costs start-up time and much memory all day.
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(m_view.get()), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // Until the page is drawn, WebKit would show white.
    auto const [red, green, blue] = options.background;
    // Bytes become fractions: 51, 102, 255 gives 0.2, 0.4, 1.0. The last value makes the colour
    // opaque.
    GdkRGBA const background { red / 255.0, green / 255.0, blue / 255.0, 1.0 };
    webkit_web_view_set_background_color(m_view.get(), &background);

    connect<&WebView::on_decide_policy>(m_view.get(), "decide-policy", this);
    connect<&WebView::on_load_changed>(m_view.get(), "load-changed", this);
    connect<&WebView::on_process_terminated>(m_view.get(), "web-process-terminated", this);
    if (options.allow_automation)
        allow_automation();
    else
        g_signal_connect(m_view.get(), "context-menu", G_CALLBACK(suppress_browser_menu), nullptr);

    webkit_web_view_load_uri(m_view.get(), fmt::format("{}/{}", private_origin(), options.page).c_str());
}

void WebView::send(std::string_view text)
{
    // Builds the dictionary of named arguments that the call takes. The text fills in a value and
    // is not parsed, so quotes in it do no harm. It must be UTF-8, and it ends at the first zero
    // byte.
    auto* const arguments = g_variant_new_parsed("{'text': <%s>}", std::string(text).c_str());
    webkit_web_view_call_async_javascript_function(
        m_view.get(), "window.veltoReceive(text)", -1, arguments, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void WebView::install_scripts(std::string const& start_script)
{
    auto* const content = webkit_web_view_get_user_content_manager(m_view.get());
    // The part after "::" must equal the handler's name below. Connecting before registering
    // leaves no moment in which a message could arrive unheard.
    connect<&WebView::on_message>(content, "script-message-received::velto", this);
    webkit_user_content_manager_register_script_message_handler_in_world(content, "velto", relay_world);

    using Script = Owned<WebKitUserScript, webkit_user_script_unref>;
    auto const frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    // At this point the relay listens before any script of the page can post.
    auto const time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    Script const relay(webkit_user_script_new_for_world(relay_script, frames, time, relay_world, nullptr, nullptr));
    // `post_script` goes first so that the start script can already call `veltoPost`. Without a
    // world's name, the script runs in the page's own.
    Script const start(webkit_user_script_new((post_script + start_script).c_str(), frames, time, nullptr, nullptr));
    webkit_user_content_manager_add_script(content, relay.get());
    webkit_user_content_manager_add_script(content, start.get());
}

void WebView::allow_automation()
{
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(m_view.get()), true);
    webkit_web_context_set_automation_allowed(m_context.get(), true);
    connect<&WebView::on_automation_started>(m_context.get(), "automation-started", this);
}

void WebView::serve(WebKitURISchemeRequest* request) const
{
    auto const [status, content_type, body] = m_hooks.serve(webkit_uri_scheme_request_get_uri(request));

    // Copies the body, because WebKit may still read the stream after this function has returned
    // and `body` is gone.
    Owned<GBytes, g_bytes_unref> const bytes(g_bytes_new(body.data(), body.size()));
    Owned<GInputStream> const stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    Owned<WebKitURISchemeResponse> const response(webkit_uri_scheme_response_new(stream.get(), body.size()));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void WebView::on_message(WebKitUserContentManager* /*content*/, WebKitJavascriptResult* result)
{
    auto* const message = webkit_javascript_result_get_js_value(result);
    m_hooks.receive(text_property(message, "sender"), text_property(message, "text"));
}

gboolean WebView::on_decide_policy(
    WebKitWebView* /*view*/, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    // False leaves the decision to WebKit. Responses must leave here, as the cast below holds only
    // for navigations and new windows.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return false;

    auto* const action
        = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto const* const address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The hook stands first so that it hears of links that want a new window too, although those
    // are then ignored whatever it says.
    if (m_hooks.may_navigate(address) && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return true;
}

void WebView::on_load_changed(WebKitWebView* /*view*/, WebKitLoadEvent event)
{
    m_has_loaded = m_has_loaded || event == WEBKIT_LOAD_FINISHED;
}

// The flag is cleared on each crash, so a reload must finish before another is tried: load, crash,
// reload, then a crash before the end calls `m_failed`.
void WebView::on_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason /*reason*/)
{
    // A crash would leave the window blank for good. A page that never loaded would only crash again.
    if (std::exchange(m_has_loaded, false))
        webkit_web_view_reload(view);
    else
        m_failed();
}

void WebView::on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session)
{
    Owned<WebKitApplicationInfo, webkit_application_info_unref> const application(webkit_application_info_new());
    webkit_automation_session_set_application_info(session, application.get());
    // The session is given the existing view, not a new one, so tests drive the page that the
    // window shows.
    connect<&WebView::on_view_wanted>(session, "create-web-view", this);
}

}
