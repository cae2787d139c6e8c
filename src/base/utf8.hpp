#pragma once

#include <string>
#include <string_view>

namespace velto {

struct DecodedCharacter {
    char32_t code_point; ///< U+FFFD for an invalid sequence.
    size_t length; ///< In bytes; at least 1.
    bool is_valid;
};

/// Decodes the first character of a text that is not empty.
DecodedCharacter decode_character(std::string_view);

bool is_valid_utf8(std::string_view);

/// Replaces each invalid sequence by U+FFFD.
std::string repair_utf8(std::string_view);

/// An invalid sequence becomes U+FFFD.
std::u16string to_utf16(std::string_view);

}
