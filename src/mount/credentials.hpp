#pragma once

#include "base/context.hpp"
#include "rclone/runner.hpp"

#include <optional>

namespace velto {

/// The login of a mount's remote control. Whoever has it can read all tokens in rclone.conf for as long as that
/// mount's rclone runs.
struct RcCredentials {
    std::string user;
    std::string password;

    /// How the password reaches rclone. On a command line, every user of the machine could read it.
    Environment environment() const { return { { "RCLONE_RC_PASS", password } }; }

    bool operator==(RcCredentials const&) const = default;
};

/// A login that no mount has had before.
Result<RcCredentials> new_rc_credentials();

/// What a mount command shows in place of a login that is only made when the mount starts.
RcCredentials shown_rc_credentials();

std::string credentials_text(RcCredentials const&);
Result<RcCredentials> parse_credentials(std::string_view text);

/// The login that earlier versions gave all their mounts, in remote-control.json, for those of their mounts that still
/// run. Nothing where there is no such file; it is no longer made.
Result<std::optional<RcCredentials>> shared_rc_credentials(Context const&);

}
