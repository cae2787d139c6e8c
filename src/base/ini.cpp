#include "base/ini.hpp"

#include "base/text.hpp"

#include <algorithm>

#include <fmt/core.h>

namespace velto {

namespace {

/// rclone's reader takes a value that begins with "`" or with three "\"" to end with the last of the same, and fails
/// on the whole file when there is none. In "`", every value reads back whole.
std::string quoted_value(std::string_view value)
{
    if (value.starts_with('`') || value.starts_with(R"(""")"))
        return fmt::format("`{}`", value);
    return std::string(value);
}

/// rclone trims the name between the brackets, and takes every section of a name for one.
bool names_section(std::string_view name, std::string_view section)
{
    return trim(name) == section;
}

/// The lines of the sections of this name, by index, with their headers.
std::vector<size_t> section_lines(Strings const& lines, std::string_view section)
{
    std::vector<size_t> indexes;
    bool is_inside = false;
    for (size_t index = 0; index < lines.size(); ++index) {
        if (auto const name = ini_section_name(lines[index]))
            is_inside = names_section(*name, section);
        if (is_inside)
            indexes.push_back(index);
    }
    return indexes;
}

bool is_comment(std::string_view line)
{
    line = trim(line);
    return line.starts_with('#') || line.starts_with(';');
}

/// The lines of one section, from its header to its last line that is neither blank nor a comment: rclone takes the
/// comments that follow for those of the next section.
struct SectionSpan {
    size_t begin;
    size_t end;
};

std::vector<SectionSpan> section_spans(Strings const& lines, std::string_view section)
{
    std::vector<SectionSpan> spans;
    std::optional<SectionSpan> open;
    for (size_t index = 0; index < lines.size(); ++index) {
        if (auto const name = ini_section_name(lines[index])) {
            if (open)
                spans.push_back(*open);
            open.reset();
            if (names_section(*name, section))
                open = SectionSpan { index, index + 1 };
        } else if (open && !is_blank(lines[index]) && !is_comment(lines[index])) {
            open->end = index + 1;
        }
    }
    if (open)
        spans.push_back(*open);
    return spans;
}

/// The last piece is what follows the last line break: empty when the text ends with one.
Strings lines_of(std::string_view text)
{
    Strings lines;
    for (auto const line : split(text, '\n'))
        lines.emplace_back(line);
    return lines;
}

/// The key of a line such as "key = value" or "key: value"; nothing for a comment or any other line.
std::optional<std::string_view> key_of(std::string_view line)
{
    line = trim(line);
    auto const end = line.find_first_of("=:");
    if (line.starts_with('#') || line.starts_with(';') || end == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(0, end));
}

}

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

bool survives_rclone_save(std::string_view value)
{
    if (value.contains('`'))
        return value.contains('"');
    return value.size() < 6 || !value.starts_with(R"(""")");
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

std::optional<IniSection> find_ini_section(std::string_view text, std::string_view name)
{
    std::optional<IniSection> found;
    for (auto& section : parse_ini(text)) {
        if (!names_section(section.name, name))
            continue;
        if (!found)
            found = IniSection { .name = std::string(name) };
        // The later value of a key counts, as in one section.
        for (auto& [key, value] : section.values)
            found->values[key] = std::move(value);
    }
    return found;
}

std::string with_ini_values(std::string_view text, std::string_view section, IniValues const& values)
{
    // A file that rclone wrote on Windows has its line breaks.
    std::string_view const line_end = text.contains("\r\n") ? "\r" : "";
    auto const value_line = [&](auto const& entry) {
        auto const& [key, value] = entry;
        return fmt::format("{} = {}{}", key, quoted_value(value), line_end);
    };

    auto lines = lines_of(text);
    std::vector<bool> is_set(values.size(), false);
    std::optional<size_t> section_end;
    for (auto const index : section_lines(lines, section)) {
        if (!is_blank(lines[index]))
            section_end = index + 1;
        auto const key = key_of(lines[index]);
        auto const value = key ? std::ranges::find(values, *key, &IniValues::value_type::first) : values.end();
        if (value != values.end()) {
            lines[index] = value_line(*value);
            is_set[static_cast<size_t>(value - values.begin())] = true;
        }
    }

    Strings added;
    if (!section_end) {
        if (lines.back().empty())
            lines.pop_back();
        if (!lines.empty() && !is_blank(lines.back()))
            lines.emplace_back(line_end);
        added.push_back(fmt::format("[{}]{}", section, line_end));
    }
    for (size_t index = 0; index < values.size(); ++index) {
        if (!is_set[index])
            added.push_back(value_line(values[index]));
    }
    if (!section_end)
        added.emplace_back();

    auto const at = section_end ? lines.begin() + static_cast<ptrdiff_t>(*section_end) : lines.end();
    lines.insert(at, added.begin(), added.end());
    return join(lines, "\n");
}

std::string without_ini_section(std::string_view text, std::string_view section)
{
    Strings kept;
    bool is_inside = false;
    for (auto const line : split(text, '\n')) {
        if (auto const name = ini_section_name(line))
            is_inside = names_section(*name, section);
        if (is_inside)
            continue;
        kept.emplace_back(line);
    }
    if (is_inside) {
        // The last piece is what followed the last line break, which the section's lines took with them.
        while (!kept.empty() && is_blank(kept.back()))
            kept.pop_back();
        if (!kept.empty())
            kept.emplace_back();
    }
    return join(kept, "\n");
}

std::string with_ini_section_from(std::string_view text, std::string_view section, std::string_view source)
{
    auto const source_lines = lines_of(source);
    Strings taken;
    for (auto const [begin, end] : section_spans(source_lines, section))
        taken.insert(taken.end(), source_lines.begin() + static_cast<ptrdiff_t>(begin),
            source_lines.begin() + static_cast<ptrdiff_t>(end));

    auto const lines = lines_of(text);
    auto const spans = section_spans(lines, section);
    if (spans.empty()) {
        if (taken.empty())
            return std::string(text);
        // As `with_ini_values` adds a section.
        auto kept = lines;
        if (kept.back().empty())
            kept.pop_back();
        if (!kept.empty() && !is_blank(kept.back()))
            kept.emplace_back(text.contains("\r\n") ? "\r" : "");
        kept.insert(kept.end(), taken.begin(), taken.end());
        kept.emplace_back();
        return join(kept, "\n");
    }

    Strings spliced;
    size_t next = 0;
    for (auto const& [begin, end] : spans) {
        spliced.insert(
            spliced.end(), lines.begin() + static_cast<ptrdiff_t>(next), lines.begin() + static_cast<ptrdiff_t>(begin));
        next = end;
        if (begin == spans.front().begin && !taken.empty()) {
            spliced.insert(spliced.end(), taken.begin(), taken.end());
        } else {
            // A section that goes takes the blank lines that parted it from the next.
            while (next + 1 < lines.size() && is_blank(lines[next]))
                ++next;
        }
    }
    spliced.insert(spliced.end(), lines.begin() + static_cast<ptrdiff_t>(next), lines.end());
    return join(spliced, "\n");
}

}
