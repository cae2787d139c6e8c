/*
 * Ties a profile to its section in rclone.conf. The section's name is computed from the profile's
 * kind and id, never stored, so each lookup derives it anew and a change to the naming would cut
 * existing profiles off from their remotes.
 */
#include "profiles/remote_names.hpp"

#include "base/text.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/kinds.hpp"
#include "profiles/rclone_config.hpp"

#include <algorithm>
#include <set>

namespace velto {

namespace {

// Runs of other characters become one hyphen, and none is left at the ends: "My Drive_2!" gives
// "my-drive-2". An id without ASCII letters or digits gives an empty slug.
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

// Kinds that share a prefix get the same name for an id, so each name is reported once, under its
// first row: for the id "a" that is Velto and GoogleDrive. A name that another profile still uses
// is left out, because its remote must stay.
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

Result<RemoteTypes> read_rclone_remote_types(Context const& context, std::string const& path)
{
    // Every dashboard reads this, so only the lines that name a section or a type are taken apart.
    auto const text = TRY(read_rclone_config(context, path));
    RemoteTypes types;
    std::string* type = nullptr;
    for (auto const line : split_lines(text)) {
        if (auto const name = ini_section_name(line)) {
            type = &types[std::string(trim(*name))];
            continue;
        }
        auto const entry = trim(line);
        auto const end = entry.find_first_of("=:");
        // The exact comparison rejects keys that merely begin with "type". Lines before the first
        // section have no place to go and are skipped.
        if (type != nullptr && entry.starts_with("type") && end != std::string_view::npos
            && trim(entry.substr(0, end)) == "type")
            *type = trim(entry.substr(end + 1));
    }
    return types;
}

Result<std::optional<IniSection>> read_remote(Context const& context, MountKind kind, std::string_view id)
{
    auto const path = TRY(rclone_config_path(context));
    return find_ini_section(TRY(read_rclone_config(context, path)), remote_name(kind, id));
}

Result<bool> remote_exists(Context const& context, MountKind kind, std::string_view id)
{
    return TRY(read_remote(context, kind, id)).has_value();
}

}
