#include "platform/windows_command_line.hpp"

namespace velto::platform {

namespace {

std::string quote(std::string_view argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\r\"") == std::string_view::npos)
        return std::string(argument);

    // Backslashes escape only when a quotation mark follows them, and are doubled only there.
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char const character : argument) {
        if (character == '"')
            quoted.append(backslashes + 1, '\\');
        backslashes = character == '\\' ? backslashes + 1 : 0;
        quoted += character;
    }
    return quoted.append(backslashes, '\\') + '"';
}

}

std::string windows_command_line(std::string_view program, std::span<std::string const> arguments)
{
    auto line = '"' + std::string(program) + '"';
    for (auto const& argument : arguments)
        line.append(" ").append(quote(argument));
    return line;
}

}
