#pragma once

#include "mount/credentials.hpp"
#include "profiles/profile.hpp"

namespace velto {

struct RcCall {
    std::string method;
    Strings parameters; ///< Each is "key=value".
    std::optional<std::chrono::milliseconds> time_limit; ///< For a shorter one than usual.
};

/// Calls the server on the profile's port, whoever's it is.
Result<DisplayedRun> run_rclone_rc(Context const&, MountProfile const&, RcCall const&);

enum class RcServer {
    None, ///< Nothing of ours answers on the port.
    Own, ///< The profile's mount at the profile's target.
    Foreign, ///< Another profile's mount, or this one's at a target that it no longer has.
};

RcServer identify_rc_server(Context const&, MountProfile const&);

}
