#include "platform/listener.hpp"

#include "platform/tcp_listeners.hpp"
#include "platform/windows/win32.hpp"

#include <winsock2.h>

#include <iphlpapi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace velto::platform {

namespace {

/// The table may grow between asking its size and reading it, so this asks again until it fits.
template<typename Table>
Result<std::vector<std::byte>> listening_sockets(ULONG family)
{
    std::vector<std::byte> buffer(sizeof(Table));
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto size = static_cast<DWORD>(buffer.size());
        auto const error = GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (error == NO_ERROR)
            return buffer;
        if (error != ERROR_INSUFFICIENT_BUFFER)
            return system_failure(error);
        buffer.resize(size + size / 4);
    }
    return failure("the table of listening sockets kept growing");
}

/// Windows writes a port in the lower two bytes, in the network's order.
uint16_t port_of(DWORD field)
{
    return static_cast<uint16_t>(((field & 0xFF) << 8) | ((field >> 8) & 0xFF));
}

/// The pids of the listeners that would take a connection to 127.0.0.1 at the port.
Result<std::vector<DWORD>> loopback_listeners(uint16_t port)
{
    std::vector<DWORD> pids;
    auto const ipv4 = TRY(listening_sockets<MIB_TCPTABLE_OWNER_PID>(AF_INET));
    auto const& table4 = *reinterpret_cast<MIB_TCPTABLE_OWNER_PID const*>(ipv4.data());
    for (DWORD index = 0; index < table4.dwNumEntries; ++index) {
        auto const& row = table4.table[index];
        std::array<uint8_t, 4> bytes {};
        std::memcpy(bytes.data(), &row.dwLocalAddr, bytes.size());
        if (port_of(row.dwLocalPort) == port && takes_loopback_connections(ipv4_address(bytes)))
            pids.push_back(row.dwOwningPid);
    }

    // A system without IPv6 has no such table.
    auto const ipv6 = listening_sockets<MIB_TCP6TABLE_OWNER_PID>(AF_INET6);
    if (!ipv6)
        return pids;
    auto const& table6 = *reinterpret_cast<MIB_TCP6TABLE_OWNER_PID const*>(ipv6->data());
    for (DWORD index = 0; index < table6.dwNumEntries; ++index) {
        auto const& row = table6.table[index];
        IpAddress address {};
        std::memcpy(address.data(), row.ucLocalAddr, address.size());
        if (port_of(row.dwLocalPort) == port && takes_loopback_connections(address))
            pids.push_back(row.dwOwningPid);
    }
    return pids;
}

/// The user of a process, as the bytes of its security identifier; nothing when it cannot be learnt.
std::optional<std::vector<std::byte>> user_of(HANDLE process)
{
    HANDLE token_handle = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token_handle))
        return std::nullopt;
    Handle const token(token_handle);

    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<std::byte> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return std::nullopt;
    auto* const sid = reinterpret_cast<TOKEN_USER const*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return std::nullopt;
    auto const* const bytes = static_cast<std::byte const*>(sid);
    return std::vector<std::byte>(bytes, bytes + GetLengthSid(sid));
}

bool runs_as(DWORD pid, std::vector<std::byte> const& user)
{
    auto const process = own(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return false; // The system's own processes, and other users', are closed to us.
    return user_of(process->get()) == user;
}

}

Result<ListenerOwner> loopback_listener_owner(uint16_t port)
{
    auto const pids = TRY(loopback_listeners(port));
    if (pids.empty())
        return ListenerOwner::Nobody;
    auto const ours = user_of(GetCurrentProcess());
    if (!ours)
        return failure("the user of this program could not be learnt: {}", system_failure().error());
    bool const all_ours = std::ranges::all_of(pids, [&](DWORD pid) { return runs_as(pid, *ours); });
    return all_ours ? ListenerOwner::ThisUser : ListenerOwner::Another;
}

}
