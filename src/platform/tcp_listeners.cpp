#include "platform/tcp_listeners.hpp"

#include "base/text.hpp"

#include <bit>
#include <charconv>
#include <optional>

namespace velto::platform {

namespace {

constexpr std::string_view listening = "0A";

constexpr uint8_t established_state = 1;
constexpr uint8_t handshake_received_state = 3; // SYN_RECV
constexpr uint8_t request_state = 12; // NEW_SYN_RECV, a handshake that has no socket of its own yet

template<typename Number>
std::optional<Number> hexadecimal(std::string_view digits)
{
    Number number {};
    auto const [end, error] = std::from_chars(digits.begin(), digits.end(), number, 16);
    if (digits.empty() || error != std::errc() || end != digits.end())
        return std::nullopt;
    return number;
}

/// The kernel prints each word of 32 bits as a number, so the order of its bytes is the machine's own.
std::optional<IpAddress> address_of(std::string_view digits)
{
    constexpr size_t word_digits = 8;
    if (digits.size() != word_digits && digits.size() != 4 * word_digits)
        return std::nullopt;

    std::array<uint8_t, 16> bytes {};
    size_t index = 0;
    for (size_t start = 0; start < digits.size(); start += word_digits) {
        auto const word = hexadecimal<uint32_t>(digits.substr(start, word_digits));
        if (!word)
            return std::nullopt;
        auto const in_memory = std::endian::native == std::endian::little ? *word : std::byteswap(*word);
        for (int shift = 0; shift < 32; shift += 8)
            bytes[index++] = static_cast<uint8_t>(in_memory >> shift);
    }
    if (digits.size() == word_digits)
        return ipv4_address({ bytes[0], bytes[1], bytes[2], bytes[3] });
    return bytes;
}

/// A row of the table, cut short after the inode of its socket.
struct TcpRow {
    TcpEnd local;
    TcpEnd remote;
    std::string_view state;
    uint8_t state_number;
    uint32_t user;
    uint64_t inode; ///< 0 for a socket that no program holds a file of.
};

template<typename Number>
std::optional<Number> decimal(std::string_view digits)
{
    Number number {};
    auto const [end, error] = std::from_chars(digits.begin(), digits.end(), number);
    if (digits.empty() || error != std::errc() || end != digits.end())
        return std::nullopt;
    return number;
}

std::optional<TcpEnd> end_of(std::string_view field)
{
    auto const colon = field.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto const address = address_of(field.substr(0, colon));
    auto const port = hexadecimal<uint16_t>(field.substr(colon + 1));
    if (!address || !port)
        return std::nullopt;
    return TcpEnd { *address, *port };
}

std::vector<TcpRow> rows_of(std::string_view table)
{
    constexpr size_t local_field = 1;
    constexpr size_t remote_field = 2;
    constexpr size_t state_field = 3;
    constexpr size_t user_field = 7;
    constexpr size_t inode_field = 9;

    std::vector<TcpRow> rows;
    for (auto const line : split_lines(table)) {
        auto const fields = split_words(line);
        if (fields.size() <= inode_field)
            continue;
        auto const local = end_of(fields[local_field]);
        auto const remote = end_of(fields[remote_field]);
        auto const user = decimal<uint32_t>(fields[user_field]);
        auto const inode = decimal<uint64_t>(fields[inode_field]);
        auto const state = hexadecimal<uint8_t>(fields[state_field]);
        if (local && remote && state && user && inode)
            rows.push_back({ *local, *remote, fields[state_field], *state, *user, *inode });
    }
    return rows;
}

}

IpAddress ipv4_address(std::array<uint8_t, 4> bytes)
{
    return { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, bytes[0], bytes[1], bytes[2], bytes[3] };
}

std::vector<TcpListener> parse_proc_net_tcp(std::string_view table)
{
    std::vector<TcpListener> listeners;
    for (auto const& row : rows_of(table)) {
        if (row.state == listening)
            listeners.push_back({ row.local.address, row.local.port, row.user });
    }
    return listeners;
}

std::optional<ListenerOwner> connection_owner(
    std::string_view tables, TcpEnd const& local, TcpEnd const& remote, uint32_t user)
{
    for (auto const& row : rows_of(tables)) {
        if (row.state == listening || row.local != local || row.remote != remote)
            continue;
        switch (judgement_of({ row.state_number, row.user, row.inode })) {
        case TcpEndJudgement::ByItsUser:
            return row.user == user ? ListenerOwner::ThisUser : ListenerOwner::Another;
        case TcpEndJudgement::ByItsListener:
            return loopback_listener_owner(parse_proc_net_tcp(tables), local.port, user);
        case TcpEndJudgement::Gone:
            // Closed by the program that held it, or ended and waiting a while before its ports are used again, as may
            // an older connection between the same ports that a live one follows.
            break;
        }
    }
    return std::nullopt;
}

TcpEndJudgement judgement_of(TcpSocket const& socket)
{
    if (socket.state == handshake_received_state || socket.state == request_state)
        return TcpEndJudgement::ByItsListener;
    if (socket.state != established_state)
        return TcpEndJudgement::Gone;
    return socket.inode == 0 ? TcpEndJudgement::ByItsListener : TcpEndJudgement::ByItsUser;
}

bool takes_loopback_connections(IpAddress const& address)
{
    // A socket of IPv6 that is bound to its wildcard takes IPv4 too, unless it was told not to, which the table does
    // not say.
    return address == ipv4_address({ 127, 0, 0, 1 }) || address == ipv4_address({ 0, 0, 0, 0 })
        || address == IpAddress {};
}

ListenerOwner loopback_listener_owner(std::span<TcpListener const> listeners, uint16_t port, uint32_t user)
{
    bool is_taken = false;
    for (auto const& listener : listeners) {
        if (listener.port != port || !takes_loopback_connections(listener.address))
            continue;
        if (listener.user != user)
            return ListenerOwner::Another;
        is_taken = true;
    }
    return is_taken ? ListenerOwner::ThisUser : ListenerOwner::Nobody;
}

}
