/*
 * Derives one sync state and a set of counts from what an outside tool leaves in its index folder,
 * for the page to show. agent_session_sync_status first looks for a mount of the adapter, then
 * picks the folder, checks it for a lock directory and parses the end of the report line by line
 * into the status. state_of runs last, because it judges the fields that the earlier steps filled.
 * Nothing is kept between calls, and a missing folder or report ends in a state, not an error.
 */
#include "app/agent_session.hpp"

#include "base/json.hpp"
#include "base/settings.hpp"
#include "platform/environment.hpp"
#include "platform/read_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace velto {

using platform::exists_as;
using platform::FileKind;
using platform::paths;

namespace {

using Status = AgentSessionSyncStatus;

constexpr std::string_view report_name = "latest-sync-report.tsv";

/// The report grows with every file, and its figures come last.
constexpr uint64_t report_tail_size = 65536;

// Ties a key of the report to its key in the JSON and to the status field that holds the number.
struct Counter {
    std::string_view report_key;
    std::string_view json_key;
    uint64_t Status::* field;
};

// Both apply_line and to_json go through this table, so a count added here is parsed and sent
// without further code.
constexpr auto counters = std::to_array<Counter>({
    { "scanned", "scanned", &Status::scanned },
    { "copied", "copied", &Status::copied },
    { "would_copy", "wouldCopy", &Status::would_copy },
    { "pending_verification", "pendingVerification", &Status::pending_verification },
    { "unchanged", "unchanged", &Status::unchanged },
    { "skipped", "skipped", &Status::skipped },
    { "missing_sources", "missingSources", &Status::missing_sources },
    { "preserved_remote_conflicts", "preservedRemoteConflicts", &Status::preserved_remote_conflicts },
});

bool is_agent_session_index_dir_name(std::string_view name)
{
    return name.ends_with("-codex-claude-index") || name.ends_with("-codex-claude-cloudstorage-index");
}

// The report's own time counts first, since rewriting a file in place need not touch its folder's
// time. If neither can be inspected the result is zero, which still lets the folder be chosen when
// there is no other.
std::chrono::nanoseconds agent_session_index_modified_at(std::string const& folder)
{
    for (auto const& path : { paths.join(folder, report_name), folder }) {
        if (auto const info = platform::inspect(path))
            return info->modified;
    }
    return {};
}

uint64_t parse_agent_session_count(std::string_view value)
{
    // std::from_chars takes no leading plus, so "+12" is cut to "12" first.
    if (value.starts_with('+'))
        value.remove_prefix(1);
    uint64_t count = 0;
    // The whole value must be digits: "12x" stops before the end and gives 0. An empty value gives
    // 0 too, and so does a number too large for 64 bits, because from_chars then leaves count
    // untouched.
    return std::from_chars(value.begin(), value.end(), count).ptr == value.end() ? count : 0;
}

void apply_line(Status& status, std::string_view key, std::string_view value)
{
    // A repeated counter key overwrites the earlier value, while each copy_failed line adds one. A
    // status of failed_copy counts only as long as no failure has been counted, so that it does
    // not add to failures already listed above it.
    if (auto const* counter = std::ranges::find(counters, key, &Counter::report_key); counter != counters.end())
        status.*counter->field = parse_agent_session_count(value);
    else if (key == "copy_failed" || (key == "status" && value == "failed_copy" && status.copy_failures == 0))
        ++status.copy_failures;
    else if (key == "finished_at_utc")
        status.finished_at_utc = value;
}

void read_report(Status& status, std::string const& path)
{
    status.report_found = exists_as(FileKind::Regular, path);
    if (!status.report_found)
        return;
    auto const report = platform::read_file_tail(path, report_tail_size);
    status.report_readable = report.has_value();
    if (!report)
        return;
    for (auto const line : split_lines(*report)) {
        if (auto const entry = split_once(line, '\t'))
            apply_line(status, entry->first, entry->second);
    }
}

// The first rule that matches wins, so the order is the meaning. With a finish time, 10 scanned,
// 10 unchanged and the other counts at 0, the state is "complete"; with 9 unchanged it is
// "needsAttention".
std::string_view state_of(Status const& status)
{
    if (status.report_found && !status.report_readable)
        return "needsAttention";
    // Comes before the counts are looked at, since a report found during a run may still be that
    // of the run before.
    if (status.sync_running)
        return "inProgress";
    if (!status.report_found)
        return "notStarted";
    if (status.missing_sources > 0 || status.copy_failures > 0)
        return "needsAttention";
    if (status.pending_verification > 0)
        return "needsVerification";
    // A finished run that copied or skipped something is not complete yet. That takes a report in
    // which each scanned file was unchanged.
    if (!status.finished_at_utc || status.would_copy > 0 || status.copied > 0 || status.skipped > 0)
        return "inProgress";
    // Without the test for zero, a run that scanned nothing would pass as complete, as 0 equals 0.
    if (status.scanned == 0 || status.scanned != status.unchanged)
        return "needsAttention";
    return "complete";
}

constexpr std::string_view adapter_address = "127.0.0.1:18780";

/// The host and port of an address such as "http://user@127.0.0.1:18780/dav".
std::string_view host_and_port(std::string_view url)
{
    if (auto const scheme_end = url.find("://"); scheme_end != std::string_view::npos)
        url.remove_prefix(scheme_end + 3);
    url = url.substr(0, url.find_first_of("/?#"));
    if (auto const login_end = url.rfind('@'); login_end != std::string_view::npos)
        url.remove_prefix(login_end + 1);
    return url;
}

/// A FUSE mount on Linux, a WinFsp volume on Windows, which `net use` lists by its provider's name.
bool is_rclone_mount(MountRecord const& mount)
{
    auto const type = ascii_lower_case(mount.fs_type);
    return type == "fuse.rclone" || type == "fuse-rclone" || type == "winfsp.np";
}

/// A Velto profile mounts the adapter's WebDAV server through rclone, so that its row shows rclone and not WebDAV.
bool is_velto_mount_of_adapter(MountRecord const& mount, MountProfile const& profile)
{
    // The row itself does not name the adapter, so the profile has to: its target must equal the
    // row's exactly, and its URL must lead to the adapter's host and port.
    return profile.kind == MountKind::Velto && profile.velto_connected && mount.target == profile.target
        && is_rclone_mount(mount) && host_and_port(profile.velto_adapter_url) == adapter_address;
}

bool is_adapter_mount(MountRecord const& mount, std::span<MountProfile const> profiles)
{
    // A plain WebDAV row carries the address in its own text, so no profile is needed to recognise
    // it.
    if (ascii_lower_case(mount.fs_type) == "webdav"
        && (mount.source.contains(adapter_address) || mount.raw.contains(adapter_address)))
        return true;
    return std::ranges::any_of(
        profiles, [&](MountProfile const& profile) { return is_velto_mount_of_adapter(mount, profile); });
}

}

AgentSessionSyncStatus agent_session_sync_status(MountTable const& mounts, std::span<MountProfile const> profiles)
{
    auto const is_adapter = [&](MountRecord const& mount) { return is_adapter_mount(mount, profiles); };
    Status status { .adapter_mounted = std::ranges::any_of(mounts, is_adapter) };
    // Without a folder the source mode stays "unknown", and state_of gives "notStarted".
    if (auto const folder = agent_session_index_dir(std::string(settings::agent_session_base_directory))) {
        status.source_mode = "copyOnly";
        status.sync_running = exists_as(FileKind::Directory, paths.join(*folder, "sync.lock"));
        read_report(status, paths.join(*folder, report_name));
    }
    status.state = state_of(status);
    return status;
}

std::optional<std::string> agent_session_index_dir(std::string const& base)
{
    auto named = platform::environment_variable("VELTO_AGENT_SESSION_INDEX_DIR");
    // The named folder need not have one of the usual suffixes. If it is set but is no directory,
    // the search in the base goes on as if it were not set.
    if (named && exists_as(FileKind::Directory, *named))
        return named;
    if (base.empty())
        return std::nullopt;

    std::optional<std::string> newest;
    // Starts at the lowest value, so that a folder whose time could not be read, and counts as
    // zero, can still win.
    auto newest_time = std::chrono::nanoseconds::min();
    for (auto const& name : platform::list_directory(base).value_or(Strings {})) {
        auto const folder = paths.join(base, name);
        if (!is_agent_session_index_dir_name(name) || !exists_as(FileKind::Directory, folder))
            continue;
        // Of two folders with the same time, the one listed later is taken.
        if (auto const time = agent_session_index_modified_at(folder); time >= newest_time) {
            newest = folder;
            newest_time = time;
        }
    }
    return newest;
}

void to_json(Json& json, AgentSessionSyncStatus const& status)
{
    json = {
        { "state", status.state },
        { "reportFound", status.report_found },
        { "reportReadable", status.report_readable },
        { "syncRunning", status.sync_running },
        { "adapterMounted", status.adapter_mounted },
        { "sourceMode", status.source_mode },
        { "finishedAtUtc", value_or_null(status.finished_at_utc) },
    };
    // The failures are not in the table, because they are counted up and not parsed from a value,
    // so they are added on their own below.
    for (auto const& counter : counters)
        json[counter.json_key] = status.*counter.field;
    json["copyFailures"] = status.copy_failures;
}

}
