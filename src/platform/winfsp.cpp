#include "platform/winfsp.hpp"

#include "base/path_syntax.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velto::platform {

namespace {

constexpr auto paths = PathSyntax::windows();

/// Windows gives up on a path after as many links.
constexpr int most_links = 63;

/// Disks are \Device\HarddiskVolumeN and the like; WinFsp names its volumes by a GUID.
bool is_winfsp_device(std::string_view link)
{
    return link.starts_with(R"(\Device\Volume{)");
}

/// A network drive is \Device\<redirector>\;Z:<session>\server\share.
bool is_remote(std::string_view link)
{
    return link.starts_with(R"(\??\UNC\)") || (link.starts_with(R"(\Device\)") && link.contains(R"(\;)"));
}

/// The path, for a link that leads to one on a drive: an ordinary junction, or a drive made by `subst`.
std::optional<std::string> path_in(std::string_view link)
{
    constexpr std::string_view drives = R"(\??\)";
    if (!link.starts_with(drives) || !paths.is_absolute(link.substr(drives.size())))
        return std::nullopt;
    return std::string(link.substr(drives.size()));
}

std::optional<std::string> follow(std::string_view path, ReadLink const& read_link, int links_left)
{
    auto const parts = paths.parse(path);
    if (parts.prefix.size() != 2 || links_left == 0)
        return std::nullopt;

    std::string place(parts.prefix);
    for (std::span rest(parts.names); !rest.empty(); rest = rest.subspan(1)) {
        auto const link = read_link(place);
        if (is_winfsp_device(link) || is_remote(link))
            return std::nullopt;
        if (auto const elsewhere = path_in(link))
            return follow(paths.join(*elsewhere, join(rest, "\\")), read_link, links_left - 1);
        place.append("\\").append(rest.front());
    }

    auto const link = read_link(place);
    if (!is_winfsp_device(link))
        return std::nullopt;
    return std::string(strip_trailing(link, '\\'));
}

/// Counted from the end of the path: how many places are not local, the first of them included. What a link leads to
/// stands for the link and the names after it.
size_t count_places_not_local(
    std::string_view path, ReadLink const& read_link, IsRemoteDrive const& is_remote_drive, int links_left)
{
    auto const parts = paths.parse(path);
    auto const place_count = parts.names.size() + 1;
    if (parts.prefix.size() != 2 || links_left == 0)
        return place_count;

    std::string place(parts.prefix);
    for (size_t index = 0;; ++index) {
        auto const link = read_link(place);
        auto const from_here = place_count - index;
        if (is_winfsp_device(link) || is_remote(link))
            return from_here;
        if (auto const elsewhere = path_in(link)) {
            auto const rest = std::span(parts.names).subspan(index);
            auto const beyond = paths.join(*elsewhere, join(rest, "\\"));
            return std::min(from_here, count_places_not_local(beyond, read_link, is_remote_drive, links_left - 1));
        }
        if (index == 0 && is_remote_drive(place))
            return from_here;
        if (index == parts.names.size())
            return 0;
        place.append("\\").append(parts.names[index]);
    }
}

}

size_t count_local_places(std::string_view full_path, ReadLink const& read_link, IsRemoteDrive const& is_remote_drive)
{
    auto const place_count = paths.parse(full_path).names.size() + 1;
    return place_count - count_places_not_local(full_path, read_link, is_remote_drive, most_links);
}

std::optional<std::string> winfsp_volume_at(std::string_view full_path, ReadLink const& read_link)
{
    return follow(full_path, read_link, most_links);
}

std::u16string link_target_in(std::string_view reparse_data)
{
    constexpr uint32_t junction_tag = 0xA0000003;
    constexpr uint32_t symbolic_link_tag = 0xA000000C;
    struct {
        uint32_t tag;
        uint16_t data_length;
        uint16_t reserved;
        uint16_t target_offset;
        uint16_t target_length;
        uint16_t label_offset;
        uint16_t label_length;
    } header {};

    if (reparse_data.size() < sizeof header)
        return {};
    std::memcpy(&header, reparse_data.data(), sizeof header);
    if (header.tag != junction_tag && header.tag != symbolic_link_tag)
        return {};

    // A symbolic link has a word of flags before its names.
    size_t const start
        = sizeof header + (header.tag == symbolic_link_tag ? sizeof(uint32_t) : 0) + header.target_offset;
    if (start + header.target_length > reparse_data.size())
        return {};
    std::u16string target(header.target_length / sizeof(char16_t), u'\0');
    std::memcpy(target.data(), reparse_data.substr(start).data(), target.size() * sizeof(char16_t));
    return target;
}

}
