#pragma once

#include "base/context.hpp"
#include "platform/files.hpp"

#include <chrono>
#include <string>

namespace velto {

/// A command's place in the order in which the commands of this process change the profiles, which is that of their
/// arrival.
///
/// A command that changes them takes its place once, at its start, before anything that it may have to wait for, and
/// hands the place to its first lock on the profiles, which so comes after the changes of every command that came
/// before it. One that only needs those changes to be done, before it reads, takes its place and lets it go. Its
/// later locks take places of their own, behind the commands that came after it.
class [[nodiscard]] PlaceAmongChanges {
public:
    /// Waits, without the turn, until the commands that took their places before are done with them.
    static PlaceAmongChanges take(Context const&);

    PlaceAmongChanges(PlaceAmongChanges&&) noexcept = default;
    PlaceAmongChanges& operator=(PlaceAmongChanges&&) = delete;
    ~PlaceAmongChanges() = default;

    /// Takes the lock on the file, which another program may hold: stepping aside, it tries again for `limits.lock`
    /// at most. When one command gives up, those that took their places before it did and are still waiting give up at
    /// once, if the lock is still held, rather than each wait a bound of its own.
    Result<platform::FileLock> lock(Context const&, std::string const& path) const;

private:
    using Clock = std::chrono::steady_clock;

    PlaceAmongChanges(CommandQueue::Claim claim, Clock::time_point since)
        : m_claim(std::move(claim))
        , m_since(since)
    {
    }

    CommandQueue::Claim m_claim;
    Clock::time_point m_since; ///< When the command began to wait in line.
};

/// Lets the commands of this process that came first, and are changing the profiles, finish that first. A command that
/// changes the profiles, but reads them before it takes the lock, calls it first. Commands that only read do not wait,
/// so that the dashboard is shown while a change waits for rclone.
inline void wait_for_earlier_changes(Context const& context)
{
    std::ignore = PlaceAmongChanges::take(context);
}

}
