#include "profiles/change_order.hpp"

#include <atomic>
#include <optional>

namespace velto {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view claim_of_profiles = "profiles";

/// When a command of this process last gave up waiting for another program, while it held its place.
std::atomic<Clock::time_point> last_give_up {};

/// From when to when the command that runs on this thread waited in line for the place that it holds.
struct TimeInLine {
    Clock::time_point since;
    Clock::time_point given;
};

thread_local std::optional<TimeInLine> time_in_line;

}

PlaceAmongChanges PlaceAmongChanges::take(Context const& context)
{
    auto const since = Clock::now();
    return { context.queue.claim(std::string(claim_of_profiles)), since };
}

PlaceAmongChanges::PlaceAmongChanges(CommandQueue::Claim claim, Clock::time_point since)
    : m_claim(std::move(claim))
{
    time_in_line = TimeInLine { since, Clock::now() };
}

PlaceAmongChanges::PlaceAmongChanges(PlaceAmongChanges&& other) noexcept
    : m_claim(std::move(other.m_claim))
    , m_is_held(std::exchange(other.m_is_held, false))
{
}

PlaceAmongChanges::~PlaceAmongChanges()
{
    if (m_is_held)
        time_in_line.reset();
}

Result<platform::FileLock> PlaceAmongChanges::lock(Context const& context, std::string const& path) const
{
    auto got = TRY(wait_in_line_while_held(
        context, [&] { return platform::FileLock::try_acquire(path).or_explain("Failed to lock '{}': {}", path); }));
    if (!got)
        return held_by_another_program(path);
    return std::move(*got);
}

std::chrono::milliseconds change_order::wait_limit(Context const& context)
{
    // Such a place has waited already for as long as the one that gave up, or for longer.
    auto const given_up = last_give_up.load();
    bool const gave_up_meanwhile = time_in_line && time_in_line->since <= given_up && given_up <= time_in_line->given;
    return gave_up_meanwhile ? std::chrono::milliseconds(0) : context.limits.lock;
}

void change_order::note_given_up()
{
    if (time_in_line)
        last_give_up = Clock::now();
}

}
