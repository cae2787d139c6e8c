#include "platform/listener.hpp"

#include "base/text.hpp"
#include "platform/handle.hpp"
#include "platform/linux/loopback_peer.hpp"
#include "platform/linux/posix.hpp"
#include "platform/read_file.hpp"
#include "platform/tcp_listeners.hpp"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace velto::platform {

namespace {

constexpr uint32_t listening_state = 10; // TCP_LISTEN

/// A socket of the kernel's diagnostics that has been sent the question about TCP sockets that `body` asks, with
/// `flags` beside `NLM_F_REQUEST`.
Result<Handle> ask_socket_diagnostics(inet_diag_req_v2 body, uint16_t flags)
{
    auto socket = Handle(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!socket.is_open())
        return system_failure();

    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request {};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = static_cast<uint16_t>(NLM_F_REQUEST | flags);
    request.body = body;
    request.body.sdiag_protocol = IPPROTO_TCP;
    if (uninterrupted([&] { return send(socket.get(), &request, sizeof(request), 0); }) < 0)
        return system_failure();
    return socket;
}

/// The kernel's socket diagnostics, asked for the listening sockets of one family and port. They walk only the table
/// of listeners, where reading /proc/net/tcp walks every socket and costs milliseconds on a busy machine.
Result<std::vector<TcpListener>> listeners_by_diagnostics(int family, uint16_t port)
{
    inet_diag_req_v2 question {};
    question.sdiag_family = static_cast<uint8_t>(family);
    question.idiag_states = 1U << listening_state;
    question.id.idiag_sport = htons(port); // The kernel lists only the listeners of this port.
    auto const socket = TRY(ask_socket_diagnostics(question, NLM_F_DUMP));

    std::vector<TcpListener> listeners;
    alignas(nlmsghdr) std::array<char, 16384> buffer {};
    for (;;) {
        auto const received = uninterrupted([&] { return recv(socket.get(), buffer.data(), buffer.size(), 0); });
        if (received < 0)
            return system_failure();
        auto length = static_cast<unsigned>(received);
        for (auto const* message = reinterpret_cast<nlmsghdr const*>(buffer.data()); NLMSG_OK(message, length);
            message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_type == NLMSG_DONE)
                return listeners;
            if (message->nlmsg_type == NLMSG_ERROR)
                return failure("the kernel refused to list its sockets");
            auto const* socket_info = static_cast<inet_diag_msg const*>(NLMSG_DATA(message));
            IpAddress address {};
            std::memcpy(address.data(), socket_info->id.idiag_src, address.size());
            if (socket_info->idiag_family == AF_INET)
                address = ipv4_address({ address[0], address[1], address[2], address[3] });
            listeners.push_back({ address, ntohs(socket_info->id.idiag_sport), socket_info->idiag_uid });
        }
        if (received == 0)
            return listeners;
    }
}

/// The socket that holds the end at 127.0.0.1 and `port` of a connection with 127.0.0.1 at `peer_port`, looked up by
/// the kernel's socket diagnostics as a packet of that connection would be: the connection's own socket, one that is
/// waiting for its handshake or has ended, or, where none matches, the listener of the port. A socket of IPv6 that
/// took the connection is found the same way, since the kernel keeps its IPv4 connections among the others. Nothing
/// where the kernel knows no such socket, which it also answers where it has no diagnostics of TCP.
Result<std::optional<inet_diag_msg>> socket_at_end(uint16_t port, uint16_t peer_port)
{
    inet_diag_req_v2 question {};
    question.sdiag_family = AF_INET;
    question.idiag_states = ~0U;
    auto const loopback = htonl(INADDR_LOOPBACK);
    question.id.idiag_sport = htons(port);
    question.id.idiag_dport = htons(peer_port);
    question.id.idiag_src[0] = loopback;
    question.id.idiag_dst[0] = loopback;
    question.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    question.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    auto const socket = TRY(ask_socket_diagnostics(question, 0));

    alignas(nlmsghdr) std::array<char, 8192> buffer {};
    auto const received = uninterrupted([&] { return recv(socket.get(), buffer.data(), buffer.size(), 0); });
    if (received < 0)
        return system_failure();
    auto length = static_cast<unsigned>(received);
    auto const* message = reinterpret_cast<nlmsghdr const*>(buffer.data());
    if (length < sizeof(nlmsghdr) || message->nlmsg_len < sizeof(nlmsghdr) || message->nlmsg_len > length)
        return failure("the kernel's answer about a socket was cut short");
    if (message->nlmsg_type == NLMSG_ERROR) {
        if (message->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
            return failure("the kernel's answer about a socket was cut short");
        auto const error = -static_cast<nlmsgerr const*>(NLMSG_DATA(message))->error;
        if (error == ENOENT)
            return std::nullopt;
        return failure("the kernel would not tell of a socket: {}", std::strerror(error));
    }
    if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY || message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return failure("the kernel's answer about a socket was not one");
    inet_diag_msg found {};
    std::memcpy(&found, NLMSG_DATA(message), sizeof(found));
    return found;
}

/// The kernel's tables of TCP sockets, of IPv4 and then of IPv6, which holds those of IPv4 that a socket of IPv6 has.
Result<Strings> socket_tables()
{
    Strings tables;
    for (std::string const path : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        // A system without IPv6 has no table for it.
        if (path.ends_with('6') && !std::filesystem::exists(path))
            continue;
        tables.push_back(TRY(read_file(path).or_explain("Failed to read '{}': {}", path)));
    }
    return tables;
}

/// Where the diagnostics are not to be had, as in a sandbox that forbids their socket.
Result<std::vector<TcpListener>> listeners_by_table()
{
    std::vector<TcpListener> listeners;
    for (auto const& table : TRY(socket_tables()))
        std::ranges::copy(parse_proc_net_tcp(table), std::back_inserter(listeners));
    return listeners;
}

Result<std::vector<TcpListener>> listeners_at(uint16_t port)
{
    std::vector<TcpListener> listeners;
    for (int const family : { AF_INET, AF_INET6 }) {
        auto found = listeners_by_diagnostics(family, port);
        // A system without IPv6 has nothing to say of it.
        if (!found && family == AF_INET6 && !std::filesystem::exists("/proc/net/tcp6"))
            continue;
        if (!found)
            return listeners_by_table();
        std::ranges::copy(*found, std::back_inserter(listeners));
    }
    return listeners;
}

}

Result<ListenerOwner> loopback_listener_owner(uint16_t port)
{
    return loopback_listener_owner(TRY(listeners_at(port)), port, getuid());
}

Result<ListenerOwner> loopback_peer_owner(uint16_t own_port, uint16_t peer_port)
{
    auto const found = socket_at_end(peer_port, own_port);
    auto const socket = found ? *found : std::nullopt;
    if (!socket) {
        // Where the diagnostics are not to be had, or know of no such socket, which is also what they say where they
        // cannot tell of TCP at all, the tables, which cost milliseconds to read, decide.
        auto const loopback = ipv4_address({ 127, 0, 0, 1 });
        auto const tables = join(TRY(socket_tables()), "\n");
        return connection_owner(tables, { loopback, peer_port }, { loopback, own_port }, getuid())
            .value_or(ListenerOwner::Nobody);
    }
    // The kernel gave the listener of the port for want of the connection, which has gone.
    if (socket->idiag_state == listening_state || ntohs(socket->id.idiag_dport) != own_port)
        return ListenerOwner::Nobody;
    switch (judgement_of({ socket->idiag_state, socket->idiag_uid, socket->idiag_inode })) {
    case TcpEndJudgement::ByItsUser:
        return socket->idiag_uid == getuid() ? ListenerOwner::ThisUser : ListenerOwner::Another;
    case TcpEndJudgement::ByItsListener:
        return loopback_listener_owner(TRY(listeners_at(peer_port)), peer_port, getuid());
    case TcpEndJudgement::Gone:
        break;
    }
    return ListenerOwner::Nobody;
}

}
