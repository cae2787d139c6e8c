#include "profiles/remote_names.hpp"

#include "base/text.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/kinds.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace velto {

namespace {

std::string remote_slug(std::string_view id)
{
    auto letters = ascii_lower_case(id);
    for (auto& letter : letters) {
        if ((letter < 'a' || letter > 'z') && (letter < '0' || letter > '9'))
            letter = ' ';
    }
    return join(split_words(letters), "-");
}

}

std::string remote_name(MountKind kind, std::string_view id)
{
    auto const row = supported_kind(kind);
    if (!row)
        return {};
    auto const slug = remote_slug(id);
    return fmt::format("{}{}", row->remote_prefix, slug.empty() ? row->fallback_slug : slug);
}

std::vector<MountKind> kinds_of_deleted_remotes(std::string_view id, Profiles const& others)
{
    std::set<std::string> seen;
    std::vector<MountKind> kinds;
    for (auto const& row : supported_kinds()) {
        auto const name = remote_name(row.kind, id);
        bool const is_used = std::ranges::any_of(
            others, [&](MountProfile const& other) { return remote_name(other.kind, other.id) == name; });
        if (seen.insert(name).second && !is_used)
            kinds.push_back(row.kind);
    }
    return kinds;
}

Result<std::string> read_rclone_config(Context const& context, std::string const& path)
{
    // rclone saves the file by moving the old one aside to "<name>.old" and its new one into place, so for a moment
    // there is none. A reader that looks then waits for the new one, rather than see no remotes at all. An rclone that
    // was killed in that moment leaves only the old one, which holds the remotes as they were: that is read then, and
    // the wait is not made again until there is a file. A change written from it keeps them.
    using namespace std::chrono_literals;
    static std::atomic<bool> is_save_abandoned = false;
    auto const old_path = path + ".old";
    auto const deadline = std::chrono::steady_clock::now() + context.limits.config_save;
    for (;;) {
        auto text = read_config_file(path);
        if (!text)
            text = read_config_file(path); // It may have been put in place between the reading and the look for it.
        bool const is_being_saved = (!text || text->empty()) && platform::is_missing(path)
            && platform::exists_as(platform::FileKind::Regular, old_path);
        if (!is_being_saved) {
            is_save_abandoned = false;
            return text;
        }
        if (is_save_abandoned || std::chrono::steady_clock::now() >= deadline) {
            is_save_abandoned = true;
            return read_config_file(old_path);
        }
        std::this_thread::sleep_for(2ms);
    }
}

Result<std::set<std::string>> read_rclone_remote_names(Context const& context, std::string const& path)
{
    auto const text = TRY(read_rclone_config(context, path));
    std::set<std::string> names;
    for (auto const line : split_lines(text)) {
        if (auto const name = ini_section_name(line))
            names.emplace(*name);
    }
    return names;
}

Result<std::optional<IniSection>> read_remote(Context const& context, MountKind kind, std::string_view id)
{
    auto const path = TRY(rclone_config_path(context));
    auto const name = remote_name(kind, id);
    for (auto& section : parse_ini(TRY(read_rclone_config(context, path)))) {
        if (section.name == name)
            return std::move(section);
    }
    return std::nullopt;
}

Result<bool> remote_exists(Context const& context, MountKind kind, std::string_view id)
{
    return TRY(read_remote(context, kind, id)).has_value();
}

}
