#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace velto {

/// What `std::latch` does, on a mutex and a condition. The standard one waits on an atomic, which the Windows
/// build's library implements with a pool of conditions that can miss a wake-up, and a test then waits for good.
class Latch {
public:
    explicit Latch(std::ptrdiff_t count)
        : m_count(count)
    {
    }

    void count_down()
    {
        std::lock_guard const hold(m_mutex);
        if (m_count > 0 && --m_count == 0)
            m_reached.notify_all();
    }

    void wait()
    {
        std::unique_lock hold(m_mutex);
        m_reached.wait(hold, [&] { return m_count == 0; });
    }

    void arrive_and_wait()
    {
        count_down();
        wait();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_reached;
    std::ptrdiff_t m_count;
};

}
