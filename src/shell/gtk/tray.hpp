#pragma once

#include "shell/gtk/glib.hpp"
#include "shell/gtk/tray_host.hpp"
#include "shell/shell.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <optional>

namespace velto::shell {

/// The tray icon. The desktop draws it and its menu, which it reads over D-Bus.
class Tray {
public:
    using ItemChosen = std::function<void(std::string_view id)>;

    /// The desktop takes an icon only as a file. Saves one in the user's runtime folder and gives its path.
    static Result<std::string> save_icon(GdkPixbuf*, std::string const& identifier);

    /// The bus is the session's, if there is one. `changed` is called whenever `is_shown` may answer otherwise.
    Tray(std::string const& id, std::string const& icon_path, GDBusConnection* bus, ItemChosen,
        std::function<void()> changed);
    Tray(Tray const&) = delete;
    Tray& operator=(Tray const&) = delete;
    ~Tray();

    void set_menu(std::vector<MenuItem> const&);

    /// Whether the desktop shows the icon now; nothing while it has yet to say. Asking then starts the wait after
    /// which what has not been answered counts as not shown.
    std::optional<bool> is_shown();

private:
    bool has_answered() const;
    bool is_registered() const;
    bool is_shown_so_far() const;
    void follow();
    void on_connection_changed(AppIndicator*, gboolean is_connected);
    GtkWidget* create_item(MenuItem const&);
    void on_activate(GtkMenuItem*);

    ItemChosen m_item_chosen;
    std::function<void()> m_changed;
    Owned<AppIndicator> m_indicator;
    TrayHostWatch m_host;
    guint m_patience = 0; ///< The timeout of the wait, while it runs.
    bool m_is_overdue = false;
};

}
