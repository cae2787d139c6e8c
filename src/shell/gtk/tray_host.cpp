/*
 * Keeps three flags about the desktop's tray: whether the answer is known, whether a watcher owns
 * its bus name, and whether a panel is registered with it. A name that appears, or a signal about
 * a host, starts a property read that does not block; its answer, or the loss of the name, settles
 * the flags. Every such change ends in `m_changed`, after which the owner reads the flags again.
 */
#include "shell/gtk/tray_host.hpp"

namespace velto::shell {

namespace {

// Serves as the bus name and also as the interface of the signals and of the property.
constexpr auto watcher_name = "org.kde.StatusNotifierWatcher";
constexpr auto watcher_path = "/StatusNotifierWatcher";

}

TrayHostWatch::TrayHostWatch(GDBusConnection* bus, std::function<void()> changed)
    : m_changed(std::move(changed))
    , m_bus(bus != nullptr ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr)
    , m_is_known(!m_bus)
{
    // Without a bus the answer is final: known, with no watcher and no host. Both ids stay 0,
    // which the destructor takes as nothing to undo.
    if (!m_bus)
        return;

    using Self = TrayHostWatch;
    m_watch = g_bus_watch_name_on_connection(
        m_bus.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, char const*, char const*, void* self) {
            auto& watch = *static_cast<Self*>(self);
            // What an earlier watcher said does not hold for this one.
            watch.m_has_watcher = true;
            watch.m_is_known = false;
            // Only sends the request, so `m_changed` below reports "not known yet", and
            // `on_answer` calls it again with the outcome.
            watch.ask_for_host();
            watch.m_changed();
        },
        [](GDBusConnection*, char const*, void* self) { static_cast<Self*>(self)->on_watcher_gone(); }, this, nullptr);

    // A panel that comes or goes announces itself; whether others remain, only the property says.
    m_subscription = g_dbus_connection_signal_subscribe(
        m_bus.get(), watcher_name, watcher_name, nullptr, watcher_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, char const*, char const*, char const*, char const* signal, GVariant*, void* self) {
            if (g_str_has_prefix(signal, "StatusNotifierHost"))
                static_cast<Self*>(self)->ask_for_host();
        },
        this, nullptr);
}

TrayHostWatch::~TrayHostWatch()
{
    // A request in flight still runs its callback later, but with the cancelled error, which tells
    // it not to touch this object.
    g_cancellable_cancel(m_asking.get());
    if (m_subscription != 0)
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_subscription);
    if (m_watch != 0)
        g_bus_unwatch_name(m_watch);
}

void TrayHostWatch::ask_for_host()
{
    // Asked without waiting: the event loop must not depend on another program's answer.
    auto const answered = [](GObject* bus, GAsyncResult* result, void* self) {
        GError* error = nullptr;
        auto* const answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
        if (answer == nullptr) {
            bool const is_cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            g_error_free(error);
            if (is_cancelled)
                return; // The watch, and `self` with it, may be gone.
        }
        // Any other failure goes on as null and counts as an answer: known, without a panel.
        static_cast<TrayHostWatch*>(self)->on_answer(answer);
    };
    g_dbus_connection_call(m_bus.get(), watcher_name, watcher_path, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, m_asking.get(), answered, this);
}

void TrayHostWatch::on_answer(GVariant* answer)
{
    // A watcher that cannot say shows nothing that can be relied on.
    m_has_host = false;
    m_is_known = true;
    if (answer != nullptr) {
        Owned<GVariant, g_variant_unref> const owned(answer);
        GVariant* value = nullptr;
        g_variant_get(answer, "(v)", &value);
        Owned<GVariant, g_variant_unref> const property(value);
        // The call's "(v)" checks only the wrapping, so the inner type is tested here: `(<true>,)`
        // gives true, `(<'yes'>,)` gives false.
        m_has_host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    }
    m_changed();
}

// GIO also calls this when the name has no owner at the start, which is how a desktop without a
// watcher becomes known.
void TrayHostWatch::on_watcher_gone()
{
    m_has_watcher = false;
    m_has_host = false;
    m_is_known = true;
    m_changed();
}

}
