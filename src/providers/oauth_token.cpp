/*
 * Finds the OAuth token in what rclone printed and returns it as compact JSON with sorted keys.
 * Single lines are tried first, then the text between the outermost braces, and
 * parse_oauth_token_json judges every candidate.
 */
#include "providers/oauth_token.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "rclone/action_report.hpp"

#include <map>
#include <ranges>

namespace velto {

namespace {

/// Of a repeated key, the last value stays.
void sort_keys(Json& json)
{
    if (json.is_object()) {
        std::map<std::string, Json> sorted;
        for (auto& [key, value] : json.get_ref<Json::object_t&>())
            sorted[key] = std::move(value);
        json = Json::object_t(sorted.begin(), sorted.end());
    }
    // Runs after the keys are sorted, and goes through arrays as well, so objects at any depth are
    // sorted.
    if (json.is_structured()) {
        for (auto& value : json)
            sort_keys(value);
    }
}

}

std::optional<std::string> parse_oauth_token_json(std::string_view text)
{
    // Text that does not parse becomes null, which contains no key, so ordinary log lines are
    // passed over without an error.
    auto token = parse_json(trim(text)).value_or(Json());
    if (!token.contains("access_token") && !token.contains("refresh_token"))
        return std::nullopt;
    sort_keys(token);
    return compact_json(token);
}

Result<std::string> extract_google_drive_token(std::string_view standard_output, std::string_view standard_error)
{
    // The last matching line wins, and standard error counts only if standard output has none.
    for (auto const stream : { standard_output, standard_error }) {
        auto const lines = split_lines(stream);
        for (auto const line : lines | std::views::reverse) {
            if (auto token = parse_oauth_token_json(line))
                return *token;
        }
    }

    // A token that is spread over several lines.
    auto const output = join_output(standard_output, standard_error);
    auto const first = output.find('{');
    auto const last = output.rfind('}');
    // With a '{' but no '}', last is npos, the largest value, so first < last would hold by
    // itself.
    if (first < last && last != std::string::npos) {
        if (auto token = parse_oauth_token_json(output.substr(first, last - first + 1)))
            return *token;
    }
    return failure("rclone authorize completed but Velto could not extract a token JSON payload from the output.");
}

}
