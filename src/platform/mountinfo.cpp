/*
 * Picks the FUSE and network mounts out of the kernel's mount table. Each line is split at blanks
 * before its fields are unescaped, so a blank inside a folder name cannot shift the fields.
 */
#include "platform/mountinfo.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace velto::platform {

namespace {

bool is_fuse_or_network(std::string_view type)
{
    // Names match whole, so "fusectl" is not taken; only the "fuse." prefix is open, for types
    // such as "fuse.rclone".
    constexpr auto types = std::to_array<std::string_view>(
        { "fuse", "fuseblk", "nfs", "nfs4", "cifs", "smb3", "smbfs", "davfs", "ceph", "afs", "9p" });
    return type.starts_with("fuse.") || std::ranges::count(types, type) != 0;
}

/// The kernel writes blanks, line breaks and backslashes as a backslash and three octal digits.
std::string unescape(std::string_view field)
{
    std::string text;
    while (!field.empty()) {
        // "\040" is octal for 32, a blank. A backslash with fewer than three characters after it
        // is copied as it stands.
        auto const digits = field.substr(1, 3);
        unsigned char byte = 0;
        bool const is_escape = field.front() == '\\' && digits.size() == 3
            && std::from_chars(digits.begin(), digits.end(), byte, 8).ptr == digits.end();
        text += is_escape ? static_cast<char>(byte) : field.front();
        field.remove_prefix(is_escape ? 4 : 1);
    }
    return text;
}

}

std::vector<MountRecord> parse_mountinfo(std::string_view mountinfo)
{
    constexpr size_t mount_point_field = 4;

    std::vector<MountRecord> records;
    for (auto const line : split(mountinfo, '\n')) {
        // A varying number of fields comes before the "-"; the type and the source follow it.
        auto const fields = split(line, ' ');
        auto const dash = static_cast<size_t>(std::ranges::find(fields, "-") - fields.begin());
        // Without a "-", dash equals fields.size() and the line is skipped. The bounds must be
        // tested before fields[dash + 1] is read.
        if (dash <= mount_point_field || dash + 2 >= fields.size() || !is_fuse_or_network(fields[dash + 1]))
            continue;
        records.push_back({
            .source = unescape(fields[dash + 2]),
            .target = unescape(fields[mount_point_field]),
            .fs_type = unescape(fields[dash + 1]),
            .raw = std::string(line),
        });
    }
    return records;
}

}
