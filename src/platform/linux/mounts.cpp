#include "platform/mounts.hpp"

#include "base/shell_quote.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/mountinfo.hpp"
#include "platform/read_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <iterator>
#include <unordered_set>

namespace velto::platform {

namespace {

using MountTable = std::vector<MountRecord>;

struct Link {
    std::optional<std::string> destination;
    bool is_missing = false; ///< Nothing is there, so nothing below it is either.
};

Link read_link(std::string const& path)
{
    std::array<char, PATH_MAX> destination; // NOLINT(*-member-init): only what `readlink` fills is used.
    auto const length = readlink(path.c_str(), destination.data(), destination.size());
    if (length <= 0)
        return { .is_missing = length < 0 && (errno == ENOENT || errno == ENOTDIR) };
    return { .destination = std::string(destination.data(), length) };
}

bool lies_in(std::string_view place, MountRecord const& mount)
{
    auto const length = mount.target.size();
    return place.starts_with(mount.target) && (place.size() == length || place[length] == '/');
}

/// The mounts that asking about a place in could hang. A home folder on a server is no risk: our own files are there,
/// so every command depends on it anyway.
MountTable mounts_that_could_hang(MountTable const& mounts)
{
    auto const home = config_home().value_or("");
    MountTable risky;
    std::ranges::copy_if(
        mounts, std::back_inserter(risky), [&](MountRecord const& mount) { return !lies_in(home, mount); });
    return risky;
}

struct Walk {
    MountTable risky;
    int links_left = 40; // As many as the kernel follows.
    bool is_past_the_disk = false; ///< The place does not exist, so no name added to it can be a link.
};

/// Like `realpath`, but it asks nothing about a mount point or what lies below one. The place grows in place, and
/// links are looked for only as far as something exists, so that the time taken is in proportion to the length of the
/// path, however many names it has.
void walk(std::string& place, std::string_view path, Walk& walk_state)
{
    if (paths.is_absolute(path))
        place = "/";
    for (auto const name : paths.parse(path).names) {
        if (name == "..") {
            place.resize(std::max<size_t>(place.rfind('/'), 1));
            walk_state.is_past_the_disk = false; // The parent may well exist.
            continue;
        }
        auto const parent_size = place.size();
        if (!place.ends_with('/'))
            place += '/';
        place += name;

        // The system resolves nothing longer than PATH_MAX, so there is no link to be found beyond it.
        if (walk_state.is_past_the_disk || place.size() >= PATH_MAX
            || std::ranges::any_of(walk_state.risky, [&](MountRecord const& mount) { return lies_in(place, mount); }))
            continue;
        auto const link = read_link(place);
        walk_state.is_past_the_disk = link.is_missing;
        if (link.destination && walk_state.links_left-- > 0) {
            place.resize(parent_size);
            walk(place, *link.destination, walk_state);
        }
    }
}

std::string resolve(std::string const& target, MountTable const& mounts)
{
    auto place = paths.is_absolute(target) ? "/" : read_link("/proc/self/cwd").destination.value_or("/");
    Walk walk_state { .risky = mounts_that_could_hang(mounts) };
    walk(place, target, walk_state);
    return place;
}

}

Result<MountTable> system_mounts()
{
    return parse_mountinfo(TRY(read_file("/proc/self/mountinfo").or_explain("Failed to read mount table: {}")));
}

MountTable mounts_at(std::span<std::string const> targets)
{
    auto const mounts = system_mounts().value_or(MountTable {});
    MountTable found;
    for (auto const& target : targets) {
        if (mounts.empty() || target.empty())
            continue;
        auto const mount = std::ranges::find(mounts, resolve(target, mounts), &MountRecord::target);
        if (mount != mounts.end())
            found.emplace_back(*mount).target = target;
    }
    return found;
}

std::string mount_place(std::string const& target)
{
    return resolve(target, system_mounts().value_or(MountTable {}));
}

std::string nearest_local_folder(std::string const& target)
{
    auto const mounts = system_mounts().value_or(MountTable {});
    auto const place = resolve(target, mounts);
    std::unordered_set<std::string_view> mount_points;
    for (auto const& mount : mounts)
        mount_points.insert(mount.target);

    // The place has no link in it, so each of its ancestors is the folder that it names, and nothing is below one that
    // is missing.
    std::string nearest = ".";
    for (size_t end = 1; end <= place.size();) {
        auto ancestor = place.substr(0, end);
        if (mount_points.contains(ancestor) || !inspect(ancestor))
            break;
        nearest = std::move(ancestor);
        if (end == place.size())
            break;
        end = std::min(place.find('/', end + 1), place.size());
    }
    return nearest;
}

std::string mount_argument(std::string const& target)
{
    // FUSE follows links on the way to the mount point, but fails when that is one itself.
    auto const names = paths.parse(target).names;
    auto const place = mount_place(target);
    bool const is_link
        = !names.empty() && place != paths.join(mount_place(paths.parent(target).value_or("")), names.back());
    return is_link ? place : paths.as_argument(target);
}

Result<> check_mount_target(std::string const& /*target*/)
{
    return {};
}

Result<> create_mount_target(std::string const& target)
{
    return create_directories(target);
}

UnmountCommand unmount_command(std::string const& target)
{
    // fusermount3 does not follow a link to the mount point, and an absolute path cannot pass for an option.
    auto const place = mount_place(target);
    return {
        .display_line = "fusermount3 -u " + shell_quote(place),
        .launch = Launch { .program = "fusermount3", .arguments = { "-u", place } },
    };
}

bool system_can_unmount_rclone()
{
    return true;
}

}
