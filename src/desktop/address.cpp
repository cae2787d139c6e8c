/*
 * Takes addresses apart by plain text search: `origin_of` finds the part before the path, which
 * `has_origin` compares as a whole and `path_of` cuts off.
 */
#include "desktop/address.hpp"

#include <charconv>
#include <cstdint>

namespace velto {

namespace {

std::string_view origin_of(std::string_view address)
{
    auto const scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    return address.substr(0, address.find_first_of("/?#", scheme_end + 3));
}

std::string decode_escapes(std::string_view text)
{
    std::string decoded;
    while (!text.empty()) {
        uint8_t byte = 0;
        // Both digits must be consumed: "%41" becomes "A", while "%4g" stays as it is.
        bool const is_escape = text.starts_with('%') && text.size() >= 3
            && std::from_chars(text.begin() + 1, text.begin() + 3, byte, 16).ptr == text.begin() + 3;
        decoded += is_escape ? static_cast<char>(byte) : text.front();
        text.remove_prefix(is_escape ? 3 : 1);
    }
    return decoded;
}

}

bool has_origin(std::string_view address, std::string_view origin)
{
    return origin_of(address) == origin;
}

bool is_web_address(std::string_view address)
{
    return address.starts_with("https://") || address.starts_with("http://");
}

std::string path_of(std::string_view address)
{
    address.remove_prefix(origin_of(address).size());
    // Cutting before decoding keeps an escaped "%3F" as a question mark within the path.
    return decode_escapes(address.substr(0, address.find_first_of("?#")));
}

}
