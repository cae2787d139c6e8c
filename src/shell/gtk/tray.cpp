#include "shell/gtk/tray.hpp"

namespace velto::shell {

namespace {

constexpr auto id_key = "velto-item-id";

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

Tray::Tray(std::string const& id, std::string const& icon_path, ItemChosen item_chosen)
    : m_item_chosen(std::move(item_chosen))
    , m_indicator(app_indicator_new(id.c_str(), icon_path.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS))
{
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
}

Tray::~Tray()
{
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_PASSIVE);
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
