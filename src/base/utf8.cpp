#include "base/utf8.hpp"

namespace velto {

DecodedCharacter decode_character(std::string_view text)
{
    auto const invalid = [](size_t length) { return DecodedCharacter { U'\uFFFD', length, false }; };

    auto const lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80)
        return { lead, 1, true };
    if (lead < 0xC2 || lead > 0xF4)
        return invalid(1);

    size_t const length = 2U + (lead >= 0xE0 ? 1 : 0) + (lead >= 0xF0 ? 1 : 0);
    char32_t code_point = lead & (0x7FU >> length);
    for (size_t index = 1; index < length; ++index) {
        if (index == text.size())
            return invalid(index);
        auto const byte = static_cast<unsigned char>(text[index]);
        bool const is_overlong = (lead == 0xE0 && byte < 0xA0) || (lead == 0xF0 && byte < 0x90);
        bool const is_no_character = (lead == 0xED && byte > 0x9F) || (lead == 0xF4 && byte > 0x8F);
        if ((byte & 0xC0) != 0x80 || (index == 1 && (is_overlong || is_no_character)))
            return invalid(index);
        code_point = code_point << 6 | (byte & 0x3FU);
    }
    return { code_point, length, true };
}

bool is_valid_utf8(std::string_view text)
{
    while (!text.empty()) {
        auto const character = decode_character(text);
        if (!character.is_valid)
            return false;
        text.remove_prefix(character.length);
    }
    return true;
}

std::string repair_utf8(std::string_view text)
{
    std::string repaired;
    repaired.reserve(text.size());
    while (!text.empty()) {
        auto const character = decode_character(text);
        repaired += character.is_valid ? text.substr(0, character.length) : "\uFFFD";
        text.remove_prefix(character.length);
    }
    return repaired;
}

std::u16string to_utf16(std::string_view text)
{
    std::u16string units;
    while (!text.empty()) {
        auto const character = decode_character(text);
        if (character.code_point < 0x10000) {
            units += static_cast<char16_t>(character.code_point);
        } else {
            units += static_cast<char16_t>(0xD800 + ((character.code_point - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + (character.code_point & 0x3FF));
        }
        text.remove_prefix(character.length);
    }
    return units;
}

}
