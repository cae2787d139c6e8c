#include "platform/mounts.hpp"

#include "base/shell_quote.hpp"
#include "platform/environment.hpp"
#include "platform/mountinfo.hpp"
#include "platform/read_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>

namespace velto::platform {

namespace {

using MountTable = std::vector<MountRecord>;

std::optional<std::string> read_link(std::string const& path)
{
    std::array<char, PATH_MAX> destination; // NOLINT(*-member-init): only what `readlink` fills is used.
    auto const length = readlink(path.c_str(), destination.data(), destination.size());
    if (length <= 0)
        return std::nullopt;
    return std::string(destination.data(), length);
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

/// Like `realpath`, but it asks nothing about a mount point or what lies below one. The place grows in place, so
/// that the time taken is in proportion to the length of the path, however many names it has.
void walk(std::string& place, std::string_view path, MountTable const& risky, int& links_left)
{
    if (paths.is_absolute(path))
        place = "/";
    for (auto const name : paths.parse(path).names) {
        if (name == "..") {
            place.resize(std::max<size_t>(place.rfind('/'), 1));
            continue;
        }
        auto const parent_size = place.size();
        if (!place.ends_with('/'))
            place += '/';
        place += name;

        // The system resolves nothing longer than PATH_MAX, so there is no link to be found beyond it.
        if (place.size() >= PATH_MAX
            || std::ranges::any_of(risky, [&](MountRecord const& mount) { return lies_in(place, mount); }))
            continue;
        if (auto const link = read_link(place); link && links_left-- > 0) {
            place.resize(parent_size);
            walk(place, *link, risky, links_left);
        }
    }
}

std::string resolve(std::string const& target, MountTable const& mounts)
{
    auto place = paths.is_absolute(target) ? "/" : read_link("/proc/self/cwd").value_or("/");
    int links_left = 40; // As many as the kernel follows.
    walk(place, target, mounts_that_could_hang(mounts), links_left);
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
