#pragma once

#include "base/result.hpp"
#include "platform/handle.hpp"

#include <windows.h>

#include <string>
#include <string_view>

// The edge between our UTF-8 and the wide functions of Windows.
namespace velto::platform {

std::wstring to_wide(std::string_view);
std::string to_utf8(std::wstring_view);

/// For text that Windows reads up to its first NUL: one inside it would silently name something else.
Result<std::wstring> to_system_text(std::string_view);

/// The system's own text for an error.
Failure system_failure(DWORD error = GetLastError());

/// Takes over a handle that a function just returned, or reports why there is none.
Result<Handle> own(HANDLE);

}
