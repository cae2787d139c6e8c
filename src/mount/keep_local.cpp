/*
 * Reads the files that a profile lists as Keep Local through its mount, either once to fill the
 * cache or twice to compare times. Both actions run the same pass: run_pass checks the profile and
 * its list, and visit_entries resolves each entry and hands it to the Pass type, which keeps its
 * own totals. An entry that fails is noted and the rest are still tried, so a report can hold both
 * results and errors.
 */
#include "mount/keep_local.hpp"

#include "base/shell_quote.hpp"
#include "mount/adaptive_control.hpp"
#include "mount/cache_actions.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "profiles/keep_local_list.hpp"

#include <algorithm>

namespace velto {

using platform::paths;

namespace {

// Serves both as the size of the read buffer and as the unit of the rates.
constexpr size_t mebibyte = size_t { 1 } << 20;

struct Reading {
    uint64_t bytes = 0;
    // In seconds, as a floating-point number, which is why time_of() multiplies by 1000.
    std::chrono::duration<double> time {};

    void operator+=(Reading const& other)
    {
        bytes += other.bytes;
        time += other.time;
    }
};

// The time covers inspecting and opening the file as well as reading it.
Result<Reading> timed_read(std::string const& path, std::stop_token const& stop)
{
    auto const start = std::chrono::steady_clock::now();
    auto const bytes = TRY(prefetch_file_bytes(path, stop));
    return Reading { bytes, std::chrono::steady_clock::now() - start };
}

std::string time_of(Reading const& reading)
{
    return fmt::format("{:.2f} ms", reading.time.count() * 1000);
}

std::string describe(Reading const& reading)
{
    // The floor of a microsecond keeps a read too short for the clock from dividing by zero.
    // 10485760 bytes in 0.5 s give 20.00 MiB/s.
    auto const rate = static_cast<double>(reading.bytes) / mebibyte / std::max(reading.time.count(), 0.000001);
    return fmt::format("{} bytes in {} ({:.2f} MiB/s)", reading.bytes, time_of(reading), rate);
}

// Above 1 the second read was the faster: 200 ms against 50 ms gives 4.00x.
std::string ratio_of(Reading const& first, Reading const& cached)
{
    if (first.time.count() <= 0 || cached.time.count() <= 0)
        return "n/a";
    return fmt::format("{:.2f}x", first.time / cached.time);
}

// A pass over the list: `visit` gives one file's line, and `summary` the closing lines.

struct Prefetch {
    static constexpr std::string_view word = "prefetch-vfs-cache";
    static constexpr std::string_view deferrable_as = "prefetch pinned files";
    static constexpr std::string_view succeeded = "Keep Local prefetch completed for '{}'.";
    static constexpr std::string_view failed = "Keep Local prefetch failed for '{}'.";

    uint64_t total_bytes = 0;

    Result<std::string> visit(std::string const& path, std::stop_token const& stop)
    {
        auto const bytes = TRY(prefetch_file_bytes(path, stop));
        total_bytes += bytes;
        return fmt::format("{} - {} bytes", path, bytes);
    }

    std::string summary(size_t files) const
    {
        return fmt::format("Prefetched {} file(s), {} byte(s) total.", files, total_bytes);
    }
};

struct Measurement {
    static constexpr std::string_view word = "measure-vfs-cache";
    static constexpr std::string_view deferrable_as = "measure pinned files";
    static constexpr std::string_view succeeded = "Pinned file read measurement completed for '{}'.";
    static constexpr std::string_view failed = "Pinned file read measurement failed for '{}'.";

    Reading first_total;
    Reading cached_total;

    Result<std::string> visit(std::string const& path, std::stop_token const& stop)
    {
        // The order matters: the first read brings the data into the cache that the second is
        // meant to find. If the file was cached already, both are cached reads and the ratio says
        // little. Nothing is added to the totals unless both succeed, so the two sums cover the
        // same files.
        auto const first = TRY(timed_read(path, stop));
        auto const cached = TRY(timed_read(path, stop));
        first_total += first;
        cached_total += cached;
        return fmt::format("{} - first {}; cached {}; cached-read ratio {}", path, describe(first), describe(cached),
            ratio_of(first, cached));
    }

    std::string summary(size_t files) const
    {
        return fmt::format("Measured {} pinned file(s), {} byte(s) first-read total, {} byte(s) cached-read total.\n"
                           "Total first-read time {}, cached-read time {}, aggregate cached-read ratio {}.",
            files, first_total.bytes, cached_total.bytes, time_of(first_total), time_of(cached_total),
            ratio_of(first_total, cached_total));
    }
};

// Pass needs a default constructor, a visit() that returns a file's line or its error, and a
// summary(). One object serves the whole list, so what visit() adds up is there for the summary.
template<typename Pass>
CommandOutcome visit_entries(std::string_view target, Strings const& entries, std::stop_token const& stop)
{
    Pass pass;
    Strings lines;
    Strings errors;
    for (auto const& entry : entries) {
        auto const path = resolve_keep_local_path(target, entry);
        // A path that was refused passes through as the failed result itself, so its error is
        // collected in the same way as a failed read.
        if (auto const line = path ? pass.visit(*path, stop) : path)
            lines.push_back(*line);
        else
            errors.push_back(line.error());
    }
    // The size is taken before the summary is appended, so it counts files alone. With three
    // entries of which one fails, the summary speaks of two and the exit code is 1.
    if (!lines.empty())
        lines.push_back(pass.summary(lines.size()));
    return { join(lines, "\n"), join(errors, "\n"), errors.empty() ? 0 : 1 };
}

template<typename Pass>
Result<Completed> run_pass(Context const& context, std::string_view id)
{
    auto const profile = TRY(rclone_control_profile(context, id));
    TRY(ensure_rclone_control_ready(profile));
    auto const entries = parse_keep_local_paths(profile.keep_local_paths);
    if (entries.empty())
        return failure("Add at least one Keep Local path before prefetching.");
    // Asked only once the list is known to hold something, so an empty list is reported as such
    // even while adaptive sync would defer.
    if (auto deferral = adaptive_sync_deferred_action(profile, Pass::deferrable_as))
        return Completed { profile.id, std::move(*deferral) };

    auto const outcome = context.queue.step_aside(
        [&] { return visit_entries<Pass>(profile.target, entries, context.queue.quitting()); });

    // This line is made for the report: the pass's word, the target, then the entries as they were
    // listed rather than their full paths.
    auto shown = entries;
    shown.insert(shown.begin(), profile.target);
    return Completed {
        .focus_id = profile.id,
        .report = {
            .kind = "cache",
            .target = profile.target,
            .command = join_shell_command(Pass::word, shown),
            .outcome = outcome,
            .message = fmt::format(fmt::runtime(outcome.success() ? Pass::succeeded : Pass::failed), profile.name),
        },
    };
}

}

Result<Completed> prefetch_pinned_files(Context const& context, std::string_view id)
{
    return run_pass<Prefetch>(context, id);
}

Result<Completed> measure_pinned_files(Context const& context, std::string_view id)
{
    return run_pass<Measurement>(context, id);
}

Result<std::string> resolve_keep_local_path(std::string_view target, std::string_view entry)
{
    entry = trim(entry);
    auto const parts = paths.parse(entry);
    if (paths.is_absolute(entry))
        return failure("Keep Local path '{}' must be relative to the mount target.", entry);
    // On Windows a path can name a drive or start at a root without being absolute, as C:notes and
    // \notes do. Joined to the target, either could lead elsewhere.
    if (!parts.prefix.empty() || parts.has_root || std::ranges::count(parts.names, "..") != 0)
        return failure("Keep Local path '{}' must stay inside the mount target.", entry);
    if (parts.names.empty())
        return failure("Keep Local path is empty.");
    if (is_intrinsically_excluded_keep_local_path(entry)) {
        return failure("Keep Local path '{}' is a regenerable cache, archive, or OS metadata path and is excluded from "
                       "local pinning.",
            entry);
    }

    // Rebuilt from the parsed names, so the separators are those of the platform's join: /mnt/a
    // and docs/x.txt give /mnt/a/docs/x.txt.
    std::string path(target);
    for (auto const name : parts.names)
        path = paths.join(path, name);
    return path;
}

Result<uint64_t> prefetch_file_bytes(std::string const& path, std::stop_token const& stop)
{
    // Inspected before it is opened, because some systems open a directory without complaint and
    // fail only at the read, with a less helpful error.
    auto const info = TRY(platform::inspect(path).or_explain("Failed to inspect Keep Local path '{}': {}", path));
    if (info.kind == platform::FileKind::Directory)
        return failure("Keep Local path '{}' is a directory; add file paths.", path);
    auto file = TRY(platform::File::open_for_reading(path).or_explain("Failed to open Keep Local path '{}': {}", path));

    // One buffer is reused for every block, so memory use does not grow with the file.
    std::vector<char> buffer(mebibyte);
    uint64_t total = 0;
    // A count of zero is the end of the file, so an empty file succeeds with a total of 0.
    while (auto const count = TRY(file.read(buffer).or_explain("Failed to read Keep Local path '{}': {}", path))) {
        // Checked between blocks, so quitting waits for the read under way and no longer. A
        // stopped file is a failure, and its partial count never reaches the totals.
        if (stop.stop_requested())
            return failure("Failed to read Keep Local path '{}': Velto is quitting", path);
        total += count;
    }
    return total;
}

}
