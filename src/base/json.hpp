#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velto {

/// Parses untrusted text. Nesting is bounded, a repeated key is kept so that `read_fields` can refuse it, and no error
/// quotes the text, which may hold secrets.
Result<Json> parse_json(std::string_view);

std::string compact_json(Json const&);
std::string pretty_json(Json const&);

/// The member of an object; null when it has none of that name or is no object.
Json const& member(Json const&, std::string_view key);

Failure invalid_type(Json const& found, std::string_view expected);
Result<std::string> read_text(Json const&);
Result<bool> read_flag(Json const&);

/// Hands `read` each member whose key is one of `keys`, with the index of that key. Other members are skipped.
Result<> read_fields(Json const&, std::string_view record_name, std::span<std::string_view const> keys,
    std::function<Result<>(size_t index, Json const& value)> const& read);

template<typename Element>
Result<std::vector<Element>> read_list(Json const& json, Result<Element> (&read)(Json const&))
{
    if (!json.is_array())
        return invalid_type(json, "a sequence");
    std::vector<Element> list;
    list.reserve(json.size());
    for (auto const& element : json)
        list.push_back(TRY(read(element)));
    return list;
}

template<typename Value>
Json value_or_null(std::optional<Value> const& value)
{
    return value ? Json(*value) : Json();
}

}
