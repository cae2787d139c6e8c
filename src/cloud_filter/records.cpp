/*
 * Turns JSON into placeholder items, and a sync root's status into JSON. Each list element goes
 * through `read_item`: `values_of` reduces its object or array form to one table of pointers, then
 * `read_field` converts the entries one at a time and names the key in an error. The pointers
 * refer into the caller's JSON, which must stay alive and unchanged while the table is in use.
 */
#include "cloud_filter/records.hpp"

#include "base/json.hpp"

#include <array>
#include <limits>

namespace velto {

namespace {

// The enumerators index `keys` and `Values`, and they are the positions in the array form too, so
// these orders must change together.
enum Field : uint8_t { RelativePath, FileSize, IsDirectory, ModifiedTimestamp };
constexpr std::array<std::string_view, 4> keys { "relative_path", "file_size", "is_directory",
    "modified_timestamp_ms" };

/// The value given for each key; null for one that is missing.
using Values = std::array<Json const*, keys.size()>;

Result<Values> values_of(Json const& json)
{
    // The empty braces set each pointer to null, so a key that `keep` is not called for stays
    // recognisable as missing.
    Values values {};
    auto const keep = [&](size_t index, Json const& value) -> Result<> {
        values[index] = &value;
        return {};
    };

    if (!json.is_array()) {
        TRY(read_fields(json, "PlaceholderItem", keys, keep));
        return values;
    }
    // An array must have exactly four elements, so an absent timestamp has to stand there as null.
    if (json.size() < keys.size())
        return failure("invalid length {}, expected struct PlaceholderItem with 4 elements", json.size());
    if (json.size() > keys.size())
        return failure("invalid length {}, expected fewer elements in array", json.size());
    for (size_t index = 0; index < keys.size(); ++index)
        values[index] = &json[index];
    return values;
}

Result<int64_t> read_integer(Json const& json)
{
    if (!json.is_number())
        return invalid_type(json, "an integer");
    // A value such as 9223372036854775808, one above the signed maximum, would turn negative in
    // the conversion below. Floats are refused even when whole, such as 1.0.
    bool const is_too_large
        = json.is_number_unsigned() && json.get<uint64_t>() > uint64_t { std::numeric_limits<int64_t>::max() };
    if (json.is_number_float() || is_too_large)
        return failure("invalid value: {}, expected a signed 64-bit integer", compact_json(json));
    return json.get<int64_t>();
}

template<typename Value>
Result<Value> read_field(Values const& values, Field field, Result<Value> (&read)(Json const&))
{
    if (values[field] == nullptr)
        return failure("missing field `{}`", keys[field]);
    return read(*values[field]).or_explain("field `{}`: {}", keys[field]);
}

Result<PlaceholderItem> read_item(Json const& json)
{
    auto const values = TRY(values_of(json));
    PlaceholderItem item;
    item.relative_path = TRY(read_field(values, RelativePath, read_text));
    item.file_size = TRY(read_field(values, FileSize, read_integer));
    item.is_directory = TRY(read_field(values, IsDirectory, read_flag));
    if (values[ModifiedTimestamp] != nullptr && !values[ModifiedTimestamp]->is_null())
        item.modified_timestamp_ms = TRY(read_field(values, ModifiedTimestamp, read_integer));
    return item;
}

}

Result<std::vector<PlaceholderItem>> read_placeholder_items(Json const& json)
{
    return read_list(json, read_item);
}

void to_json(Json& json, CloudSyncRootStatus const& status)
{
    json = {
        { "is_supported", status.is_supported },
        { "is_registered", status.is_registered },
        { "is_connected", status.is_connected },
        { "sync_root_path", value_or_null(status.sync_root_path) },
        { "provider_name", cloud_provider_name },
        { "provider_version", cloud_provider_version },
        { "registered_placeholders_count", 0 },
    };
}

}
