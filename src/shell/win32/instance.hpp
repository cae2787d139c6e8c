#pragma once

#include "platform/windows/win32.hpp"

#include <optional>

namespace velto::shell {

/// The message with which a later start asks the first instance's window to show itself.
UINT show_window_message(std::string_view identifier);

/// Being the application's only instance in the user's session: holding a mutex named after it in the session's
/// namespace, for as long as the process runs.
class InstanceClaim {
public:
    /// Gives nothing when another instance holds the mutex. That one's window, of this class, has then been asked to
    /// show itself.
    static Result<std::optional<InstanceClaim>> claim(std::string_view identifier, wchar_t const* window_class);

    void release() { m_mutex = {}; }

private:
    explicit InstanceClaim(platform::Handle mutex)
        : m_mutex(std::move(mutex))
    {
    }

    platform::Handle m_mutex;
};

}
