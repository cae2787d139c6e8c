#pragma once

#include "base/context.hpp"
#include "rclone/runner.hpp"

namespace velto {

/// The login of every mount's remote control. Whoever has it can read all tokens in rclone.conf.
struct RcCredentials {
    std::string user;
    std::string password;

    /// How the password reaches rclone. On a command line, every user of the machine could read it.
    Environment environment() const { return { { "RCLONE_RC_PASS", password } }; }
};

/// Created when first needed and never changed, so that the mounts of an earlier run stay reachable.
Result<RcCredentials> rclone_rc_credentials(Context const&);

}
