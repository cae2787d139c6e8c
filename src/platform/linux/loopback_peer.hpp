#pragma once

#include "base/result.hpp"
#include "platform/listener.hpp"

#include <cstdint>

namespace velto::platform {

/// Who holds the other end of this program's connection from 127.0.0.1 at `own_port` to 127.0.0.1 at `peer_port`: the
/// program that took it, whoever listened when it was made. Nobody, once it has been closed on that side.
Result<ListenerOwner> loopback_peer_owner(uint16_t own_port, uint16_t peer_port);

}
