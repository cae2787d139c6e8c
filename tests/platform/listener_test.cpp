#include "platform/listener.hpp"

#include <gmock/gmock.h>

#include <array>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velto::platform {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
void close_socket(Socket socket)
{
    closesocket(socket);
}
/// Wine lists no process for a socket, so that no listener's user can be told there.
bool tells_users_of_listeners()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
}
#else
using Socket = int;
void close_socket(Socket socket)
{
    close(socket);
}
bool tells_users_of_listeners()
{
    return true;
}
#endif

/// A socket of this program that listens on 127.0.0.1, at a port that the system chose.
class Listener {
public:
    Listener()
    {
#ifdef _WIN32
        WSADATA sockets {};
        WSAStartup(MAKEWORD(2, 2), &sockets);
#endif
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        socklen_t size = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_socket, 1) != 0
            || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "No socket could listen on 127.0.0.1.";
        port = ntohs(address.sin_port);
    }
    ~Listener() { close_socket(m_socket); }
    Listener(Listener const&) = delete;
    Listener& operator=(Listener const&) = delete;

    uint16_t port = 0;

private:
    Socket m_socket;
};

}

TEST(ListenerOwner, IsThisUserForOwnSocketAndNobodyOnceItIsClosed)
{
    uint16_t port = 0;
    {
        Listener const listener;
        port = listener.port;
        auto const expected = tells_users_of_listeners() ? ListenerOwner::ThisUser : ListenerOwner::Another;
        EXPECT_EQ(loopback_listener_owner(port).value(), expected);
    }
    EXPECT_EQ(loopback_listener_owner(port).value(), ListenerOwner::Nobody);
}

#ifndef _WIN32
/// A child process that has become another user, nobody, and listens on 127.0.0.1 until it is killed.
class StrangersListener {
public:
    StrangersListener()
    {
        std::array<int, 2> ends {};
        if (pipe(ends.data()) != 0)
            ADD_FAILURE() << "No pipe.";
        m_child = fork();
        if (m_child == 0) {
            close(ends[0]);
            constexpr uid_t nobody = 65534;
            // A socket belongs to whoever made it, so the child is nobody before it makes one.
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(1);
            Listener const listener;
            if (write(ends[1], &listener.port, sizeof listener.port) != sizeof listener.port)
                _exit(1);
            for (;;)
                pause();
        }
        close(ends[1]);
        if (read(ends[0], &port, sizeof port) != sizeof port)
            ADD_FAILURE() << "The child did not listen.";
        close(ends[0]);
    }
    ~StrangersListener()
    {
        kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
    }
    StrangersListener(StrangersListener const&) = delete;
    StrangersListener& operator=(StrangersListener const&) = delete;

    uint16_t port = 0;

private:
    pid_t m_child = -1;
};

TEST(ListenerOwner, IsAnotherForASocketOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can run a listener as another user.";
    StrangersListener const stranger;
    EXPECT_EQ(loopback_listener_owner(stranger.port).value(), ListenerOwner::Another);
}
#endif

}
