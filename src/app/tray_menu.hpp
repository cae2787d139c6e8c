#pragma once

#include "base/context.hpp"

#include <string>
#include <vector>

namespace velto {

struct TrayItem {
    std::string id; ///< Empty for a separator.
    std::string text;
    bool enabled = true;

    bool is_separator() const { return id.empty(); }
    bool operator==(TrayItem const&) const = default;
};

using TrayMenu = std::vector<TrayItem>;

/// The menu until the first one is built, which waits for the mount table.
TrayMenu first_tray_menu();

/// What cannot be read counts as empty: the menu must always offer a way to show the window and to quit.
TrayMenu build_tray_menu(Context const&);

}
