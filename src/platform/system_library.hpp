#pragma once

namespace velto::platform {

using AnyFunction = void (*)();

/// A function of a library that only some versions of Windows have; null where it is missing, and on other systems.
/// The library is taken from the system folder and nowhere else, and stays loaded.
AnyFunction find_windows_function(char const* library, char const* name);

}
