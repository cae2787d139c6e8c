#include "mount/cached_uploads.hpp"

#include "base/json.hpp"
#include "mount/cache_notes.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "profiles/kinds.hpp"
#include "profiles/remote_names.hpp"
#include "profiles/store.hpp"

#include <algorithm>
#include <iterator>

namespace velto {

namespace {

using platform::paths;

constexpr std::string_view cache_dir_flag = "--cache-dir";

/// rclone keeps a small JSON record beside each cached file.
constexpr uint64_t record_limit = 1 << 20;

/// Folders below a remote's records mirror the remote's own, and rclone makes no links there; so a link is not
/// followed, and what no cache of rclone's comes near fails the count rather than making it run on. Reading this many
/// records takes a few seconds.
constexpr int deepest_folder = 256;
constexpr uint64_t most_entries = 100'000;

/// rclone names a remote's folder by the remote, with "{hash}" after it when options override the remote's settings.
bool is_folder_of(std::string_view folder, std::string_view remote)
{
    return folder == remote || (folder.starts_with(remote) && folder.substr(remote.size()).starts_with('{'));
}

/// A file that is still to be sent is "Dirty" in its record until rclone has sent it. A record that cannot be read or
/// understood may be such a one.
Result<bool> is_waiting(std::string const& record_path)
{
    auto const record = TRY(platform::read_file(record_path, record_limit));
    auto const fields = TRY(parse_json(record).or_explain("it is not rclone's record: {}"));
    auto const& dirty = member(fields, "Dirty");
    return dirty.is_boolean() && dirty.get<bool>();
}

struct Walk {
    std::string const& records; ///< The cache's folder of records, which failures name.
    std::stop_token quitting;
    uint64_t entries_left = most_entries;
    std::optional<Unreadable> unreadable = {};
    uint64_t count = 0; ///< With what could not be read.
    uint64_t unreadable_count = 0;

    /// It may be an upload that waits.
    void count_unreadable(std::string const& path, std::string reason)
    {
        if (!unreadable)
            unreadable = Unreadable { .path = path, .reason = std::move(reason) };
        ++count;
        ++unreadable_count;
    }
};

constexpr std::string_view link_reason = "it is a link, or another kind of file than rclone makes there";

Result<> count_waiting_in(std::string const& folder, int depth, Walk& walk)
{
    if (walk.quitting.stop_requested())
        return failure("Velto is quitting");
    if (depth > deepest_folder)
        return failure("'{}' holds folders more than {} deep", walk.records, deepest_folder);
    auto const entries
        = TRY(platform::list_directory_entries(folder).or_explain("rclone's cache '{}' could not be read: {}", folder));
    if (entries.size() > walk.entries_left)
        return failure("'{}' holds more than {} files and folders", walk.records, most_entries);
    walk.entries_left -= entries.size();

    for (auto const& [name, kind] : entries) {
        auto const path = paths.join(folder, name);
        if (kind == platform::FileKind::Directory) {
            TRY(count_waiting_in(path, depth + 1, walk));
        } else if (kind == platform::FileKind::Regular) {
            auto const waiting = is_waiting(path);
            if (!waiting)
                walk.count_unreadable(path, waiting.error());
            else if (*waiting)
                ++walk.count;
        } else {
            walk.count_unreadable(path, std::string(link_reason));
        }
    }
    return {};
}

struct Count {
    uint64_t count = 0;
    std::optional<Unreadable> unreadable;
};

/// The records of every folder of the remote's in one cache.
Result<Count> count_waiting(std::string const& cache_dir, std::string_view remote, std::stop_token const& quitting)
{
    auto const records = paths.join(cache_dir, "vfsMeta");
    if (platform::is_missing(records))
        return Count {};
    Walk walk { .records = records, .quitting = quitting };
    auto const folders = TRY(
        platform::list_directory_entries(records).or_explain("rclone's cache '{}' could not be read: {}", records));
    for (auto const& [folder, kind] : folders) {
        if (!is_folder_of(folder, remote))
            continue;
        auto const path = paths.join(records, folder);
        if (kind == platform::FileKind::Directory)
            TRY(count_waiting_in(path, 0, walk));
        else if (kind == platform::FileKind::Other)
            walk.count_unreadable(path, std::string(link_reason));
    }
    return Count { walk.count, std::move(walk.unreadable) };
}

/// Five kinds share one remote name, and the remote's type tells which of them it was made for.
MountKind kind_of_remote(Context const& context, MountProfile const& profile, MountKind first_kind)
{
    auto const remote = remote_name(first_kind, profile.id);
    if (remote == remote_name(profile.kind, profile.id))
        return profile.kind;
    auto const stored = read_remote(context, first_kind, profile.id).value_or(std::nullopt);
    auto const type = stored ? stored->value("type") : "";
    for (auto const& row : supported_kinds()) {
        if (remote_name(row.kind, profile.id) == remote && row.remote_type == type)
            return row.kind;
    }
    return first_kind;
}

struct Place {
    MountKind kind;
    std::string remote;
    std::string cache_dir;
};

}

Result<std::string> rclone_cache_dir(MountProfile const& profile)
{
    // As with any flag, the last one given counts, and then the environment.
    std::optional<std::string> chosen;
    auto const tokens = split_words(profile.options);
    for (size_t index = 0; index < tokens.size(); ++index) {
        auto const token = tokens[index];
        if (token == cache_dir_flag && index + 1 < tokens.size())
            chosen = std::string(tokens[++index]);
        else if (token.starts_with(cache_dir_flag) && token.substr(cache_dir_flag.size()).starts_with('='))
            chosen = std::string(token.substr(cache_dir_flag.size() + 1));
    }
    if (!chosen)
        chosen = platform::raw_environment_variable("RCLONE_CACHE_DIR");
    return platform::absolute_path(chosen && !chosen->empty() ? *chosen : platform::default_rclone_cache_dir())
        .or_explain("rclone's cache could not be found: {}");
}

Result<std::vector<CachedUploads>> find_cached_uploads(Context const& context, MountProfile const& profile)
{
    auto const in_use = TRY(rclone_cache_dir(profile));
    auto others = TRY(read_profiles(context));
    std::erase_if(others, [&](MountProfile const& other) { return other.id == profile.id; });

    std::vector<Place> places;
    std::vector<CachedUploads> found;
    for (auto const first_kind : kinds_of_deleted_remotes(profile.id, others)) {
        auto const kind = kind_of_remote(context, profile, first_kind);
        auto const remote = remote_name(kind, profile.id);
        Strings folders { in_use };
        auto remembered = remembered_cache_dirs(context, remote);
        if (!remembered) {
            // Any folder that it names may hold uploads.
            auto const note = TRY(cache_dirs_file(context, remote));
            found.push_back({ kind, remote, in_use, 1, Unreadable { note, remembered.error(), true } });
            continue;
        }
        for (auto& folder : *remembered) {
            if (!paths.are_equal(folder, in_use))
                folders.push_back(std::move(folder));
        }
        for (auto& folder : folders)
            places.push_back({ kind, remote, std::move(folder) });
    }
    std::ranges::stable_partition(places, [&](Place const& place) { return place.kind == profile.kind; });

    // Only files are read meanwhile, and a mount of the profile waits for the claims that the caller holds.
    auto const quitting = context.queue.quitting();
    auto const counted = context.queue.step_aside_if_slow([&]() -> Result<std::vector<CachedUploads>> {
        std::vector<CachedUploads> groups;
        for (auto const& [kind, remote, cache_dir] : places) {
            if (auto [count, unreadable] = TRY(count_waiting(cache_dir, remote, quitting)); count > 0)
                groups.push_back({ kind, remote, cache_dir, count, std::move(unreadable) });
        }
        return groups;
    });
    auto groups = TRY(counted);
    std::ranges::move(found, std::back_inserter(groups));
    return groups;
}

Result<UnsentRecords> count_unsent_records(Context const& context, std::string const& records)
{
    // rclone makes the folder as it starts, and one that is gone holds nothing.
    if (platform::is_missing(records))
        return UnsentRecords {};
    Walk walk { .records = records, .quitting = context.queue.quitting() };
    TRY(context.queue.step_aside_if_slow([&] { return count_waiting_in(records, 0, walk); }));
    return UnsentRecords { walk.count - walk.unreadable_count, std::move(walk.unreadable) };
}

}
