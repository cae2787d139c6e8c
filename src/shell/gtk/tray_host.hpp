#pragma once

#include "shell/gtk/glib.hpp"

namespace velto::shell {

/// Follows whether a panel of the desktop has registered with the StatusNotifierWatcher, which is what shows the
/// icons of the programs that register with the watcher in turn. A watcher with no panel (some desktops start one of
/// their own) shows nothing.
class TrayHostWatch {
public:
    /// Without a session bus there is never a host.
    explicit TrayHostWatch(GDBusConnection*);
    TrayHostWatch(TrayHostWatch const&) = delete;
    TrayHostWatch& operator=(TrayHostWatch const&) = delete;
    ~TrayHostWatch();

    bool has_host() const { return m_has_host; }

private:
    void ask_for_host();
    void on_answer(GVariant* answer);

    Owned<GDBusConnection> m_bus;
    Owned<GCancellable> m_asking { g_cancellable_new() };
    guint m_watch = 0;
    guint m_subscription = 0;
    bool m_has_host = false;
};

}
