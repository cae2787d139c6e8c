/*
 * Parses JSON text through the library's SAX interface and gives checked access to the result. The
 * parser reports values, keys and brackets to a builder, which gathers them on flat stacks and
 * folds the innermost values into one container at each closing bracket; a false return stops the
 * parse. The readers then check a value's type before they use it, and convert nothing.
 */
#include "base/json.hpp"

#include <algorithm>

namespace velto {

namespace {

/// Copying and printing a value recurse, so its depth has to be one that the stack can bear.
constexpr size_t deepest_nesting = 128;

class Builder final : public nlohmann::json_sax<Json> {
public:
    // Without an error, the parse has folded everything into one value at the front. Empty input
    // is a parse error, so `front` has something to return.
    Result<Json> finish() &&
    {
        if (!m_error.empty())
            return Failure(m_error);
        return std::move(m_values.front());
    }

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, string_t const& /*text*/) override { return add(value); }
    bool string(string_t& value) override { return add(value); }
    bool binary(binary_t& /*value*/) override { return false; }
    bool start_array(size_t /*size*/) override { return open(); }
    bool start_object(size_t /*size*/) override { return open(); }

    bool key(string_t& key) override
    {
        m_keys.push_back(key);
        return true;
    }

    bool end_array() override
    {
        auto const values = innermost_values();
        return close(Json::array_t(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end())));
    }

    bool end_object() override
    {
        // Each member has left one value, so the last keys, as many as there are values, are this
        // object's. In {"a":1,"b":{"c":2}} the inner brace finds the keys a, b, c and the one
        // value 2: it takes c and leaves a and b to the outer object.
        auto const values = innermost_values();
        auto const keys = std::span(m_keys).last(values.size());
        Json::object_t members;
        members.reserve(values.size());
        // `emplace_back` is the underlying vector's and compares no keys; `emplace` would drop the
        // second of two equal ones.
        for (size_t index = 0; index < values.size(); ++index)
            members.emplace_back(std::move(keys[index]), std::move(values[index]));
        m_keys.resize(m_keys.size() - keys.size());
        return close(std::move(members));
    }

    bool parse_error(size_t /*position*/, std::string const& /*token*/, Json::exception const& error) override
    {
        // The library's message begins with an identifier in brackets and may quote the input
        // after "; last read". Where it does not, `find` gives npos and the rest stays whole.
        std::string_view description = error.what();
        description.remove_prefix(description.find("] ") + 2);
        m_error = description.substr(0, description.find("; last read"));
        return false;
    }

private:
    bool add(Json value)
    {
        m_values.push_back(std::move(value));
        return true;
    }

    bool open()
    {
        // Counted after the push: the 128th nested container still opens, the 129th ends the
        // parse.
        m_starts.push_back(m_values.size());
        if (m_starts.size() > deepest_nesting)
            m_error = "recursion limit exceeded";
        return m_error.empty();
    }

    bool close(Json container)
    {
        // The container was built from these values before the call, so only what they were moved
        // out of is dropped.
        m_values.resize(m_starts.back());
        m_starts.pop_back();
        return add(std::move(container));
    }

    std::span<Json> innermost_values() { return std::span(m_values).subspan(m_starts.back()); }

    // The keys and values of all containers that are still open, and where each container's values start.
    std::vector<std::string> m_keys;
    std::vector<Json> m_values;
    std::vector<size_t> m_starts;
    std::string m_error;
};

}

Result<Json> parse_json(std::string_view text)
{
    // The library would take a NUL for the end of the text and drop whatever follows it.
    if (text.contains('\0'))
        return failure("unexpected NUL byte");

    Builder builder;
    Json::sax_parse(text, &builder);
    return std::move(builder).finish();
}

// Paths and the output of other programs need not be UTF-8, so writing repairs what it cannot represent.
std::string compact_json(Json const& json)
{
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string pretty_json(Json const& json)
{
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

Json const& member(Json const& json, std::string_view key)
{
    // Static because callers get a reference to it. A member that is found is a reference into
    // `json` and lasts no longer.
    static Json const null;
    auto const found = json.find(key);
    return found == json.end() ? null : *found;
}

Failure invalid_type(Json const& found, std::string_view expected)
{
    return failure("invalid type: {}, expected {}", found.type_name(), expected);
}

Result<std::string> read_text(Json const& json)
{
    if (!json.is_string())
        return invalid_type(json, "a string");
    return json.get<std::string>();
}

Result<bool> read_flag(Json const& json)
{
    if (!json.is_boolean())
        return invalid_type(json, "a boolean");
    return json.get<bool>();
}

Result<> read_fields(Json const& json, std::string_view record_name, std::span<std::string_view const> keys,
    std::function<Result<>(size_t index, Json const& value)> const& read)
{
    if (!json.is_object())
        return invalid_type(json, fmt::format("struct {}", record_name));

    std::vector<bool> seen(keys.size());
    for (auto const& [key, value] : json.get_ref<Json::object_t const&>()) {
        // An unknown key gives `keys.size()`. For a key that the object lacks, `read` is not
        // called and nothing fails, so the caller has to notice.
        auto const index = static_cast<size_t>(std::ranges::find(keys, key) - keys.begin());
        if (index == keys.size())
            continue;
        if (seen[index])
            return failure("duplicate field `{}`", key);
        seen[index] = true;
        TRY(read(index, value));
    }
    return {};
}

}
