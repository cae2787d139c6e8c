#pragma once

#include "base/text.hpp"

#include <span>

// How command lines are shown to the user. They are never run in this form.
namespace velto {

inline std::string shell_quote(std::string_view value)
{
    return "'" + replace_all(value, "'", R"('"'"')") + "'";
}

inline std::string join_shell_command(std::string_view program, std::span<std::string const> arguments)
{
    std::string line(program);
    for (auto const& argument : arguments)
        line.append(" ").append(shell_quote(argument));
    return line;
}

}
