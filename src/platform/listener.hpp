#pragma once

#include "base/result.hpp"

#include <cstdint>

// Who would take a connection to a port of this machine's loopback address. A login must go only to a program of the
// user's own: any other user may listen on a port that is free, and would be given it.
namespace velto::platform {

enum class ListenerOwner {
    Nobody, ///< Nothing listens there.
    ThisUser, ///< Every socket that could take the connection is one of this user's programs.
    Another, ///< Some socket that could take it is another user's, or one whose user cannot be told.
};

/// Who listens for TCP connections to 127.0.0.1 at the port.
Result<ListenerOwner> loopback_listener_owner(uint16_t port);

}
