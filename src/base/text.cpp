#include "base/text.hpp"

#include "base/utf8.hpp"

#include <algorithm>

namespace velto {

namespace {

bool is_white_space(char32_t code)
{
    return (code >= 0x09 && code <= 0x0D) || code == 0x20 || code == 0x85 || code == 0xA0 || code == 0x1680
        || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F
        || code == 0x3000;
}

/// Removes the next word from the text, with the white space before it. The word is empty when none is left.
std::string_view take_word(std::string_view& text)
{
    size_t length = 0;
    while (length < text.size()) {
        auto const character = decode_character(text.substr(length));
        if (!is_white_space(character.code_point))
            length += character.length;
        else if (length == 0)
            text.remove_prefix(character.length);
        else
            break;
    }
    auto const word = text.substr(0, length);
    text.remove_prefix(length);
    return word;
}

}

std::string_view trim(std::string_view text)
{
    auto const first = take_word(text);
    auto last = first;
    for (auto word = first; !word.empty(); word = take_word(text))
        last = word;
    return { first.begin(), last.end() };
}

bool is_blank(std::string_view text)
{
    return take_word(text).empty();
}

std::string_view strip_leading(std::string_view text, char unwanted)
{
    return text.substr(std::min(text.find_first_not_of(unwanted), text.size()));
}

std::string_view strip_trailing(std::string_view text, char unwanted)
{
    return text.substr(0, text.find_last_not_of(unwanted) + 1);
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    while (auto const halves = split_once(text, separator)) {
        pieces.push_back(halves->first);
        text = halves->second;
    }
    pieces.push_back(text);
    return pieces;
}

std::optional<std::pair<std::string_view, std::string_view>> split_once(std::string_view text, char separator)
{
    auto const position = text.find(separator);
    if (position == std::string_view::npos)
        return std::nullopt;
    return std::pair { text.substr(0, position), text.substr(position + 1) };
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    auto lines = split(text, '\n');
    for (size_t index = 0; index + 1 < lines.size(); ++index) {
        if (lines[index].ends_with('\r'))
            lines[index].remove_suffix(1);
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<std::string_view> split_words(std::string_view text)
{
    std::vector<std::string_view> words;
    for (auto word = take_word(text); !word.empty(); word = take_word(text))
        words.push_back(word);
    return words;
}

std::string replace_all(std::string_view text, std::string_view needle, std::string_view replacement)
{
    std::string replaced;
    while (!needle.empty() && text.contains(needle)) {
        auto const position = text.find(needle);
        replaced.append(text.substr(0, position)).append(replacement);
        text.remove_prefix(position + needle.size());
    }
    return replaced.append(text);
}

std::string ascii_lower_case(std::string_view text)
{
    std::string lower(text);
    for (auto& letter : lower) {
        if (letter >= 'A' && letter <= 'Z')
            letter = static_cast<char>(letter - 'A' + 'a');
    }
    return lower;
}

}
