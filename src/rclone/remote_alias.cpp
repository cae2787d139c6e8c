#include "rclone/remote_alias.hpp"

#include <algorithm>

namespace velto {

namespace {

/// The characters of which rclone makes remote names.
bool is_in_name(char letter)
{
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')
        || std::string_view("_-.+@").contains(letter);
}

/// How much of the text after a remote's name rclone writes before the colon: nothing, or "{hash}" when options
/// override the remote's own. Nothing at all when this is no mention of the remote.
std::optional<size_t> before_colon(std::string_view rest)
{
    size_t length = 0;
    if (rest.starts_with('{')) {
        length = rest.find('}');
        if (length == std::string_view::npos)
            return std::nullopt;
        ++length;
    }
    return rest.substr(length).starts_with(':') ? std::optional(length) : std::nullopt;
}

}

std::string RemoteAlias::apply(std::string_view text) const
{
    auto longest_first = remotes;
    std::ranges::sort(longest_first, std::ranges::greater {}, &std::string::size);
    std::erase_if(longest_first, [](std::string const& remote) { return remote.empty(); });

    std::string shown;
    for (size_t at = 0; at < text.size();) {
        // The length of a mention here: the remote's name, and what stands between it and its colon.
        std::optional<size_t> mention;
        if (at == 0 || !is_in_name(text[at - 1])) {
            for (auto const& remote : longest_first) {
                if (!text.substr(at).starts_with(remote))
                    continue;
                if (auto const rest = before_colon(text.substr(at + remote.size()))) {
                    mention = remote.size() + *rest;
                    break;
                }
            }
        }
        if (mention) {
            shown += name;
            at += *mention;
        } else {
            shown += text[at++];
        }
    }
    return shown;
}

}
