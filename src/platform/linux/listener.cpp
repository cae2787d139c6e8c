#include "platform/listener.hpp"

#include "platform/read_file.hpp"
#include "platform/tcp_listeners.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace velto::platform {

Result<ListenerOwner> loopback_listener_owner(uint16_t port)
{
    std::vector<TcpListener> listeners;
    for (std::string const path : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        // A system without IPv6 has no table for it.
        if (path.ends_with('6') && !std::filesystem::exists(path))
            continue;
        auto const table = TRY(read_file(path).or_explain("Failed to read '{}': {}", path));
        std::ranges::copy(parse_proc_net_tcp(table), std::back_inserter(listeners));
    }
    return loopback_listener_owner(listeners, port, getuid());
}

}
