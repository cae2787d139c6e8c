#include "app/tray_menu.hpp"

#include "mount/mount_table.hpp"
#include "profiles/store.hpp"

namespace velto {

TrayMenu build_tray_menu(Context const& context)
{
    auto const profiles = read_profiles(context).value_or(Profiles {});
    auto const mounts = read_mount_table(profiles).value_or(MountTable {});
    TrayItem const separator;

    TrayMenu menu { { "show", "Show Velto" }, separator };
    for (auto const& profile : profiles) {
        if (lists_target(mounts, profile.target))
            menu.push_back({ "unmount:" + profile.id, "⏏  Unmount: " + profile.name });
        else
            menu.push_back({ "mount:" + profile.id, "↑  Mount: " + profile.name });
    }
    if (profiles.empty())
        menu.push_back({ .id = "no-profiles", .text = "No profiles saved", .enabled = false });
    menu.insert(menu.end(), { separator, { "quit", "Quit Velto" } });
    return menu;
}

}
