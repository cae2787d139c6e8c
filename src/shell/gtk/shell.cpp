#include "shell/shell.hpp"

#include "shell/gtk/glib.hpp"
#include "shell/gtk/tray.hpp"
#include "shell/gtk/web_view.hpp"

#include <gdk/gdkx.h>

#include <cstdio>
#include <optional>

namespace velto::shell {

namespace {

Owned<GdkPixbuf> to_image(std::span<uint8_t const> pixels)
{
    constexpr int side = 32;
    Owned<GBytes, g_bytes_unref> const bytes(g_bytes_new(pixels.data(), pixels.size()));
    return Owned<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, true, 8, side, side, side * 4));
}

class GtkShell final : public Shell {
public:
    GtkShell(WindowOptions const& options, Hooks hooks)
        : m_hooks(std::move(hooks))
        , m_identifier(options.identifier)
        , m_icon(to_image(options.icon))
        , m_web_view(options, m_hooks, [this] { give_up(); })
        , m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL))
    {
        gtk_window_set_title(window(), options.title.c_str());
        gtk_window_set_icon(window(), m_icon.get());
        gtk_window_set_default_size(window(), options.width, options.height);
        gtk_widget_set_size_request(m_web_view.widget(), options.minimum_width, options.minimum_height);
        gtk_container_add(GTK_CONTAINER(window()), m_web_view.widget());
        connect<&GtkShell::on_close_request>(window(), "delete-event", this);

        gtk_widget_show_all(m_window.get());
        gtk_widget_grab_focus(m_web_view.widget());
    }

    int run() override
    {
        gtk_main();
        return m_exit_code;
    }

    void exit(int code) override
    {
        m_exit_code = code;
        m_tray.reset();
        hide_window();
        gdk_display_flush(gdk_display_get_default());
        gtk_main_quit();
    }

    void post(std::function<void()> task) override
    {
        using Task = std::function<void()>;
        auto const run_once = [](void* data) {
            (*static_cast<Task*>(data))();
            return G_SOURCE_REMOVE;
        };
        auto const destroy = [](void* data) { delete static_cast<Task*>(data); };
        g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new Task(std::move(task)), destroy);
    }

    void send_to_page(std::string_view text) override { m_web_view.send(text); }

    void show_window() override
    {
        // A click in the tray arrives over D-Bus without a time, and window managers give no focus to a stale request.
        auto* const surface = gtk_widget_get_window(m_window.get());
        auto const now = GDK_IS_X11_WINDOW(surface) ? gdk_x11_get_server_time(surface) : GDK_CURRENT_TIME;
        gtk_widget_show(m_window.get());
        gtk_window_present_with_time(window(), static_cast<guint32>(now));
    }

    void hide_window() override { gtk_widget_hide(m_window.get()); }
    bool is_window_visible() const override { return gtk_widget_get_visible(m_window.get()); }

    Result<> create_tray_icon(std::string_view id, std::vector<MenuItem> items) override
    {
        auto const icon = TRY(Tray::save_icon(m_icon.get(), m_identifier).or_explain("Failed to save the icon: {}"));
        m_tray.emplace(std::string(id), icon, m_hooks.menu_item_chosen).set_menu(items);
        return {};
    }

    void set_tray_menu(std::vector<MenuItem> items) override
    {
        if (m_tray)
            m_tray->set_menu(items);
    }

    void open_in_browser(std::string_view address) override
    {
        g_app_info_launch_default_for_uri_async(std::string(address).c_str(), nullptr, nullptr, nullptr, nullptr);
    }

private:
    GtkWindow* window() const { return GTK_WINDOW(m_window.get()); }

    gboolean on_close_request(GtkWidget* /*window*/, GdkEvent* /*event*/)
    {
        m_hooks.close_requested();
        return GDK_EVENT_STOP;
    }

    void give_up()
    {
        report_fatal_error("The web view ended before it had loaded the page.");
        exit(101);
    }

    Hooks m_hooks;
    std::string m_identifier;
    Owned<GdkPixbuf> m_icon;
    WebView m_web_view;
    Owned<GtkWidget, gtk_widget_destroy> m_window;
    std::optional<Tray> m_tray;
    int m_exit_code = 0;
};

}

Result<std::unique_ptr<Shell>> create_shell(WindowOptions const& options, Hooks hooks)
{
    g_set_application_name(options.title.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return failure("There is no display to open the window on.");
    return std::make_unique<GtkShell>(options, std::move(hooks));
}

void report_fatal_error(std::string_view message)
{
    std::fputs(fmt::format("{}\n", message).c_str(), stderr);
}

}
