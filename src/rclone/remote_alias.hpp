#pragma once

#include "base/result.hpp"
#include "base/text.hpp"
#include "rclone/action_report.hpp"

#include <type_traits>

namespace velto {

/// rclone speaks of a profile's storage by the name of its remote, which the user never chose and sees nowhere else.
/// The user knows it by the profile's name.
struct RemoteAlias {
    Strings remotes; ///< As rclone names them.
    std::string name;

    /// Where rclone names one of the remotes, as "remote:path" or "remote{hash}:path", the name stands instead.
    std::string apply(std::string_view) const;

    /// A failure's sentence, or a report's error output.
    template<typename Value>
    Result<Value> apply(Result<Value> result) const
    {
        if (!result)
            return Failure(apply(result.error()));
        if constexpr (std::is_same_v<Value, Completed>)
            result->report.outcome.standard_error = apply(result->report.outcome.standard_error);
        return result;
    }
};

}
