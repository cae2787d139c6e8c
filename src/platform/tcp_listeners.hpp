#pragma once

#include "platform/listener.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The listening sockets of Linux's /proc/net/tcp and /proc/net/tcp6, and who holds an end of a connection. Windows too
// takes the connections of a wildcard socket, so the test of an address is the same on both.
namespace velto::platform {

/// An IPv4 address is written as the IPv6 address that maps it.
using IpAddress = std::array<uint8_t, 16>;

struct TcpListener {
    IpAddress address;
    uint16_t port;
    uint32_t user;

    bool operator==(TcpListener const&) const = default;
};

/// The rows in the state LISTEN. The addresses are written as the machine itself holds them in memory.
std::vector<TcpListener> parse_proc_net_tcp(std::string_view);

struct TcpEnd {
    IpAddress address;
    uint16_t port;

    bool operator==(TcpEnd const&) const = default;
};

/// What the kernel tells of the socket that holds one end of a connection.
struct TcpSocket {
    uint8_t state; ///< As the kernel numbers them: 1 established, 3 and 12 a handshake received, 10 listening.
    uint32_t user;
    uint64_t inode; ///< 0 while no program holds a file of it.
};

/// How the socket at one end of a connection is judged. One that no program has accepted yet has no file, and no
/// inode: older kernels give user 0 for it, newer ones its listener's. The listener of its port alone can hand it to a
/// program, so it is judged by that listener. One that has been closed on that side, or has ended, carries nothing.
enum class TcpEndJudgement { ByItsUser, ByItsListener, Gone };
TcpEndJudgement judgement_of(TcpSocket const&);

/// Who, of the users of the tables (those of IPv4 and of IPv6, one after the other), holds the end `local` of a live
/// connection with `remote`, for the user of that number, judged as above. Nothing where the tables hold no such live
/// connection.
std::optional<ListenerOwner> connection_owner(
    std::string_view tables, TcpEnd const& local, TcpEnd const& remote, uint32_t user);

/// Whether a socket bound to the address takes connections to 127.0.0.1: the address itself, or a wildcard.
bool takes_loopback_connections(IpAddress const&);

/// 127.0.0.1 or 0.0.0.0 as an address of the table.
IpAddress ipv4_address(std::array<uint8_t, 4> bytes);

/// Who, of the listeners of a table, would take a connection to 127.0.0.1 at the port, for the user of that number.
ListenerOwner loopback_listener_owner(std::span<TcpListener const>, uint16_t port, uint32_t user);

}
