#pragma once

#include "shell/gtk/glib.hpp"
#include "shell/gtk/tray_host.hpp"
#include "shell/shell.hpp"

#include <libayatana-appindicator/app-indicator.h>

namespace velto::shell {

/// The tray icon. The desktop draws it and its menu, which it reads over D-Bus.
class Tray {
public:
    using ItemChosen = std::function<void(std::string_view id)>;

    /// The desktop takes an icon only as a file. Saves one in the user's runtime folder and gives its path.
    static Result<std::string> save_icon(GdkPixbuf*, std::string const& identifier);

    /// The bus is the session's, if there is one.
    Tray(std::string const& id, std::string const& icon_path, GDBusConnection* bus, ItemChosen);
    Tray(Tray const&) = delete;
    Tray& operator=(Tray const&) = delete;
    ~Tray();

    void set_menu(std::vector<MenuItem> const&);

    /// Whether the desktop shows the icon now.
    bool is_shown() const;

private:
    GtkWidget* create_item(MenuItem const&);
    void on_activate(GtkMenuItem*);

    ItemChosen m_item_chosen;
    Owned<AppIndicator> m_indicator;
    TrayHostWatch m_host;
};

}
