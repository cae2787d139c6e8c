// A Windows program that does what a test tells it, under whatever name it is copied to. See puppets.ts.
//
// It connects to the loopback port VELTO_PUPPET_PORT, sends one line of JSON that says how it was started, and then
// obeys one order per line: ["out",TEXT], ["error",TEXT], ["listen","PORT"], ["link","X:DEVICE"], ["unlink","X:"] or
// ["exit","CODE"].

#include "base/json.hpp"
#include "platform/environment.hpp"
#include "platform/windows/win32.hpp"

#include <winsock2.h>

#include <cstdio>

using namespace velto;
using namespace velto::platform;

namespace {

constexpr int lost_the_test = 99;

Json how_started(std::span<wchar_t*> words)
{
    Strings texts;
    for (auto const* const word : words)
        texts.push_back(to_utf8(word));

    Strings variables;
    for (auto* const* variable = _wenviron; *variable != nullptr; ++variable)
        variables.push_back(to_utf8(*variable));
    return { { "words", texts }, { "variables", variables } };
}

std::string receive_line(SOCKET test)
{
    std::string line;
    for (char character = 0; recv(test, &character, 1, 0) == 1; line += character) {
        if (character == '\n')
            return line;
    }
    std::_Exit(lost_the_test);
}

void obey(std::string_view order, std::string const& text)
{
    if (order == "exit")
        std::_Exit(std::stoi(text));

    // As rclone's remote control does: the port is held until the program ends, and nothing is ever answered.
    if (order == "listen") {
        sockaddr_in address { .sin_family = AF_INET };
        address.sin_port = htons(static_cast<u_short>(std::stoi(text)));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto const server = socket(AF_INET, SOCK_STREAM, 0);
        if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(server, 1) != 0)
            std::_Exit(lost_the_test);
        return;
    }

    if (order == "out" || order == "error") {
        DWORD written = 0;
        WriteFile(GetStdHandle(order == "out" ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), text.data(),
            static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }

    // This is how WinFsp gives a volume its drive letter.
    auto const drive = to_wide(text.substr(0, 2));
    if (order == "link")
        DefineDosDeviceW(DDD_RAW_TARGET_PATH, drive.c_str(), to_wide(text.substr(2)).c_str());
    else
        DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
}

}

int wmain(int count, wchar_t** words)
{
    WSADATA sockets {};
    WSAStartup(MAKEWORD(2, 2), &sockets);
    sockaddr_in address { .sin_family = AF_INET };
    address.sin_port = htons(static_cast<u_short>(std::stoi(environment_variable("VELTO_PUPPET_PORT").value_or("0"))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto const test = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(test, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return lost_the_test;

    auto const greeting = compact_json(how_started({ words, static_cast<size_t>(count) })) + '\n';
    send(test, greeting.data(), static_cast<int>(greeting.size()), 0);
    for (;;) {
        auto const order = parse_json(receive_line(test)).value_or(Json());
        obey(order.at(0).get<std::string>(), order.at(1).get<std::string>());
    }
}
