/*
 * Checks who is reported to own a loopback listener or the far end of a loopback connection, and
 * that a login is posted to a server of this user but not to a stranger's. Listeners in this
 * process stand for this user, and a forked child that gave up root stands for another one. Checks
 * that root would blur run through as_ordinary_user; they may be in a forked child, so they return
 * their complaints as text, which travels back through a pipe. On Windows only the first test is
 * built.
 */
#include "platform/listener.hpp"

#include "platform/https.hpp"
#ifndef _WIN32
#include "platform/linux/loopback_peer.hpp"
#endif

#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <string>
#include <thread>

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
        // Winsock refuses socket calls until it has been started in the process.
        WSADATA sockets {};
        WSAStartup(MAKEWORD(2, 2), &sockets);
#endif
        // The port stays 0 here, which makes bind pick a free one. getsockname then overwrites the
        // same structure with the address in use, and the port is read from that.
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

    // Blocks until a client connects, and the caller has to close the socket it gets.
    Socket accept_one() const { return accept(m_socket, nullptr, nullptr); }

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
        // Where the listener's user cannot be told, the cautious answer is due: Another, not
        // ThisUser.
        auto const expected = tells_users_of_listeners() ? ListenerOwner::ThisUser : ListenerOwner::Another;
        EXPECT_EQ(loopback_listener_owner(port).value(), expected);
    }
    EXPECT_EQ(loopback_listener_owner(port).value(), ListenerOwner::Nobody);
}

#ifndef _WIN32
/// Reads what comes until the other side closes the connection.
std::string read_to_end(Socket connection)
{
    std::string received;
    std::array<char, 4096> buffer {};
    // A count of 0 is the end of the stream and a negative one a failure; both end the loop, so a
    // broken connection gives what had come so far.
    for (ssize_t count = 0; (count = read(connection, buffer.data(), buffer.size())) > 0;)
        received.append(buffer.data(), static_cast<size_t>(count));
    return received;
}

/// A child process that has become another user, nobody, and listens on 127.0.0.1 until it is killed. It takes one
/// connection, and then tells through `received` what came on it.
class StrangersListener {
public:
    // The parent comes back from here only after the child has sent its port or ended. The child
    // sends it after listen, so a test can connect at once without retrying.
    StrangersListener()
    {
        std::array<int, 2> ends {};
        std::array<int, 2> heard {};
        if (pipe(ends.data()) != 0 || pipe(heard.data()) != 0)
            ADD_FAILURE() << "No pipe.";
        m_child = fork();
        if (m_child == 0) {
            close(ends[0]);
            close(heard[0]);
            // The groups go first and the user last, since a process that is no longer root may
            // not change its groups.
            constexpr uid_t nobody = 65534;
            // A socket belongs to whoever made it, so the child is nobody before it makes one.
            if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                _exit(1);
            Listener const listener;
            if (write(ends[1], &listener.port, sizeof listener.port) != sizeof listener.port)
                _exit(1);
            auto const received = read_to_end(listener.accept_one());
            if (write(heard[1], received.data(), received.size()) < 0)
                _exit(1);
            // Closing the last writing end lets received() come to its end. The child then pauses
            // instead of returning, which keeps its listener open and keeps it from running the
            // remaining tests as a second copy of this program.
            close(heard[1]);
            for (;;)
                pause();
        }
        // The parent must drop its own copies of the writing ends. Otherwise a child that died
        // early would leave the read of the port, and later received(), waiting forever.
        close(ends[1]);
        close(heard[1]);
        m_heard = heard[0];
        if (read(ends[0], &port, sizeof port) != sizeof port)
            ADD_FAILURE() << "The child did not listen.";
        close(ends[0]);
    }

    /// What came on the connection that the child took, once it was closed.
    std::string received() const { return read_to_end(m_heard); }
    // The child pauses without end, so it has to be killed, and waitpid then reaps it so that no
    // zombie stays behind.
    ~StrangersListener()
    {
        kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
        close(m_heard);
    }
    StrangersListener(StrangersListener const&) = delete;
    StrangersListener& operator=(StrangersListener const&) = delete;

    uint16_t port = 0;

private:
    pid_t m_child = -1;
    int m_heard = -1;
};

TEST(ListenerOwner, IsAnotherForASocketOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can run a listener as another user.";
    StrangersListener const stranger;
    EXPECT_EQ(loopback_listener_owner(stranger.port).value(), ListenerOwner::Another);
}

constexpr TransferLimits answer_limits { .size = 1 << 16, .time = std::chrono::seconds(10) };

TEST(PostToLoopback, SendsTheLoginToOurOwnServerAndGivesItsAnswer)
{
    Listener const listener;
    // The server thread fills this and the test reads it after join, so it needs no lock.
    std::string request;
    std::thread server([&] {
        auto const connection = listener.accept_one();
        std::array<char, 4096> buffer {};
        // TCP may deliver the headers and the body in separate pieces, so the server reads on
        // until the body has shown up.
        while (!request.contains("{\"a\":1}")) {
            auto const count = read(connection, buffer.data(), buffer.size());
            if (count <= 0)
                break;
            request.append(buffer.data(), static_cast<size_t>(count));
        }
        // The body is 8 bytes long, 7 of JSON and a trailing space. The space has to come back
        // too, which shows that the body is handed over as it is, and the status 404 counts as an
        // answer rather than as an error.
        std::string_view const answer
            = "HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\nConnection: close\r\n\r\n{\"b\":2} ";
        std::ignore = write(connection, answer.data(), answer.size());
        close(connection);
    });
    auto const url = fmt::format("http://127.0.0.1:{}/vfs/stats", listener.port);
    auto const answer = post_to_loopback(url, "velto", "secret", R"({"a":1})", answer_limits);
    server.join();

    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body, R"({"b":2} )");
    // The server answers the first request it reads and sends no challenge, so the login has to be
    // in that request already.
    EXPECT_THAT(request, testing::HasSubstr("Authorization: Basic dmVsdG86c2VjcmV0\r\n"));
}

/// Runs `check` as an ordinary user: in a child that has become nobody, where this is root, since the kernel prints
/// user 0 for what it cannot tell the user of. Gives what the check said was wrong, or nothing.
std::string as_ordinary_user(std::function<std::string()> const& check)
{
    // Without root the check runs in this very process, so it must not rely on having a child of
    // its own.
    if (geteuid() != 0)
        return check();
    std::array<int, 2> ends {};
    if (pipe(ends.data()) != 0)
        return "no pipe";
    auto const child = fork();
    if (child == 0) {
        close(ends[0]);
        constexpr uid_t nobody = 65534;
        auto const said = setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0
            ? std::string("the child could not become nobody")
            : check();
        // _exit leaves out the exit handlers and the test framework's own ending, which belong to
        // the parent. The code is 0 only if the whole text went into the pipe.
        _exit(write(ends[1], said.data(), said.size()) == ssize_t(said.size()) ? 0 : 1);
    }
    // With this end open the reading below would never end. The text is read before waitpid,
    // because a child blocked on a full pipe could not exit while its parent waited for it.
    close(ends[1]);
    auto said = read_to_end(ends[0]);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed before it wrote anything leaves an empty text, which would pass for
    // success without this addition.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        said += " (the child did not end well)";
    return said;
}

TEST(PostToLoopback, SendsTheLoginOverAConnectionThatOurServerHasNotAcceptedYet)
{
    // On a busy machine rclone often takes a connection a while after it was made, and until then the connection has
    // no user of its own.
    auto const said = as_ordinary_user([] {
        Listener const listener;
        std::string request;
        std::thread server([&] {
            // The kernel completes the handshake for a listening socket without accept. The client
            // is therefore connected, and can look up its peer, while the connection still sits in
            // the queue for these 300 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            auto const connection = listener.accept_one();
            std::array<char, 4096> buffer {};
            while (!request.contains("{}")) {
                auto const count = read(connection, buffer.data(), buffer.size());
                if (count <= 0)
                    break;
                request.append(buffer.data(), static_cast<size_t>(count));
            }
            std::string_view const answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
            std::ignore = write(connection, answer.data(), answer.size());
            close(connection);
        });
        auto const url = fmt::format("http://127.0.0.1:{}/vfs/stats", listener.port);
        auto const answer = post_to_loopback(url, "velto", "secret", "{}", answer_limits);
        server.join();
        // An EXPECT that failed in the forked child would not be counted in the parent, so the
        // outcome is returned as text.
        if (!answer)
            return answer.error();
        return answer->status == 200 && request.contains("Authorization: Basic") ? std::string()
                                                                                 : "the server was not asked";
    });
    EXPECT_EQ(said, "");
}

/// A connection of this program to 127.0.0.1 at the port, and the port of its own end.
struct Connection {
    explicit Connection(uint16_t port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        socklen_t size = sizeof address;
        if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "No connection to port " << port << ".";
        own_port = ntohs(address.sin_port);
    }
    ~Connection() { close(socket); }
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

    // The member hides the function of the same name, hence the leading colons. It is initialised
    // before the constructor's body, which connects it.
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    uint16_t own_port = 0;
};

/// A socket of IPv6 that listens on its wildcard and takes IPv4 too, as a server that serves both does.
struct DualStackListener {
    DualStackListener()
    {
        int const off = 0;
        sockaddr_in6 address {};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        socklen_t size = sizeof address;
        if (setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0
            || bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(socket, 1) != 0
            || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "No socket could listen on both kinds of address.";
        port = ntohs(address.sin6_port);
    }
    ~DualStackListener() { close(socket); }
    DualStackListener(DualStackListener const&) = delete;
    DualStackListener& operator=(DualStackListener const&) = delete;

    int socket = ::socket(AF_INET6, SOCK_STREAM, 0);
    uint16_t port = 0;
};

std::string_view name_of(ListenerOwner owner)
{
    switch (owner) {
    case ListenerOwner::Nobody:
        return "nobody";
    case ListenerOwner::ThisUser:
        return "this user";
    case ListenerOwner::Another:
        return "another";
    }
    return "?";
}

/// What `loopback_peer_owner` says of the connection, against what it should say; nothing where they agree.
std::string unless_owner_is(ListenerOwner expected, Connection const& connection, uint16_t port, std::string_view when)
{
    auto const owner = loopback_peer_owner(connection.own_port, port);
    if (!owner)
        return fmt::format("{}: {}; ", when, owner.error());
    // Each complaint ends in a semicolon and a space, so that those of several steps can be strung
    // together.
    if (*owner != expected)
        return fmt::format("{}: {} where {} was due; ", when, name_of(*owner), name_of(expected));
    return "";
}

TEST(LoopbackPeerOwner, FollowsAConnectionFromItsHandshakeToItsEnd)
{
    // The user of a connection that is still waiting to be accepted is the listener's on newer kernels and 0 on older
    // ones, so this runs as an ordinary user, for whom 0 is another's.
    auto const said = as_ordinary_user([] {
        std::string wrong;
        for (bool const dual_stack : { false, true }) {
            auto const kind = dual_stack ? std::string_view("both kinds") : std::string_view("IPv4");
            // Just one of the two is filled in a round. They are optional so that the listener can
            // be closed in the middle of the round, while the connection stays open.
            std::optional<Listener> listener;
            std::optional<DualStackListener> dual_listener;
            if (dual_stack)
                dual_listener.emplace();
            else
                listener.emplace();
            auto const port = dual_stack ? dual_listener->port : listener->port;
            auto const listening = dual_stack ? dual_listener->socket : -1;
            Connection const connection(port);
            wrong += unless_owner_is(
                ListenerOwner::ThisUser, connection, port, fmt::format("{}, not accepted yet", kind));
            auto const accepted = dual_stack ? accept(listening, nullptr, nullptr) : listener->accept_one();
            wrong += unless_owner_is(ListenerOwner::ThisUser, connection, port, fmt::format("{}, accepted", kind));
            // The client's end stays open, and so does this user's listener on the same port.
            // Nobody is due all the same: a listener must not vouch for a connection that its
            // server has closed.
            close(accepted);
            wrong += unless_owner_is(ListenerOwner::Nobody, connection, port, fmt::format("{}, closed", kind));
            // Resetting the one that was never filled does nothing, so both can be reset without
            // asking which kind this round uses.
            listener.reset();
            dual_listener.reset();
            wrong += unless_owner_is(
                ListenerOwner::Nobody, connection, port, fmt::format("{}, closed, listener gone", kind));
        }
        return wrong;
    });
    EXPECT_EQ(said, "");
}

TEST(LoopbackPeerOwner, IsAnotherForAConnectionThatAnotherUsersProgramHolds)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can run a listener as another user.";
    StrangersListener const stranger;
    // Nothing waits for the child to accept. The answer has to be Another whether it comes from
    // the accepted socket or, before that, from the listener.
    Connection const connection(stranger.port);
    EXPECT_EQ(unless_owner_is(ListenerOwner::Another, connection, stranger.port, "taken by nobody"), "");
}

TEST(PostToLoopback, SendsNothingOverAConnectionThatAnotherUsersProgramTook)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can run a listener as another user.";
    StrangersListener const stranger;
    auto const url = fmt::format("http://127.0.0.1:{}/core/quit", stranger.port);
    auto const answer = post_to_loopback(url, "velto", "secret", "{}", answer_limits);

    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
        fmt::format("the program that took the connection at port {} is not this user's", stranger.port));
    // This waits until the connection has ended, so an empty text shows that not even the request
    // line was sent, let alone the login.
    EXPECT_EQ(stranger.received(), "");
}
#endif

}
