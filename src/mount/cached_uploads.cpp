#include "mount/cached_uploads.hpp"

#include "base/json.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "profiles/remote_names.hpp"

namespace velto {

namespace {

constexpr std::string_view cache_dir_flag = "--cache-dir";

/// rclone keeps a small JSON record beside each cached file.
constexpr uint64_t record_limit = 1 << 20;

/// Folders below a remote's records mirror the remote's own, and rclone makes no links there. A link that a person
/// made could lead back up, so the walk stops somewhere.
constexpr int deepest_folder = 256;

/// rclone names a remote's folder by the remote, with "{hash}" after it when options override the remote's settings.
bool is_folder_of(std::string_view folder, std::string_view remote)
{
    return folder == remote || (folder.starts_with(remote) && folder.substr(remote.size()).starts_with('{'));
}

/// A file that is still to be sent is "Dirty" in its record until rclone has sent it.
bool is_waiting(std::string const& record_path)
{
    auto const record = platform::read_file(record_path, record_limit);
    if (!record)
        return false;
    auto const fields = parse_json(*record).value_or(Json());
    auto const& dirty = member(fields, "Dirty");
    return dirty.is_boolean() && dirty.get<bool>();
}

Result<uint64_t> count_waiting_in(std::string const& folder, int depth)
{
    auto const names
        = TRY(platform::list_directory(folder).or_explain("rclone's cache '{}' could not be read: {}", folder));
    uint64_t count = 0;
    for (auto const& name : names) {
        auto const path = platform::paths.join(folder, name);
        auto const info = platform::inspect(path);
        if (!info)
            continue;
        if (info->kind == platform::FileKind::Directory && depth < deepest_folder)
            count += TRY(count_waiting_in(path, depth + 1));
        else if (info->kind == platform::FileKind::Regular && is_waiting(path))
            ++count;
    }
    return count;
}

}

std::string rclone_cache_dir(MountProfile const& profile)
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
    return chosen && !chosen->empty() ? *chosen : platform::default_rclone_cache_dir();
}

Result<uint64_t> count_cached_uploads(MountProfile const& profile)
{
    auto const records = platform::paths.join(rclone_cache_dir(profile), "vfsMeta");
    auto const remote = remote_name(profile.kind, profile.id);
    if (remote.empty() || platform::is_missing(records))
        return 0;

    uint64_t count = 0;
    auto const folders
        = TRY(platform::list_directory(records).or_explain("rclone's cache '{}' could not be read: {}", records));
    for (auto const& folder : folders) {
        if (is_folder_of(folder, remote))
            count += TRY(count_waiting_in(platform::paths.join(records, folder), 0));
    }
    return count;
}

}
