#pragma once

#include "base/json.hpp"
#include "mount/credentials.hpp"
#include "profiles/profile.hpp"
#include "rclone/remote_alias.hpp"

namespace velto {

struct RcCall {
    std::string method;
    Strings parameters; ///< Each is "key=value".
    std::optional<std::chrono::milliseconds> time_limit; ///< For a shorter one than usual.
};

/// Whether a program of this user's listens on the profile's port. Asks it nothing.
bool is_rc_port_ours(MountProfile const&);

/// Calls the server on the profile's port with its mount's login, if it is a program of this user's; fails for another
/// user's. Where nothing listens, the outcome is a failed call, as rclone's would be.
Result<DisplayedRun> run_rclone_rc(Context const&, MountProfile const&, RcCall const&);

/// What the remote control answered to a call that failed: its HTTP status and the error of the call.
struct RcError {
    int status;
    std::string error;
};

inline constexpr int rc_status_ok = 200;

/// The error answer of a failed call. rclone 1.60 prints it in its complaint on standard error, later ones on
/// standard output. Nothing for a call that never reached a server.
std::optional<RcError> rc_error_of(CommandOutcome const&);

/// What the server answered to a call: its status, its answer, and for a failed call its error.
struct RcReply {
    int status;
    Json answer;
    std::string error;
};

/// Calls the server on the profile's port directly where the system can, which spares starting rclone, or else through
/// `rclone rc`. Fails when no server of this user's answered.
Result<RcReply> ask_rc(Context const&, MountProfile const&, RcCall const&);

/// The remote control of an rclone that is not a mount of the profile's, and the login that it was started with.
struct RcEndpoint {
    uint16_t port;
    std::string url; ///< On 127.0.0.1 at the port, ending in "/".
    RcCredentials login;
};

/// Calls that server in the same way, once the program that holds its port is known to be this user's.
Result<RcReply> ask_rc(Context const&, RcEndpoint const&, RcCall const&);

/// rclone's errors may run over several lines.
std::string on_one_line(std::string_view);

/// The profile's remotes under every kind, since its kind may have been changed since it was mounted.
RemoteAlias remote_alias(MountProfile const&);

enum class RcServer {
    None, ///< Nothing of ours answers on the port.
    Own, ///< The profile's mount at the profile's target.
    Foreign, ///< Another profile's mount, this one's at a target that it no longer has, or another user's program.
};

RcServer identify_rc_server(Context const&, MountProfile const&);

}
