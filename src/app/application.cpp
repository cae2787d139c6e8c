#include "app/application.hpp"

#include "app/commands.hpp"
#include "base/json.hpp"
#include "mount/mount.hpp"
#include "mount/unmount.hpp"
#include "platform/environment.hpp"
#include "profiles/store.hpp"

#include <utility>

namespace velto {

namespace {

constexpr std::chrono::seconds time_to_shut_down { 3 };

/// For a page that does not load the dashboard, as when the window never opened: the newest are the ones to tell.
constexpr size_t most_tray_reports_kept = 20;

Result<Completed> do_mount(Context const& context, std::string_view id)
{
    return mount_profile(context, id);
}

Result<Completed> do_unmount(Context const& context, std::string_view target)
{
    return unmount_target(context, target);
}

Result<Completed> unmount_by_id(Context const& context, std::string_view id)
{
    auto const profiles = TRY(read_profiles(context));
    return do_unmount(context, TRY(find_profile(profiles, id)).target);
}

/// The name under which the tray menu offered the profile. One that is gone by now is named by its id.
std::string name_of(Context const& context, std::string const& id)
{
    auto const profiles = read_profiles(context).value_or(Profiles {});
    auto const profile = find_profile(profiles, id);
    return profile ? profile->name : id;
}

/// Running out of memory fails one command, and not the application with all its other work.
template<typename Operation>
auto guarded(Operation const& operation) -> decltype(operation())
{
    try {
        return operation();
    } catch (std::exception const& error) {
        return failure("Unexpected failure: {}", error.what());
    }
}

}

Application::Application(Desktop desktop, TimeLimits limits)
    : m_desktop(std::move(desktop))
    , m_context { platform::config_home(), m_queue, limits }
{
}

void Application::call(std::string command, Json arguments, Answer answer)
{
    m_queue.submit([this, command = std::move(command), arguments = std::move(arguments), answer = std::move(answer)] {
        answer(guarded([&] {
            return handle_command({ m_context, command, arguments, [this] { show_tray_menu(); },
                [this] { return take_tray_reports(); } });
        }));
    });
}

void Application::rebuild_tray()
{
    m_queue.submit([this] { show_tray_menu(); });
}

void Application::handle_tray_menu_event(std::string_view id)
{
    if (id == "show")
        return m_desktop.show_window();
    if (id == "quit")
        return m_desktop.quit();

    auto const item = split_once(id, ':');
    if (!item || (item->first != "mount" && item->first != "unmount"))
        return;
    auto const action = item->first == "mount" ? TrayAction::Mount : TrayAction::Unmount;
    m_queue.submit([this, action, profile = std::string(item->second)] {
        auto const outcome
            = guarded([&] { return (action == TrayAction::Mount ? do_mount : unmount_by_id)(m_context, profile); });
        // The window may be hidden, and the page would show only the state that follows, not why. Not every desktop
        // shows notifications, so the page is told too, and the user finds it there when the window is shown.
        if (auto notice = tray_notice(action, name_of(m_context, profile), outcome)) {
            keep_for_page(tray_report(action, outcome));
            if (m_desktop.notify)
                m_desktop.notify(std::move(*notice));
        }
        show_tray_menu();
    });
}

void Application::shut_down()
{
    m_queue.quit(time_to_shut_down);
}

void Application::keep_for_page(ActionReport report)
{
    std::scoped_lock const lock(m_tray_reports_lock);
    if (m_tray_reports.size() == most_tray_reports_kept)
        m_tray_reports.erase(m_tray_reports.begin());
    m_tray_reports.push_back(std::move(report));
}

std::vector<ActionReport> Application::take_tray_reports()
{
    std::scoped_lock const lock(m_tray_reports_lock);
    return std::exchange(m_tray_reports, {});
}

void Application::show_tray_menu()
{
    if (m_desktop.set_tray_menu)
        m_desktop.set_tray_menu(build_tray_menu(m_context));
}

}
