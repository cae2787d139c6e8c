#pragma once

#include "base/context.hpp"
#include "platform/files.hpp"

#include <chrono>
#include <string_view>
#include <type_traits>

// Waiting for what another program holds: a lock, or a folder that it writes in.
namespace velto {

/// Tries at once, and then steps aside to try again until `limit` has passed or the application quits. It gives
/// nothing when it gave up, and a failure when the attempt failed.
template<typename Attempt>
auto wait_while_held(Context const& context, Attempt const& attempt, std::chrono::milliseconds limit)
    -> std::invoke_result_t<Attempt const&>
{
    if (auto got = attempt(); !got || *got)
        return got;
    return context.queue.step_aside(
        [&] { return platform::retry_while_held(attempt, limit, context.queue.quitting()); });
}

inline Failure held_by_another_program(std::string_view what)
{
    return failure("'{}' is held by another program; try again in a moment.", what);
}

}
