// Wine names no process for any socket, so the Windows way of telling whose a listener is finds every one foreign
// there. The driver runs only under Wine, so it reads the table of the Linux system below instead, through Wine's
// drive Z:, and the tests see which user of that system listens.

#include "base/text.hpp"
#include "platform/listener.hpp"
#include "platform/read_file.hpp"
#include "platform/tcp_listeners.hpp"

#include <algorithm>
#include <charconv>

namespace velto::platform {

namespace {

Result<uint32_t> linux_user()
{
    auto const status = TRY(read_file(R"(Z:\proc\self\status)"));
    for (auto const line : split_lines(status)) {
        auto const fields = split_words(line);
        uint32_t user = 0;
        if (fields.size() >= 2 && fields[0] == "Uid:"
            && std::from_chars(fields[1].begin(), fields[1].end(), user).ptr == fields[1].end())
            return user;
    }
    return failure("the status of the process names no user");
}

}

Result<ListenerOwner> loopback_listener_owner(uint16_t port)
{
    std::vector<TcpListener> listeners;
    for (auto const* path : { R"(Z:\proc\net\tcp)", R"(Z:\proc\net\tcp6)" })
        std::ranges::copy(parse_proc_net_tcp(TRY(read_file(path))), std::back_inserter(listeners));
    return loopback_listener_owner(listeners, port, TRY(linux_user()));
}

}
