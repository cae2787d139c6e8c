// The parts of a desktop's panel that the application talks to over the session bus, for tests:
//
//     velto-test-panel [watcher] [host] [late] [notifications]
//
// "watcher" owns the StatusNotifierWatcher, which says that a panel shows its icons only if "host" is given too.
// With "late", it answers what its properties are only once the panel gets SIGUSR1, as a busy desktop answers late.
// "notifications" owns the notification server. Once the names are owned it prints "ready", and then one line of JSON
// for each icon that registers and each notification.

#include <gio/gio.h>
#include <glib-unix.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The order of the interfaces matters: `main` picks them by index, 0 for the watcher and 1 for
// notifications. GDBus itself refuses calls whose method or argument types are not declared here,
// so `call_method` unpacks arguments without checking them.
constexpr auto interfaces = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

// The state that the callbacks share through their `data` pointer. It lives in `main`'s frame, and
// the callbacks run on the one main loop, so it needs no lock.
struct Panel {
    bool has_host = false;
    bool is_late = false;
    std::vector<GDBusMethodInvocation*> held; ///< Questions about properties still to be answered.
    std::vector<std::string> items;
    guint notifications = 0;
    // Goes up for each name asked for and down for each one acquired; zero means ready.
    int names_wanted = 0;
};

void print(nlohmann::json const& line)
{
    // `dump` without an indent stays on one line. The flush matters because output to a pipe is
    // buffered, and a test waiting for the line would not see it.
    std::puts(line.dump().c_str());
    std::fflush(stdout);
}

// Returns a floating value, which the caller's `g_variant_new` or builder takes over, so nobody
// has to release it.
GVariant* property_value(Panel const& panel, std::string_view name)
{
    if (name == "IsStatusNotifierHostRegistered")
        return g_variant_new_boolean(panel.has_host);
    if (name == "ProtocolVersion")
        return g_variant_new_int32(0);
    GVariantBuilder items;
    // The explicit type lets the list be empty, when there is no item from which to infer it.
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (auto const& item : panel.items)
        g_variant_builder_add(&items, "s", item.c_str());
    return g_variant_builder_end(&items);
}

/// Properties are asked for as methods, so that an answer can wait.
void answer_properties(Panel const& panel, GDBusMethodInvocation* invocation)
{
    auto* const arguments = g_dbus_method_invocation_get_parameters(invocation);
    if (std::string_view(g_dbus_method_invocation_get_method_name(invocation)) == "Get") {
        char const* name = nullptr;
        // `&s` borrows the text from the arguments, so `name` is good only until the invocation is
        // answered. The null skips the interface name.
        g_variant_get(arguments, "(&s&s)", nullptr, &name);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", property_value(panel, name)));
        return;
    }
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sv}"));
    for (auto const* name : { "RegisteredStatusNotifierItems", "IsStatusNotifierHostRegistered", "ProtocolVersion" })
        g_variant_builder_add(&all, "{sv}", name, property_value(panel, name));
    // The format `a{sv}` takes the builder itself and ends it, so there is no separate call to end
    // it.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{sv})", &all));
}

// Each branch answers its invocation once, or holds it for `answer_held`; a caller left without an
// answer would wait until its call times out.
void call_method(GDBusConnection* bus, char const* sender, char const* path, char const* face, char const* method,
    GVariant* arguments, GDBusMethodInvocation* invocation, void* data)
{
    auto& panel = *static_cast<Panel*>(data);
    std::string_view const name = method;
    if (std::string_view(face) == "org.freedesktop.DBus.Properties") {
        bool const is_watcher = std::string_view(path) == "/StatusNotifierWatcher";
        if (!is_watcher || (name != "Get" && name != "GetAll"))
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.PropertyReadOnly", "There is nothing to set or get here.");
        else if (panel.is_late)
            panel.held.push_back(invocation);
        else
            answer_properties(panel, invocation);
    } else if (name == "RegisterStatusNotifierItem") {
        char const* item = nullptr;
        g_variant_get(arguments, "(&s)", &item);
        // An item may give only its object path; the sender is then the service.
        std::string const service = item[0] == '/' ? std::string(sender) + item : item;
        // Sender `:1.7` giving `/StatusNotifierItem` is kept as `:1.7/StatusNotifierItem`. An item
        // that registers twice is listed and printed twice.
        panel.items.push_back(service);
        print({ { "item", service } });
        g_dbus_connection_emit_signal(
            bus, nullptr, path, face, "StatusNotifierItemRegistered", g_variant_new("(s)", service.c_str()), nullptr);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (name == "RegisterStatusNotifierHost") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (name == "Notify") {
        char const *application = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
        guint32 replaces = 0;
        g_variant_get_child(arguments, 0, "&s", &application);
        g_variant_get_child(arguments, 1, "u", &replaces);
        g_variant_get_child(arguments, 2, "&s", &icon);
        g_variant_get_child(arguments, 3, "&s", &summary);
        g_variant_get_child(arguments, 4, "&s", &body);
        // Printing comes before the answer, because the texts are borrowed from the arguments and
        // answering gives up the invocation that holds them.
        print({ { "notification", { { "application", application }, { "summary", summary }, { "body", body } } } });
        // Incremented first, so the first notification is 1; in this protocol a zero stands for no
        // notification.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", ++panel.notifications));
    } else if (name == "CloseNotification") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (name == "GetCapabilities") {
        // `^as` reads up to the null at the end of the array.
        char const* const capabilities[] = { "body", "actions", nullptr };
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else {
        // The one declared method left is GetServerInformation, which returns four strings.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "panel", "velto", "1", "1.2"));
    }
}

// GLib calls this from the main loop, not inside the signal handler, so it may use the bus and
// allocate. With `is_late` cleared, later questions are answered at once.
int answer_held(void* data)
{
    auto& panel = *static_cast<Panel*>(data);
    panel.is_late = false;
    for (auto* invocation : panel.held)
        answer_properties(panel, invocation);
    // Answering gave up each invocation, so these pointers must not be used again, as a second
    // signal otherwise would.
    panel.held.clear();
    // Keeps the signal source, so a further SIGUSR1 is still handled here.
    return G_SOURCE_CONTINUE;
}

void name_acquired(GDBusConnection*, char const*, void* data)
{
    // With two names, the first takes the count from 2 to 1 silently and the second prints. The
    // callbacks need the main loop, which starts after both were counted.
    if (--static_cast<Panel*>(data)->names_wanted == 0)
        print("ready");
}

// Also called when the name already has an owner, since `main` asks not to queue for it. Exiting
// spares a test from waiting for a "ready" that cannot come.
void name_lost(GDBusConnection*, char const* name, void*)
{
    std::fprintf(stderr, "Could not own %s.\n", name);
    std::exit(1);
}

}

int main(int count, char** arguments)
{
    Panel panel;
    std::vector<std::string_view> const wanted(arguments + 1, arguments + count);
    auto const wants = [&](std::string_view what) { return std::ranges::find(wanted, what) != wanted.end(); };
    panel.has_host = wants("host");
    panel.is_late = wants("late");
    // Installed before "ready" can be printed, because by default SIGUSR1 would end the process.
    g_unix_signal_add(SIGUSR1, answer_held, &panel);

    GError* error = nullptr;
    auto* const bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    auto* const node = g_dbus_node_info_new_for_xml(interfaces, &error);
    if (bus == nullptr || node == nullptr) {
        std::fprintf(stderr, "%s\n", error->message);
        return 1;
    }

    // Without a property getter and setter, GDBus passes property calls to `call_method`, which
    // can then delay its answer.
    static GDBusInterfaceVTable const table { call_method, nullptr, nullptr, {} };
    auto const serve = [&](char const* name, char const* path, int face) {
        // The object is registered before its name is requested, so a client that sees the name
        // appear finds the object there.
        g_dbus_connection_register_object(bus, path, node->interfaces[face], &table, &panel, nullptr, nullptr);
        ++panel.names_wanted;
        g_bus_own_name_on_connection(
            bus, name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, name_acquired, name_lost, &panel, nullptr);
    };
    if (wants("watcher"))
        serve("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", 0);
    if (wants("notifications"))
        serve("org.freedesktop.Notifications", "/org/freedesktop/Notifications", 1);
    // With no name to own, `name_acquired` never runs, so the line is printed here.
    if (panel.names_wanted == 0)
        print("ready");

    g_main_loop_run(g_main_loop_new(nullptr, false));
}
