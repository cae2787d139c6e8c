#pragma once

#include "shell/gtk/glib.hpp"
#include "shell/shell.hpp"

#include <webkit2/webkit2.h>

namespace velto::shell {

/// The WebKit view that shows the page, with the private origin and the messages in both directions.
class WebView {
public:
    /// Begins to load the page. `failed` is called if WebKit's own process ends before the page is there.
    WebView(WindowOptions const&, Hooks const&, std::function<void()> failed);
    WebView(WebView const&) = delete;
    WebView& operator=(WebView const&) = delete;

    GtkWidget* widget() const { return GTK_WIDGET(m_view.get()); }
    void send(std::string_view text);

private:
    void install_scripts(std::string const& start_script);
    void allow_automation();

    void serve(WebKitURISchemeRequest*) const;
    void on_message(WebKitUserContentManager*, WebKitJavascriptResult*);
    gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType);
    void on_load_changed(WebKitWebView*, WebKitLoadEvent);
    void on_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason);
    void on_automation_started(WebKitWebContext*, WebKitAutomationSession*);
    WebKitWebView* on_view_wanted(WebKitAutomationSession*) { return m_view.get(); }

    Hooks const& m_hooks;
    std::function<void()> m_failed;
    Owned<WebKitWebContext> m_context;
    Owned<WebKitWebView> m_view;
    bool m_has_loaded = false;
};

}
