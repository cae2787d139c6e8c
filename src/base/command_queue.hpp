#pragma once

#include "base/scope_exit.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>

namespace velto {

/// Runs commands off the caller's thread, one at a time and in order of arrival.
///
/// Only the command that has the turn runs, which is what makes reading, changing and writing a file safe without a
/// lock. A command that must wait long steps aside, and whatever it read before may be stale when it is back.
///
/// The turn is held by one command's thread at most. A new command starts only when the turn comes to it, and keeps it
/// until it ends, steps aside or waits for a claim. Whoever gives it up hands it to the front of the line, where new
/// commands, commands back from stepping aside and rivals that have just been given their claim wait in the order in
/// which they came. When the line is empty the turn is free, and the next to line up takes it at once.
class CommandQueue {
public:
    CommandQueue() = default;
    CommandQueue(CommandQueue const&) = delete;
    CommandQueue& operator=(CommandQueue const&) = delete;

    /// Waits for every command.
    ~CommandQueue();

    /// The command must not throw.
    void submit(std::function<void()> command);

    /// Lets other commands run during `work`, then waits for the turn again.
    template<typename Work>
    auto step_aside(Work&& work)
    {
        bool const had_turn = leave_turn();
        ScopeExit const come_back([&] {
            if (had_turn)
                wait_for_turn();
        });
        return std::forward<Work>(work)();
    }

    /// For work that is usually brief: the commands keep their order unless it drags on.
    template<typename Work>
    auto step_aside_if_slow(Work&& work)
    {
        auto outcome = std::async(std::launch::async, std::forward<Work>(work));
        if (outcome.wait_for(brief_wait) != std::future_status::ready)
            step_aside([&] { outcome.wait(); });
        return outcome.get();
    }

    /// A resource reserved by `claim`, until it goes.
    class [[nodiscard]] Claim {
    public:
        Claim(Claim&& other) noexcept
            : m_queue(std::exchange(other.m_queue, nullptr))
            , m_resource(std::move(other.m_resource))
        {
        }
        Claim& operator=(Claim&&) = delete;
        ~Claim()
        {
            if (m_queue != nullptr)
                m_queue->release(m_resource);
        }

    private:
        friend CommandQueue;
        Claim(CommandQueue& queue, std::string resource)
            : m_queue(&queue)
            , m_resource(std::move(resource))
        {
        }

        CommandQueue* m_queue;
        std::string m_resource;
    };

    /// Reserves a resource for as long as the claim lives, also while stepping aside. Rivals get it in order of
    /// arrival. It is called with the turn.
    Claim claim(std::string const& resource)
    {
        acquire(resource);
        return { *this, resource };
    }

    /// Signalled when the application quits, for waiting commands to give up.
    std::stop_token quitting() const { return m_quitting.get_token(); }

    /// Signals `quitting` and gives the commands this long to end. One that is stuck in the system is left behind.
    void quit(std::chrono::milliseconds grace);

private:
    static constexpr std::chrono::milliseconds brief_wait { 500 };

    /// Starts or wakes a command. It is called with the mutex held.
    using Handover = std::function<void()>;

    void run(std::function<void()> const& command);
    bool leave_turn();
    void wait_for_turn();
    void acquire(std::string const& resource);
    void release(std::string const& resource);

    // These need the mutex to be held.
    void line_up(Handover);
    void pass_turn();
    Handover waker(bool& is_woken);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Handover> m_line;
    std::map<std::string, std::deque<Handover>> m_rivals_by_claim;
    bool m_turn_is_taken = false;
    size_t m_unfinished = 0;
    std::stop_source m_quitting;
    std::list<std::future<void>> m_threads; // Last, so that they are joined while the rest still exists.
};

}
