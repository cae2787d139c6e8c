#pragma once

#include "base/json.hpp"
#include "mount/credentials.hpp"
#include "platform/listener.hpp"
#include "profiles/profile.hpp"
#include "rclone/remote_alias.hpp"

namespace velto {

struct RcCall {
    std::string method;
    Strings parameters; ///< Each is "key=value".
    std::optional<std::chrono::milliseconds> time_limit; ///< For a shorter one than usual.
};

/// Who holds the profile's port. Asks it nothing. A table that cannot be read is a failure, never "nobody".
Result<platform::ListenerOwner> rc_port_owner(MountProfile const&);

inline constexpr int rc_status_ok = 200;

/// What the server answered to a call: its status, its answer, and for a failed call its error.
struct RcReply {
    int status;
    Json answer;
    std::string error;
};

/// A remote control on loopback, and the login that its rclone was started with.
struct RcEndpoint {
    uint16_t port;
    std::string url; ///< On 127.0.0.1 at the port, ending in "/".
    RcCredentials login;
};

/// Calls the server at the endpoint with its login, which goes only to a program of this user's: any other user may
/// listen on a port that our rclone has freed, and would be given every token in rclone.conf. Where the system can,
/// each connection is checked before anything goes over it, and so only what a program of this user's answers is
/// believed; elsewhere the port is looked at just before `rclone rc` is started. Fails when no server of this user's
/// answered.
Result<RcReply> call_rc(Context const&, RcEndpoint const&, RcCall const&);

/// The same on the profile's port, with the login given.
Result<RcReply> call_rc(Context const&, MountProfile const&, RcCredentials const&, RcCall const&);

/// The same with the login of the profile's mount as it is stored. Fails where none is known: every mount of ours has
/// one, so a program that listens there is not one of them.
Result<RcReply> ask_rc(Context const&, MountProfile const&, RcCall const&);

/// The answer of a call that succeeded, or why it did not.
Result<Json> rc_answer(Result<RcReply> const&);

/// A call and how it went, as `rclone rc` would show them, for a report.
DisplayedRun rc_run(MountProfile const&, RcCall const&, Result<RcReply> const&);

/// The error answer of a failed call. rclone 1.60 prints it in its complaint on standard error, later ones on
/// standard output. Nothing for a call that never reached a server.
struct RcError {
    int status;
    std::string error;
};
std::optional<RcError> rc_error_of(CommandOutcome const&);

/// rclone's errors may run over several lines.
std::string on_one_line(std::string_view);

/// The profile's remotes under every kind, since its kind may have been changed since it was mounted.
RemoteAlias remote_alias(MountProfile const&);

enum class RcServer {
    None, ///< Nothing of ours answers on the port, or who holds it could not be learnt.
    Own, ///< The profile's mount at the profile's target.
    Foreign, ///< Another profile's mount, this one's at a target that it no longer has, or another user's program.
};

/// Who answers on the profile's port and, for its own mount, the login that that mount answered to. That login marks
/// the rclone: a later mount of the profile has a new one.
struct FoundRcServer {
    RcServer server;
    std::optional<RcCredentials> login;
    std::string reason; ///< Why it is not the profile's own.
};

FoundRcServer find_rc_server(Context const&, MountProfile const&);

inline RcServer identify_rc_server(Context const& context, MountProfile const& profile)
{
    return find_rc_server(context, profile).server;
}

}
