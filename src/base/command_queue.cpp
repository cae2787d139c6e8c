#include "base/command_queue.hpp"

#include <utility>

namespace velto {

namespace {

/// Set by the handover that gives this thread the turn, and cleared only by this thread as it gives the turn up.
thread_local bool this_thread_has_turn = false;

bool has_ended(std::future<void> const& thread)
{
    return thread.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}

CommandQueue::~CommandQueue()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_unfinished == 0; });
}

void CommandQueue::submit(std::function<void()> command)
{
    std::scoped_lock const lock(m_mutex);
    ++m_unfinished;
    line_up([this, command = std::move(command)]() mutable {
        m_threads.remove_if(has_ended);
        m_threads.push_back(std::async(std::launch::async, &CommandQueue::run, this, std::move(command)));
    });
}

void CommandQueue::quit(std::chrono::milliseconds grace)
{
    m_quitting.request_stop();
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, grace, [this] { return m_unfinished == 0; });
}

void CommandQueue::run(std::function<void()> const& command)
{
    this_thread_has_turn = true;
    command();
    this_thread_has_turn = false;

    std::scoped_lock const lock(m_mutex);
    pass_turn();
    --m_unfinished;
    m_changed.notify_all();
}

bool CommandQueue::leave_turn()
{
    if (!std::exchange(this_thread_has_turn, false))
        return false;
    std::scoped_lock const lock(m_mutex);
    pass_turn();
    return true;
}

void CommandQueue::wait_for_turn()
{
    std::unique_lock lock(m_mutex);
    line_up(waker(this_thread_has_turn));
    m_changed.wait(lock, [] { return this_thread_has_turn; });
}

// A claimed resource is waited for without the turn. Its holder may be stepping aside, and it needs the turn back to
// finish and release the claim: a rival that kept the turn while it waited would stop them both, and every command
// behind them. The release gives the claim to the first rival, which then lines up for the turn like any other.
void CommandQueue::acquire(std::string const& resource)
{
    std::unique_lock lock(m_mutex);
    auto const [claim, is_free] = m_rivals_by_claim.try_emplace(resource);
    if (is_free)
        return;

    this_thread_has_turn = false;
    claim->second.push_back(waker(this_thread_has_turn));
    pass_turn();
    m_changed.wait(lock, [] { return this_thread_has_turn; });
}

void CommandQueue::release(std::string const& resource)
{
    std::scoped_lock const lock(m_mutex);
    auto& rivals = m_rivals_by_claim.at(resource);
    if (rivals.empty()) {
        m_rivals_by_claim.erase(resource);
        return;
    }
    line_up(std::move(rivals.front()));
    rivals.pop_front();
}

void CommandQueue::line_up(Handover handover)
{
    m_line.push_back(std::move(handover));
    if (!m_turn_is_taken)
        pass_turn();
}

// Called by the holder of the turn as it gives the turn up, or by whoever lines up while the turn is free.
void CommandQueue::pass_turn()
{
    m_turn_is_taken = !m_line.empty();
    if (m_turn_is_taken) {
        m_line.front()();
        m_line.pop_front();
    }
}

CommandQueue::Handover CommandQueue::waker(bool& is_woken)
{
    return [this, &is_woken] {
        is_woken = true;
        m_changed.notify_all();
    };
}

}
