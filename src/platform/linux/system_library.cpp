/*
 * Answers null for each lookup, as Linux has no Windows libraries.
 */
#include "platform/system_library.hpp"

namespace velto::platform {

AnyFunction find_windows_function(char const* /*library*/, char const* /*name*/)
{
    return nullptr;
}

}
