#pragma once

#include "base/context.hpp"
#include "platform/files.hpp"
#include "profiles/held_by_another.hpp"

#include <chrono>
#include <string>
#include <type_traits>

// The order in which the commands of this process change the profiles: see "Other processes" in
// docs/architecture.md.
namespace velto {

/// A command's place in the order in which the commands of this process change the profiles. It is taken once, at the
/// command's start, and kept until its change is written; its first lock on the profiles takes it over.
class [[nodiscard]] PlaceAmongChanges {
public:
    /// Waits, without the turn, until the commands that took their places before are done with them.
    static PlaceAmongChanges take(Context const&);

    PlaceAmongChanges(PlaceAmongChanges&& other) noexcept;
    PlaceAmongChanges& operator=(PlaceAmongChanges&&) = delete;
    ~PlaceAmongChanges();

    /// Takes the lock on the file, which another program may hold, as `wait_in_line_while_held` waits.
    Result<platform::FileLock> lock(Context const&, std::string const& path) const;

private:
    using Clock = std::chrono::steady_clock;

    PlaceAmongChanges(CommandQueue::Claim claim, Clock::time_point since);

    CommandQueue::Claim m_claim;
    bool m_is_held = true; ///< Not moved away.
};

namespace change_order {

/// How long the command that holds a place on this thread may wait for another program: at once, if a command gave up
/// such a wait while this one waited in line for its place; else `limits.lock`.
std::chrono::milliseconds wait_limit(Context const&);

/// The command that holds the place on this thread gave up waiting for another program.
void note_given_up();

}

/// Waits while another program holds what `attempt` takes: a lock, or a folder that it writes in. A command that holds
/// a place among changes gives up together with those that held theirs before it, rather than wait a bound of its own.
template<typename Attempt>
auto wait_in_line_while_held(Context const& context, Attempt const& attempt) -> std::invoke_result_t<Attempt const&>
{
    auto got = wait_while_held(context, attempt, change_order::wait_limit(context));
    if (got && !*got)
        change_order::note_given_up();
    return got;
}

}
