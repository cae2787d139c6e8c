#pragma once

#include "base/result.hpp"
#include "platform/handle.hpp"

#include <cerrno>
#include <string>

namespace velto::platform {

/// For text that the system reads up to its first NUL: one inside it would silently name something else.
Result<char const*> to_system_text(std::string const&);

/// The system's own text for an error.
Failure system_failure(int error = errno);

/// Takes over a descriptor that a function just returned, or reports why there is none.
Result<Handle> own(int descriptor);

/// Repeats a system call that a signal interrupted.
template<typename Call>
auto uninterrupted(Call const& call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

}
