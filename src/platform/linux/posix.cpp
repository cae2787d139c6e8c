/*
 * Turns the system's conventions of errno, negative descriptors and NUL-terminated text into
 * results and handles.
 */
#include "platform/linux/posix.hpp"

#include <unistd.h>

#include <system_error>

namespace velto::platform {

Result<char const*> to_system_text(std::string const& text)
{
    if (text.contains('\0'))
        return failure("the text holds a NUL character");
    // Points into the caller's string, which must outlive it unchanged.
    return text.c_str();
}

Failure system_failure(int error)
{
    return Failure(std::generic_category().message(error));
}

Result<Handle> own(int descriptor)
{
    if (descriptor < 0)
        return system_failure();
    return Handle(descriptor);
}

void Handle::close(Native descriptor)
{
    ::close(descriptor);
}

}
