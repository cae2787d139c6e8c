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

/// The window's own background, which shows before the web view has drawn anything, is the page's, where the theme's
/// would flash, light or dark, for a moment.
void paint_background(GtkWidget* window, std::array<uint8_t, 3> colour)
{
    auto const [red, green, blue] = colour;
    auto const style = fmt::format("window {{ background-color: rgb({}, {}, {}); }}", red, green, blue);
    Owned<GtkCssProvider> const provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), style.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

/// The application's unique name on the session bus makes it the only instance there. A later start finds the name
/// taken, and GIO then hands its start to this one.
Result<Owned<GApplication>> claim_instance(std::string const& identifier)
{
    Owned<GApplication> application(g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    GError* error = nullptr;
    if (!g_application_register(application.get(), nullptr, &error))
        return failure("Failed to register with the session bus: {}", to_failure(error).error());
    if (g_application_get_dbus_connection(application.get()) == nullptr)
        std::fputs("[shell] no session bus: another Velto may start beside this one\n", stderr);
    return application;
}

/// Asks the instance that owns the name to show its window. The call is sent without waiting for an answer, and has
/// left by the time this returns.
void hand_start_over(GApplication* application)
{
    g_application_activate(application);
    g_dbus_connection_flush_sync(g_application_get_dbus_connection(application), nullptr, nullptr);
}

class GtkShell final : public Shell {
public:
    GtkShell(WindowOptions const& options, Hooks hooks, Owned<GApplication> application)
        : m_hooks(std::move(hooks))
        , m_application(std::move(application))
        , m_identifier(options.identifier)
        , m_icon(to_image(options.icon))
        , m_web_view(options, m_hooks, [this] { give_up(); })
        , m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL))
    {
        paint_background(m_window.get(), options.background);
        gtk_window_set_title(window(), options.title.c_str());
        gtk_window_set_icon(window(), m_icon.get());
        gtk_window_set_default_size(window(), options.width, options.height);
        gtk_widget_set_size_request(m_web_view.widget(), options.minimum_width, options.minimum_height);
        gtk_container_add(GTK_CONTAINER(window()), m_web_view.widget());
        connect<&GtkShell::on_close_request>(window(), "delete-event", this);
        // Also what a click on one of its notifications asks for.
        connect<&GtkShell::on_activate>(m_application.get(), "activate", this);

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

    void release_instance() override
    {
        if (bus() == nullptr)
            return;
        // Waits for the answer, and so for the name to be free.
        Owned<GVariant, g_variant_unref> const answer(
            g_dbus_connection_call_sync(bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "ReleaseName", g_variant_new("(s)", g_application_get_application_id(m_application.get())), nullptr,
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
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
    std::optional<bool> is_tray_shown() override { return m_tray ? m_tray->is_shown() : std::optional(false); }

    Result<> create_tray_icon(std::string_view id, std::vector<MenuItem> items) override
    {
        auto const icon = TRY(Tray::save_icon(m_icon.get(), m_identifier).or_explain("Failed to save the icon: {}"));
        // Posted, so that the tray is never taken away from inside one of its own callbacks.
        auto const changed = [this] { post(m_hooks.tray_changed); };
        m_tray.emplace(std::string(id), icon, bus(), m_hooks.menu_item_chosen, changed).set_menu(items);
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

    void notify(Notice notice, std::string_view title, std::string_view body) override
    {
        if (bus() == nullptr) {
            std::fputs(fmt::format("[shell] no session bus to notify: {}: {}\n", title, body).c_str(), stderr);
            return;
        }
        Owned<GNotification> const notification(g_notification_new(std::string(title).c_str()));
        g_notification_set_body(notification.get(), std::string(body).c_str());
        if (notice == Notice::Failure)
            g_notification_set_priority(notification.get(), G_NOTIFICATION_PRIORITY_HIGH);
        g_application_send_notification(m_application.get(), nullptr, notification.get());
    }

private:
    GtkWindow* window() const { return GTK_WINDOW(m_window.get()); }
    GDBusConnection* bus() const { return g_application_get_dbus_connection(m_application.get()); }

    void on_activate(GApplication* /*application*/) { m_hooks.started_again(); }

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
    Owned<GApplication> m_application;
    std::string m_identifier;
    Owned<GdkPixbuf> m_icon;
    WebView m_web_view;
    Owned<GtkWidget, gtk_widget_destroy> m_window;
    std::optional<Tray> m_tray;
    int m_exit_code = 0;
};

}

Result<Started> create_shell(WindowOptions const& options, Hooks hooks)
{
    g_set_application_name(options.title.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return failure("There is no display to open the window on.");

    auto application = TRY(claim_instance(options.identifier));
    if (g_application_get_is_remote(application.get())) {
        hand_start_over(application.get());
        return RunsElsewhere {};
    }
    return std::make_unique<GtkShell>(options, std::move(hooks), std::move(application));
}

void report_fatal_error(std::string_view message)
{
    std::fputs(fmt::format("{}\n", message).c_str(), stderr);
}

}
