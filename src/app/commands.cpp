/*
 * Maps the name of each command that the page may call to a handler, which reads the arguments,
 * runs the operation and answers in JSON. handle_command looks the name up in one table, and
 * command_names lists the same table. Most entries are instances of a few templates that differ in
 * the argument they read. Those that act on profiles or mounts go through dashboard_after, so that
 * the page gets the state as it is after the operation, while the cloud filter commands and the
 * plain queries answer without a dashboard.
 */
#include "app/commands.hpp"

#include "app/autostart.hpp"
#include "app/dashboard.hpp"
#include "app/profile_commands.hpp"
#include "base/json.hpp"
#include "cloud_filter/commands.hpp"
#include "mount/cache_actions.hpp"
#include "mount/credentials.hpp"
#include "mount/keep_local.hpp"
#include "mount/mount.hpp"
#include "mount/unmount.hpp"
#include "profiles/change_order.hpp"
#include "providers/connect.hpp"
#include "providers/s3_sources.hpp"

#include <algorithm>
#include <array>

namespace velto {

namespace {

// The reader is a plain function that checks and converts the JSON value. A missing key and a
// value that the reader rejects both come back with the key and the command in the message.
template<typename Value>
Result<Value> argument(Call const& call, std::string_view key, Result<Value> (&read)(Json const&))
{
    auto value = call.arguments.contains(key) ? read(member(call.arguments, key))
                                              : failure("command {} missing required key {}", call.command, key);
    return std::move(value).or_explain("invalid args `{}` for command `{}`: {}", key, call.command);
}

/// A missing key and null both give nothing.
template<typename Value>
Result<std::optional<Value>> optional_argument(
    Call const& call, std::string_view key, Result<Value> (&read)(Json const&))
{
    if (member(call.arguments, key).is_null())
        return std::nullopt;
    // A value that is present but of the wrong type is still an error, and is not treated as
    // absent.
    return TRY(argument(call, key, read));
}

Result<Json> dashboard(Call const& call, std::optional<std::string> focus_id, std::optional<ActionReport> report)
{
    auto const payload = TRY(dashboard_payload(call.context, std::move(focus_id), std::move(report)));
    // Comes after the payload, so a dashboard that could not be built leaves the tray menu as it
    // was.
    call.rebuild_tray();
    return Json(payload);
}

// An operation that failed gives its error alone, without a dashboard. One that completed passes
// on its report and the profile to focus.
Result<Json> dashboard_after(Call const& call, Result<Completed> const& operation)
{
    auto const completed = TRY(operation);
    return dashboard(call, completed.focus_id, completed.report);
}

Result<MountProfile> profile_argument(Call const& call)
{
    return argument(call, "profile", read_profile);
}

Result<std::string> id_argument(Call const& call)
{
    return argument(call, "id", read_text);
}

// The operation is a template parameter, so each instance is an ordinary function that fits the
// command table. A bad id returns before the operation is called.
template<auto operation>
Result<Json> with_id(Call const& call)
{
    return dashboard_after(call, operation(call.context, TRY(id_argument(call))));
}

/// A command that changes the profiles takes its place among the changes when it arrives, before anything that it may
/// wait for.
template<auto operation, auto read_argument>
Result<Json> changing(Call const& call)
{
    // The argument is read first, so that a malformed call returns without taking a place. The
    // place is then handed to the operation, which decides how long to keep it.
    auto const value = TRY(read_argument(call));
    auto place = PlaceAmongChanges::take(call.context);
    return dashboard_after(call, operation(call.context, value, std::move(place)));
}

template<auto operation>
Result<Json> with_target(Call const& call)
{
    return dashboard_after(call, operation(call.context, TRY(argument(call, "target", read_text))));
}

// A missing path reaches the operation as an empty optional. The answer on success is a JSON null.
template<auto operation>
Result<Json> with_sync_root(Call const& call)
{
    auto const path = TRY(optional_argument(call, "path", read_text));
    TRY(operation(WindowsCloudFilterEngine::the(), path));
    return Json();
}

template<auto query>
Result<Json> without_arguments(Call const& /*call*/)
{
    return Json(query());
}

Result<Json> load_dashboard(Call const& call)
{
    auto payload = TRY(dashboard_payload(call.context));
    // The page loads the dashboard every few seconds, and shows what each load hands it once.
    if (call.take_tray_reports)
        payload.tray_reports = call.take_tray_reports();
    call.rebuild_tray();
    return Json(payload);
}

// Works on the profile in the call and not on the stored one, so edits can be previewed before
// they are saved.
Result<Json> preview_profile(Call const& call)
{
    auto const profile = TRY(argument(call, "profile", read_profile));
    return Json(TRY(build_preview_for_app(call.context, profile)));
}

Result<Json> cloud_filter_status(Call const& /*call*/)
{
    return Json(get_windows_cloud_filter_status(WindowsCloudFilterEngine::the()));
}

// The path may be left out, but the items may not.
Result<Json> create_placeholders(Call const& call)
{
    auto const path = TRY(optional_argument(call, "path", read_text));
    auto const items = TRY(argument(call, "items", read_placeholder_items));
    return Json(TRY(create_windows_cloud_placeholders(WindowsCloudFilterEngine::the(), path, items)));
}

struct Command {
    std::string_view name;
    Result<Json> (*handle)(Call const&);
};

// The names are what the page sends, so renaming one here breaks its callers. A command that
// changes the profiles belongs in changing, which gives it its place in the order of changes.
constexpr auto commands = std::to_array<Command>({
    { "load_dashboard", load_dashboard },
    { "preview_profile", preview_profile },
    { "save_profile", changing<save_profile, profile_argument> },
    { "connect_velto", changing<connect_velto, profile_argument> },
    { "connect_google_drive", changing<connect_google_drive, profile_argument> },
    { "connect_dropbox", changing<connect_dropbox, profile_argument> },
    { "connect_onedrive", changing<connect_onedrive, profile_argument> },
    { "connect_s3", changing<connect_s3, profile_argument> },
    { "connect_sftp", changing<connect_sftp, profile_argument> },
    { "detect_s3_sources", without_arguments<detect_s3_sources> },
    { "delete_profile", changing<delete_profile, id_argument> },
    { "mount_profile", with_id<mount_profile> },
    { "unmount_target", with_target<unmount_target> },
    { "refresh_remote_view", with_id<refresh_remote_view> },
    { "warm_remote_listing", with_id<warm_remote_listing> },
    { "show_vfs_cache_status", with_id<show_vfs_cache_status> },
    { "prefetch_pinned_files", with_id<prefetch_pinned_files> },
    { "measure_pinned_files", with_id<measure_pinned_files> },
    { "toggle_autostart", changing<toggle_autostart, id_argument> },
    { "get_windows_cloud_filter_status", cloud_filter_status },
    { "register_windows_cloud_sync_root", with_sync_root<register_windows_cloud_sync_root> },
    { "unregister_windows_cloud_sync_root", with_sync_root<unregister_windows_cloud_sync_root> },
    { "connect_windows_cloud_sync_root", with_sync_root<connect_windows_cloud_sync_root> },
    { "create_windows_cloud_placeholders", create_placeholders },
});

}

std::vector<std::string_view> command_names()
{
    // Sized up front, because transform writes into existing elements and does not append.
    std::vector<std::string_view> names(commands.size());
    std::ranges::transform(commands, names.begin(), &Command::name);
    return names;
}

Result<Json> handle_command(Call const& call)
{
    // The name must match exactly, including case.
    auto const* const command = std::ranges::find(commands, call.command, &Command::name);
    if (command == commands.end())
        return failure("Command {} not found", call.command);
    return command->handle(call);
}

}
