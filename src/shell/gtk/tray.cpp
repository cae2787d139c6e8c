#include "shell/gtk/tray.hpp"

#include <gdk/gdkx.h>

#include <utility>

namespace velto::shell {

namespace {

constexpr auto id_key = "velto-item-id";

/// How long a close may wait for the desktop to say whether it shows the icon.
constexpr guint patience_seconds = 5;

/// Whether an old-style system tray, into which icons are embedded as windows, runs on this X screen.
bool has_embedding_tray()
{
    auto* const display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display))
        return false; // There is no such tray outside X.
    auto const screen = gdk_x11_screen_get_screen_number(gdk_display_get_default_screen(display));
    auto const selection = fmt::format("_NET_SYSTEM_TRAY_S{}", screen);
    auto const atom = gdk_x11_get_xatom_by_name_for_display(display, selection.c_str());
    return XGetSelectionOwner(gdk_x11_display_get_xdisplay(display), atom) != None;
}

/// A new indicator asks for the session bus, which the whole process shares, and on its own whether the desktop's
/// watcher is there; it goes by the two answers in the order in which they come. Should the watcher's come first, it
/// has no connection yet to register the icon on: GIO reports a critical, and the icon is never shown. GIO hands the
/// bus out on a thread of its pool, which takes requests up in turn but may be slow to start one on a loaded machine.
/// So this waits, away from the event loop, until a request made after the indicator's own has been answered. The
/// watcher's answer needs a round trip over the bus that starts only once the loop runs again, and so all but never
/// comes first.
void wait_until_bus_handed_out(GDBusConnection* bus)
{
    Owned<GMainContext, g_main_context_unref> const own(g_main_context_new());
    g_main_context_push_thread_default(own.get());
    bool is_handed_out = false;
    g_async_initable_init_async(
        G_ASYNC_INITABLE(bus), G_PRIORITY_DEFAULT, nullptr,
        [](GObject*, GAsyncResult*, void* handed_out) { *static_cast<bool*>(handed_out) = true; }, &is_handed_out);
    while (!is_handed_out)
        g_main_context_iteration(own.get(), true);
    g_main_context_pop_thread_default(own.get());
}

}

Result<std::string> Tray::save_icon(GdkPixbuf* icon, std::string const& identifier)
{
    char* bytes = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!gdk_pixbuf_save_to_buffer(icon, &bytes, &size, "png", &error, nullptr))
        return to_failure(error);
    OwnedText const png(bytes);

    auto const folder = join_path(g_get_user_runtime_dir(), identifier);
    auto path = join_path(folder.c_str(), "tray.png");
    g_mkdir_with_parents(folder.c_str(), 0700); // Writing the file reports a failure of this too.
    if (!g_file_set_contents_full(path.c_str(), png.get(), size, G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error))
        return to_failure(error);
    return path;
}

Tray::Tray(std::string const& id, std::string const& icon_path, GDBusConnection* bus, ItemChosen item_chosen,
    std::function<void()> changed)
    : m_item_chosen(std::move(item_chosen))
    , m_changed(std::move(changed))
    , m_indicator(app_indicator_new(id.c_str(), icon_path.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS))
    , m_host(bus, [this] { follow(); })
{
    connect<&Tray::on_connection_changed>(m_indicator.get(), APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, this);
    if (bus != nullptr)
        wait_until_bus_handed_out(bus);
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
}

Tray::~Tray()
{
    if (m_patience != 0)
        g_source_remove(m_patience);
    g_signal_handlers_disconnect_by_data(m_indicator.get(), this);
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_PASSIVE);
}

std::optional<bool> Tray::is_shown()
{
    if (m_is_overdue || has_answered())
        return is_shown_so_far();
    if (m_patience == 0) {
        auto const overdue = [](void* self) {
            auto& tray = *static_cast<Tray*>(self);
            tray.m_patience = 0;
            tray.m_is_overdue = true;
            tray.m_changed();
            return G_SOURCE_REMOVE;
        };
        m_patience = g_timeout_add_seconds(patience_seconds, overdue, this);
    }
    return std::nullopt;
}

bool Tray::has_answered() const
{
    // Both this and the indicator learn of the watcher over the bus, each in its own time. Until the indicator has
    // registered with a watcher that is there, it may yet fall back to the old-style tray, or not.
    return m_host.is_known() && (!m_host.has_watcher() || is_registered());
}

bool Tray::is_registered() const
{
    gboolean is_registered = false;
    g_object_get(m_indicator.get(), "connected", &is_registered, nullptr);
    return is_registered;
}

bool Tray::is_shown_so_far() const
{
    // The indicator registers with the watcher when there is one, and is then shown only if a panel is there too.
    // Without a watcher it falls back to an icon in the old-style tray, which may not be there either.
    return is_registered() ? m_host.has_host() : has_embedding_tray();
}

void Tray::follow()
{
    if (has_answered()) {
        // A later wait, such as for a watcher that replaces this one, has its own few seconds.
        m_is_overdue = false;
        if (m_patience != 0)
            g_source_remove(std::exchange(m_patience, 0));
    }
    m_changed();
}

void Tray::on_connection_changed(AppIndicator* /*indicator*/, gboolean /*is_connected*/)
{
    follow();
}

void Tray::set_menu(std::vector<MenuItem> const& items)
{
    auto* const menu = gtk_menu_new();
    for (auto const& item : items)
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), create_item(item));
    gtk_widget_show_all(menu);
    app_indicator_set_menu(m_indicator.get(), GTK_MENU(menu)); // It takes the menu over, and destroys the old one.
}

GtkWidget* Tray::create_item(MenuItem const& item)
{
    if (item.id.empty())
        return gtk_separator_menu_item_new();

    auto* const widget = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(widget, item.enabled);
    g_object_set_data_full(
        G_OBJECT(widget), id_key, new std::string(item.id), [](void* id) { delete static_cast<std::string*>(id); });
    connect<&Tray::on_activate>(widget, "activate", this);
    return widget;
}

void Tray::on_activate(GtkMenuItem* item)
{
    m_item_chosen(*static_cast<std::string const*>(g_object_get_data(G_OBJECT(item), id_key)));
}

}
