#include "platform/system_library.hpp"

#include "platform/windows/win32.hpp"

namespace velto::platform {

AnyFunction find_windows_function(char const* library, char const* name)
{
    auto* const module = LoadLibraryExW(to_wide(library).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module != nullptr ? reinterpret_cast<AnyFunction>(GetProcAddress(module, name)) : nullptr;
}

}
