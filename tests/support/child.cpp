// A real child process for the tests of running programs. Its first argument says what to do.

#include "platform/environment.hpp"

#include <iostream>
#include <thread>

#ifdef _WIN32
#include "platform/windows/win32.hpp"

#include <fcntl.h>
#include <io.h>
#endif

namespace {

// `arguments` begins with the program's own name, so the job sits at index 1 and its operands
// start at 2. `at` throws on a missing one, and a job not listed here prints nothing and returns
// 0.
int run(velto::Strings const& arguments)
{
    auto const& job = arguments.at(1);
    if (job == "echo") {
        for (auto const& argument : std::span(arguments).subspan(2))
            std::cout << '<' << argument << '>';
    } else if (job == "variable") {
        std::cout << velto::platform::environment_variable(arguments.at(2)).value_or("(not set)");
    } else if (job == "garbage") {
        // The byte E9 followed by a carriage return is not valid UTF-8.
        std::cout << "  caf\xE9\r\n";
        std::cerr << (std::cin.get() == EOF ? "no input" : "input");
    } else if (job == "flood") {
        for (int line = 0; line < std::stoi(arguments.at(2)); ++line) {
            // 999 letters and a newline make 1000 bytes, so an operand of 200 writes 200,000 bytes
            // to each stream. A parent that drains just one pipe can block the child.
            std::cout << std::string(999, 'o') + '\n';
            std::cerr << std::string(999, 'e') + '\n';
        }
    } else if (job == "sleep") {
        std::this_thread::sleep_for(std::chrono::minutes(1));
    }
    return job == "exit" ? std::stoi(arguments.at(2)) : 0;
}

}

#ifdef _WIN32
int wmain(int count, wchar_t** values)
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    velto::Strings arguments;
    for (auto const* value : std::span(values, count))
        arguments.push_back(velto::platform::to_utf8(value));
    return run(arguments);
}
#else
int main(int count, char** values)
{
    return run({ values, values + count });
}
#endif
