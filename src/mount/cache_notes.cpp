#include "mount/cache_notes.hpp"

#include "mount/mount_files.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/remote_names.hpp"

#include <algorithm>

namespace velto {

namespace {

/// Far more than the folders of one remote's caches take, one per line.
constexpr uint64_t cache_dirs_limit = 1 << 20;

}

void remember_cache_dir(Context const& context, MountProfile const& profile, std::string const& folder)
{
    // One per line; a name with a line break in it, which no one gives a folder, is not noted. A note that cannot be
    // read is kept as it is, rather than lose the folders that it names.
    auto const remote = remote_name(profile.kind, profile.id);
    auto remembered = remembered_cache_dirs(context, remote);
    if (!remembered)
        return;
    auto& folders = *remembered;
    if (folder.contains('\n') || std::ranges::any_of(folders, [&](std::string const& known) {
            return platform::paths.are_equal(known, folder);
        }))
        return;
    folders.push_back(folder);
    if (auto const path = cache_dirs_file(context, remote))
        std::ignore = write_config_file(context, *path, join(folders, "\n") + "\n");
}

Result<std::string> cache_dirs_file(Context const& context, std::string_view remote)
{
    return mount_file(context, remote, "cache");
}

Result<Strings> remembered_cache_dirs(Context const& context, std::string_view remote)
{
    auto const path = TRY(cache_dirs_file(context, remote));
    auto text = platform::read_file(path, cache_dirs_limit);
    if (!text && platform::is_missing(path))
        text = "";
    auto const content = TRY(std::move(text));
    Strings folders;
    for (auto const line : split_lines(content)) {
        if (!line.empty())
            folders.emplace_back(line);
    }
    return folders;
}

}
