#include "profiles/change_order.hpp"

#include "profiles/held_by_another.hpp"

#include <atomic>

namespace velto {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view claim_of_profiles = "profiles";

/// When a command of this process last gave up waiting for another program's lock on the profiles.
std::atomic<Clock::time_point> last_give_up {};

}

PlaceAmongChanges PlaceAmongChanges::take(Context const& context)
{
    auto const since = Clock::now();
    return { context.queue.claim(std::string(claim_of_profiles)), since };
}

Result<platform::FileLock> PlaceAmongChanges::lock(Context const& context, std::string const& path) const
{
    // The place has waited already for as long as the one that gave up, or for longer.
    auto const limit = last_give_up.load() >= m_since ? std::chrono::milliseconds(0) : context.limits.lock;
    auto got = TRY(wait_while_held(
        context, [&] { return platform::FileLock::try_acquire(path).or_explain("Failed to lock '{}': {}", path); },
        limit));
    if (!got) {
        last_give_up = Clock::now();
        return held_by_another_program(path);
    }
    return std::move(*got);
}

}
