#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velto::platform {

/// Windows hands a program one line instead of a list. This is the line that the program splits back into exactly
/// these arguments.
std::string windows_command_line(std::string_view program, std::span<std::string const> arguments);

}
