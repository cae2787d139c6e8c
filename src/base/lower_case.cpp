/*
 * Lower-cases UTF-8 text one character at a time, by binary search in sorted tables. A character
 * without a mapping is copied as its original bytes. Whether a cased letter came before is carried
 * along, for the capital sigma alone.
 */
#include "base/lower_case.hpp"

#include "base/utf8.hpp"

#include <algorithm>
#include <span>

namespace velto {

namespace {

struct Mapping {
    char32_t upper;
    std::string_view lower;
};

struct Range {
    char32_t first;
    char32_t last;
};

#include "base/case_tables.inc"

bool is_in(std::span<Range const> ranges, char32_t code_point)
{
    // The first range that does not end before the code point is the only candidate. With 10-20
    // and 30-40, 25 finds 30-40, which starts too late.
    auto const range = std::ranges::lower_bound(ranges, code_point, {}, &Range::last);
    return range != ranges.end() && range->first <= code_point;
}

bool goes_on_with_cased_letter(std::string_view text)
{
    while (!text.empty()) {
        auto const character = decode_character(text);
        if (!is_in(case_ignorable_ranges, character.code_point))
            return is_in(cased_ranges, character.code_point);
        text.remove_prefix(character.length);
    }
    return false;
}

}

std::string lower_case(std::string_view text)
{
    std::string lower;
    bool follows_cased_letter = false;
    while (!text.empty()) {
        auto const character = decode_character(text);
        auto const code_point = character.code_point;
        auto const original = text.substr(0, character.length);
        text.remove_prefix(character.length);

        auto const* mapping = std::ranges::lower_bound(lower_case_mappings, code_point, {}, &Mapping::upper);
        // A sigma that ends a word becomes "ς": "ΟΔΟΣ" gives "οδος". Case-ignorable characters on
        // either side are looked past.
        if (code_point == U'Σ' && follows_cased_letter && !goes_on_with_cased_letter(text))
            lower += "ς";
        else if (mapping != std::end(lower_case_mappings) && mapping->upper == code_point)
            lower += mapping->lower;
        else
            lower += original;

        if (!is_in(case_ignorable_ranges, code_point))
            follows_cased_letter = is_in(cased_ranges, code_point);
    }
    return lower;
}

}
