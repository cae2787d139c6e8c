#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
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

}
