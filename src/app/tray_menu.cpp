#include "app/tray_menu.hpp"

#include "mount/mount_table.hpp"
#include "profiles/store.hpp"

namespace velto {

namespace {

TrayItem show_item()
{
    return { "show", "Show Velto" };
}

TrayItem quit_item()
{
    return { "quit", "Quit Velto" };
}

}

TrayMenu first_tray_menu()
{
    return { show_item(), TrayItem {}, quit_item() };
}

TrayMenu build_tray_menu(Context const& context)
{
    auto const profiles = read_profiles(context).value_or(Profiles {});
    auto const mounts = read_mount_table(profiles).value_or(MountTable {});
    TrayItem const separator;

    TrayMenu menu { show_item(), separator };
    for (auto const& profile : profiles) {
        if (lists_target(mounts, profile.target))
            menu.push_back({ "unmount:" + profile.id, "⏏  Unmount: " + profile.name });
        else
            menu.push_back({ "mount:" + profile.id, "↑  Mount: " + profile.name });
    }
    if (profiles.empty())
        menu.push_back({ .id = "no-profiles", .text = "No profiles saved", .enabled = false });
    menu.insert(menu.end(), { separator, quit_item() });
    return menu;
}

}
