#pragma once

#include "shell/win32/native_window.hpp"

#include <deque>
#include <mutex>

namespace velto::shell {

/// Brings tasks to the thread that started it. It is woken through a window, because the loops that Windows runs for
/// an open menu or a window being dragged drop the messages that are addressed to a thread.
class TaskQueue {
public:
    TaskQueue();

    Result<> start() { return m_window.create(L"VeltoTasks"); }

    /// For any thread.
    void post(std::function<void()> task);

private:
    bool handle_message(Message const&);
    std::function<void()> take_next();
    void wake() const;

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    NativeWindow m_window;
};

}
