/*
 * Builds the tray menu from the stored profiles and the current mounts, and turns the outcome of a
 * tray action into a notice for the desktop and a report for the page. Nothing is kept here
 * between calls, so the menu has to be built again after each change.
 */
#include "app/tray_menu.hpp"

#include "base/text.hpp"
#include "mount/mount_table.hpp"
#include "profiles/store.hpp"

#include <algorithm>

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

/// As the page's toast does: a notification has room for a reason, not for rclone's whole log.
std::string_view first_line(std::string_view text)
{
    auto const lines = split_lines(text);
    auto const line = std::ranges::find_if(lines, [](std::string_view each) { return !is_blank(each); });
    return line == lines.end() ? std::string_view {} : trim(*line);
}

}

// Reads neither profiles nor mounts, so it cannot fail or wait. A default TrayItem is a separator.
TrayMenu first_tray_menu()
{
    return { show_item(), TrayItem {}, quit_item() };
}

TrayMenu build_tray_menu(Context const& context)
{
    // A failed read counts as an empty list, so there is always a menu to show. Without a mount
    // table, each profile is offered for mounting.
    auto const profiles = read_profiles(context).value_or(Profiles {});
    auto const mounts = read_mount_table(profiles).value_or(MountTable {});
    TrayItem const separator;

    TrayMenu menu { show_item(), separator };
    for (auto const& profile : profiles) {
        // The id carries the action and the profile: for a profile "p1" it is "mount:p1", which
        // the application's menu handler splits at the colon. Changing the prefixes here means
        // changing them there.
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

// Gives a notice when the operation returned an error, when its command ran but did not succeed,
// and when it succeeded with something the user should know. A plain success gives none, and the
// caller then keeps no report for the page either.
std::optional<TrayNotice> tray_notice(
    TrayAction action, std::string_view profile_name, Result<Completed> const& outcome)
{
    auto const verb = action == TrayAction::Mount ? "mount" : "unmount";
    auto const failed = [&](std::string body) {
        return TrayNotice { .title = fmt::format("Velto could not {} '{}'", verb, profile_name),
            .body = std::move(body) };
    };
    if (!outcome)
        return failed(outcome.error());
    auto const& report = outcome->report;
    if (!report.outcome.success())
        return failed(join_output(report.message, first_line(report.outcome.standard_error)));
    // The title adds "ed" to the verb, so it reads "mounted" or "unmounted".
    if (report.asks_attention)
        return TrayNotice {
            .title = fmt::format("Velto {}ed '{}'", verb, profile_name), .body = report.message, .is_failure = false
        };
    return std::nullopt;
}

ActionReport tray_report(TrayAction action, Result<Completed> const& outcome)
{
    if (outcome)
        return outcome->report;
    // An error carries no report, so one is made up in the same form, with the error as its
    // message.
    return {
        .kind = action == TrayAction::Mount ? "mount" : "unmount",
        .command = "tray",
        .outcome = { .standard_error = outcome.error(), .code = -1 },
        .message = outcome.error(),
    };
}

}
