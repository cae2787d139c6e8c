#include "profiles/remote_names.hpp"

#include "base/text.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/kinds.hpp"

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

Result<std::set<std::string>> read_rclone_remote_names(std::string const& path)
{
    auto const text = TRY(read_config_file(path));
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
    for (auto& section : parse_ini(TRY(read_config_file(path)))) {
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
