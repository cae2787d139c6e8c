/*
 * Checks and orders versions. A Version keeps nothing but its text, so both parsing and comparing
 * cut it up again through parts_of. The comparison leans on what parse has checked: three numbers
 * without leading zeros, and identifiers that are not empty.
 */
#include "updater/version.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace velto {

namespace {

using Identifiers = std::vector<std::string_view>;

struct Parts {
    // These are views into the text that was cut up, so they must not outlive it.
    Identifiers numbers;
    Identifiers prerelease;
    Identifiers build;
};

/// Takes what follows the mark off the text.
Identifiers take_suffix(std::string_view& text, char mark)
{
    auto const halves = split_once(text, mark);
    if (!halves)
        return {};
    text = halves->first;
    return split(halves->second, '.');
}

Parts parts_of(std::string_view text)
{
    // The build goes first, because it may contain a "-" itself: "1.0.0+a-b" has the build "a-b"
    // and no prerelease.
    auto build = take_suffix(text, '+');
    auto prerelease = take_suffix(text, '-');
    return { split(text, '.'), std::move(prerelease), std::move(build) };
}

bool consists_of(std::string_view text, std::string_view characters)
{
    return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

bool is_digits(std::string_view text)
{
    return consists_of(text, "0123456789");
}

bool is_number(std::string_view text)
{
    return is_digits(text) && (text == "0" || !text.starts_with('0'));
}

bool is_identifier(std::string_view text)
{
    return consists_of(ascii_lower_case(text), "0123456789abcdefghijklmnopqrstuvwxyz-");
}

bool is_prerelease_identifier(std::string_view text)
{
    // Leading zeros are refused only where all is digits: "07" fails and "07a" passes. A build may
    // be "07", since builds are never ordered.
    return is_digits(text) ? is_number(text) : is_identifier(text);
}

std::weak_ordering compare_identifier(std::string_view one, std::string_view other)
{
    // A number ranks below a word, so "1.0.0-1" comes before "1.0.0-a".
    if (is_digits(one) != is_digits(other))
        return is_digits(one) ? std::weak_ordering::less : std::weak_ordering::greater;
    // Numbers are compared as text, so none is too large. They have no leading zeros, so the longer is the greater.
    if (is_digits(one) && one.size() != other.size())
        return one.size() <=> other.size();
    return one <=> other;
}

std::weak_ordering compare(Identifiers const& one, Identifiers const& other)
{
    // Where one list is the beginning of the other, the shorter is less: "alpha" comes before
    // "alpha.1".
    return std::lexicographical_compare_three_way(
        one.begin(), one.end(), other.begin(), other.end(), compare_identifier);
}

}

Result<Version> Version::parse(std::string_view text)
{
    auto const [numbers, prerelease, build] = parts_of(text);
    if (numbers.size() != 3 || !std::ranges::all_of(numbers, is_number)
        || !std::ranges::all_of(prerelease, is_prerelease_identifier) || !std::ranges::all_of(build, is_identifier))
        return failure("not a semantic version");
    return Version(text);
}

std::weak_ordering Version::operator<=>(Version const& other) const
{
    auto const ours = parts_of(m_text);
    auto const theirs = parts_of(other.m_text);
    if (auto const order = compare(ours.numbers, theirs.numbers); std::is_neq(order))
        return order;
    // A release ranks above its prereleases. The list comparison below would say the opposite,
    // since an empty list is the least.
    if (ours.prerelease.empty() != theirs.prerelease.empty())
        return ours.prerelease.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
    return compare(ours.prerelease, theirs.prerelease);
}

}
