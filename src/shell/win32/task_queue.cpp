#include "shell/win32/task_queue.hpp"

namespace velto::shell {

namespace {

constexpr UINT wake_message = WM_APP;

}

TaskQueue::TaskQueue()
    : m_window(std::bind_front(&TaskQueue::handle_message, this))
{
}

void TaskQueue::post(std::function<void()> task)
{
    std::scoped_lock const lock(m_mutex);
    m_tasks.push_back(std::move(task));
    if (m_tasks.size() == 1)
        wake();
}

bool TaskQueue::handle_message(Message const& message)
{
    if (message.id != wake_message)
        return message.id == WM_CLOSE; // Other programs may send that to every window of a process.
    if (auto const task = take_next())
        task();
    return true;
}

/// One task for each message, with the next message already on its way: the others go on, in order, even if this
/// task runs a message loop.
std::function<void()> TaskQueue::take_next()
{
    std::scoped_lock const lock(m_mutex);
    if (m_tasks.empty())
        return {};
    auto task = std::move(m_tasks.front());
    m_tasks.pop_front();
    if (!m_tasks.empty())
        wake();
    return task;
}

void TaskQueue::wake() const
{
    PostMessageW(m_window.handle(), wake_message, 0, 0);
}

}
