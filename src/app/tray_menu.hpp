#pragma once

#include "base/context.hpp"
#include "rclone/action_report.hpp"

#include <optional>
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

enum class TrayAction { Mount, Unmount };

/// What the desktop's notifications tell the user of a tray action, which has no window to answer in.
struct TrayNotice {
    std::string title;
    std::string body;
    bool is_failure = true;

    bool operator==(TrayNotice const&) const = default;
};

/// A failure is told, and a success that asks for attention. Any other success shows in the menu, which offers the
/// opposite action from then on.
std::optional<TrayNotice> tray_notice(TrayAction, std::string_view profile_name, Result<Completed> const&);

/// The same outcome as the page shows a report: an action that was refused becomes a failed report of its sentence.
ActionReport tray_report(TrayAction, Result<Completed> const&);

}
