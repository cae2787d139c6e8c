#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

struct IniSection {
    std::string name;
    std::map<std::string, std::string, std::less<>> values;

    /// Empty for a key that the section does not have.
    std::string value(std::string_view key) const;
};

/// The text between the brackets of a line such as "[name]", not trimmed.
std::optional<std::string_view> ini_section_name(std::string_view line);

/// The sections in file order, also those of the same name. Of a repeated key the last value counts.
std::vector<IniSection> parse_ini(std::string_view);

/// The section of this name as rclone reads it: all sections whose name between the brackets is this one, trimmed,
/// taken for one, where the later value of a key counts.
std::optional<IniSection> find_ini_section(std::string_view text, std::string_view name);

using IniValues = std::vector<std::pair<std::string_view, std::string>>;

/// The text with these values set in the section of this name: in place where it has the key already, at the
/// section's end where it has not, and in a new section at the end of the text where there is no such section. Every
/// other line stays as it was, line breaks and comments included. A value is quoted where rclone's reader would
/// otherwise take it apart, and it must hold no line break.
std::string with_ini_values(std::string_view text, std::string_view section, IniValues const&);

/// Whether rclone reads the value back as it is once it has saved the file itself. Its writer puts a value that holds
/// a "`" in "\"", or in three "\"" where it holds a "\"" too, and writes every other one as it is; its reader keeps
/// a "\"" but takes a value of six or more characters that begins with three "\"" to end with the last three. So a
/// "`" without a "\"" comes back in quotes, and such a value cut short, or as a line that fails the whole file.
bool survives_rclone_save(std::string_view value);

/// The text without the sections of this name, and without the blank lines before them where nothing else follows.
std::string without_ini_section(std::string_view text, std::string_view section);

/// The text with the sections of this name as `source` has them, in place of its own: where its first was, or in a
/// new section at the end. A section here is its header and its lines up to the last that is neither blank nor a
/// comment, since rclone takes the comments that follow for those of the next section. Every other line of the text
/// stays as it was, byte for byte. Where the source has no such section, the text then has none either.
std::string with_ini_section_from(std::string_view text, std::string_view section, std::string_view source);

}
