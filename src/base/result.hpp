#pragma once

#include <fmt/core.h>

#include <expected>
#include <string>
#include <tuple> // For std::ignore, which is how a Result is dropped on purpose.
#include <utility>

namespace velto {

using Failure = std::unexpected<std::string>;

template<typename... Arguments>
Failure failure(fmt::format_string<Arguments...> sentence, Arguments&&... arguments)
{
    return Failure(fmt::format(sentence, std::forward<Arguments>(arguments)...));
}

/// A value, or the English sentence that says why there is none. The page recognises sentences by their wording.
template<typename Value = void>
struct [[nodiscard]] Result : std::expected<Value, std::string> {
    using std::expected<Value, std::string>::expected;

    /// Wraps a failure in a fuller sentence, whose last `{}` takes the original one.
    template<typename... Arguments>
    Result or_explain(fmt::format_string<Arguments const&..., std::string&> sentence, Arguments const&... arguments) &&
    {
        if (this->has_value())
            return std::move(*this);
        return failure(sentence, arguments..., this->error());
    }
};

}

/// Yields the value of a Result, or returns its failure from the enclosing function.
#define TRY(...)                                                                                                       \
    ({                                                                                                                 \
        auto&& tried_result = (__VA_ARGS__);                                                                           \
        if (!tried_result.has_value())                                                                                 \
            return ::velto::Failure(tried_result.error());                                                             \
        *std::forward<decltype(tried_result)>(tried_result);                                                           \
    })
