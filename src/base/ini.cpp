#include "base/ini.hpp"

#include "base/text.hpp"

namespace velto {

std::string IniSection::value(std::string_view key) const
{
    auto const found = values.find(key);
    return found == values.end() ? "" : found->second;
}

std::optional<std::string_view> ini_section_name(std::string_view line)
{
    line = trim(line);
    if (line.size() < 3 || !line.starts_with('[') || !line.ends_with(']'))
        return std::nullopt;
    return line.substr(1, line.size() - 2);
}

std::vector<IniSection> parse_ini(std::string_view text)
{
    std::vector<IniSection> sections;
    for (auto const line : split_lines(text)) {
        if (auto const name = ini_section_name(line))
            sections.push_back({ .name = std::string(*name) });
        else if (auto const entry = split_once(line, '='); entry && !sections.empty())
            sections.back().values[std::string(trim(entry->first))] = trim(entry->second);
    }
    return sections;
}

}
