#include "platform/mounts.hpp"

#include "base/shell_quote.hpp"
#include "platform/environment.hpp"
#include "platform/mountinfo.hpp"
#include "platform/read_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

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

/// A home folder on a server is no risk: our own files are there, so every command depends on it anyway.
bool could_hang(std::string_view place, MountTable const& mounts)
{
    return std::ranges::any_of(mounts,
        [&](MountRecord const& mount) { return lies_in(place, mount) && !lies_in(config_home().value_or(""), mount); });
}

/// Like `realpath`, but it asks nothing about a mount point or what lies below one.
std::string walk(std::string place, std::string_view path, MountTable const& mounts, int& links_left)
{
    if (paths.is_absolute(path))
        place = "/";
    for (auto const name : paths.parse(path).names) {
        if (name == "..") {
            place = paths.parent(place).value_or("/");
            continue;
        }
        auto const next = paths.join(place, name);
        auto const link = could_hang(next, mounts) ? std::nullopt : read_link(next);
        place = link && links_left-- > 0 ? walk(place, *link, mounts, links_left) : next;
    }
    return place;
}

std::string resolve(std::string const& target, MountTable const& mounts)
{
    auto const start = paths.is_absolute(target) ? "/" : read_link("/proc/self/cwd").value_or("/");
    int links_left = 40; // As many as the kernel follows.
    return walk(start, target, mounts, links_left);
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
