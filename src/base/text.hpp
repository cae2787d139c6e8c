#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// White space is what Unicode calls White_Space. The views returned here point into the text that was passed.
namespace velto {

using Strings = std::vector<std::string>;

std::string_view trim(std::string_view);
bool is_blank(std::string_view);

std::string_view strip_leading(std::string_view, char);
std::string_view strip_trailing(std::string_view, char);

/// Every piece between separators, empty ones too.
std::vector<std::string_view> split(std::string_view, char separator);

/// The text before and after the first separator.
std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view, char separator);

/// Lines end with LF or CR LF, and the last one needs no ending.
std::vector<std::string_view> split_lines(std::string_view);

/// The runs of characters between white space.
std::vector<std::string_view> split_words(std::string_view);

std::string replace_all(std::string_view, std::string_view needle, std::string_view replacement);
std::string ascii_lower_case(std::string_view);

template<typename Texts>
std::string join(Texts const& texts, std::string_view separator)
{
    std::string joined;
    std::string_view before;
    for (auto const& text : texts)
        joined.append(std::exchange(before, separator)).append(text);
    return joined;
}

}
