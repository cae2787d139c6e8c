#pragma once

#include "shell/gtk/glib.hpp"

#include <functional>

namespace velto::shell {

/// Follows whether a panel of the desktop has registered with the StatusNotifierWatcher, which is what shows the
/// icons of the programs that register with the watcher in turn. A watcher with no panel (some desktops start one of
/// their own) shows nothing.
class TrayHostWatch {
public:
    /// Without a session bus there is never a host. `changed` is called whenever what this says may have changed.
    TrayHostWatch(GDBusConnection*, std::function<void()> changed);
    TrayHostWatch(TrayHostWatch const&) = delete;
    TrayHostWatch& operator=(TrayHostWatch const&) = delete;
    ~TrayHostWatch();

    /// Not until the bus has said whether the watcher is there, and a watcher that is there whether a panel is.
    bool is_known() const { return m_is_known; }
    bool has_watcher() const { return m_has_watcher; }
    bool has_host() const { return m_has_host; }

private:
    void ask_for_host();
    void on_answer(GVariant* answer);
    void on_watcher_gone();

    std::function<void()> m_changed;
    Owned<GDBusConnection> m_bus;
    Owned<GCancellable> m_asking { g_cancellable_new() };
    guint m_watch = 0;
    guint m_subscription = 0;
    bool m_is_known = false;
    bool m_has_watcher = false;
    bool m_has_host = false;
};

}
