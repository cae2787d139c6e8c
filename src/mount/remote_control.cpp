/*
 * Sends calls to the remote control of a profile's rclone, and works out whether the server on the
 * profile's port is that profile's mount. ask_rc looks up the stored login and passes it to
 * call_rc, which posts to loopback itself where the platform can and goes through `rclone rc`
 * elsewhere. Both ways give an RcReply, which may still carry an error status, so rc_answer turns
 * it into either an answer or a failure. find_rc_server builds on these: it checks the port's
 * owner, then the login, and only then asks the server what it serves.
 */
#include "mount/remote_control.hpp"

#include "base/json.hpp"
#include "base/shell_quote.hpp"
#include "mount/mount_command.hpp"
#include "mount/mount_login.hpp"
#include "mount/mount_place.hpp"
#include "platform/https.hpp"
#include "platform/listener.hpp"
#include "platform/mounts.hpp"
#include "profiles/kinds.hpp"
#include "profiles/remote_names.hpp"
#include "rclone/secrets.hpp"

#include <algorithm>

namespace velto {

namespace {

/// rclone answers "vfs/list" from memory, so a server that takes this long is not going to.
constexpr std::chrono::seconds time_to_identify { 10 };

/// rclone names a file system "remote:path", or "remote{hash}:path" when options override the remote's.
bool belongs_to(MountProfile const& profile, std::string_view file_system)
{
    // The profile's kind may have been changed since it was mounted.
    auto const remote = file_system.substr(0, file_system.find_first_of(":{"));
    // The cut falls at whichever of ":" and "{" comes first, and what is left must equal a remote
    // name in full, so a longer name that merely begins with it does not match. A text with
    // neither mark is compared whole.
    return std::ranges::any_of(
        supported_kinds(), [&](SupportedKind const& row) { return remote_name(row.kind, profile.id) == remote; });
}

std::string address_of(uint16_t port)
{
    return fmt::format("127.0.0.1:{}", port);
}

std::string nothing_listens(uint16_t port)
{
    return fmt::format("nothing listens on {}", address_of(port));
}

std::string anothers_listens(uint16_t port)
{
    return fmt::format("a program of another user's listens on {}, so nothing was sent to it", address_of(port));
}

std::string no_login(MountProfile const& profile)
{
    return fmt::format("no login is known for the remote control on {}", rclone_rc_addr(profile));
}

Strings rc_arguments(std::string const& url, std::string_view user, std::string_view password, RcCall const& call)
{
    Strings arguments { "rc", "--url", url, "--rc-user", std::string(user) };
    // An empty password leaves the flag out, which call_through_rclone relies on to keep the
    // password off the command line. rc_run passes `redacted` instead, for a line that is only
    // shown.
    if (!password.empty())
        arguments.insert(arguments.end(), { "--rc-pass", std::string(password) });
    arguments.push_back(call.method);
    arguments.insert(arguments.end(), call.parameters.begin(), call.parameters.end());
    return arguments;
}

/// Where the system has no request of its own: the port is looked at, and then `rclone rc` connects unchecked, so that
/// a program of another user's that takes the port in between would be given the login.
Result<RcReply> call_through_rclone(
    Context const& context, RcEndpoint const& server, RcCall const& call, std::chrono::milliseconds time_limit)
{
    switch (TRY(platform::loopback_listener_owner(server.port))) {
    case platform::ListenerOwner::Nobody:
        return Failure(nothing_listens(server.port));
    case platform::ListenerOwner::Another:
        return Failure(anothers_listens(server.port));
    case platform::ListenerOwner::ThisUser:
        break;
    }
    // The password goes in the environment: on a command line, every user of the machine could read it.
    auto const& login = server.login;
    auto const arguments = rc_arguments(server.url, login.user, "", call);
    auto outcome = TRY(run_command(context, arguments, time_limit, login.environment()));
    // The output is masked before it is parsed or quoted in an error, so a password that rclone
    // repeats does not travel on in the reply.
    Secrets secrets;
    secrets.add(login.password);
    outcome = secrets.mask(outcome);
    // Output that is not JSON still counts as success here, with a null answer.
    if (outcome.success())
        return RcReply { rc_status_ok, parse_json(outcome.standard_output).value_or(Json()), "" };
    // `rclone rc` also ends with an error when the server was reached but refused the call. If the
    // server's error answer can be found in the output, the caller gets a reply with that status,
    // as from a direct post. Only without one is the call itself a Failure.
    if (auto error = rc_error_of(outcome))
        return RcReply { error->status, Json(), std::move(error->error) };
    auto reason = on_one_line(outcome.standard_error);
    return Failure(reason.empty() ? fmt::format("rclone rc ended with exit code {}", outcome.code) : reason);
}

/// What `rclone rc` prints of an answer.
std::string shown_answer(Json const& answer)
{
    return answer.dump(1, '\t', false, Json::error_handler_t::replace);
}

}

Result<platform::ListenerOwner> rc_port_owner(MountProfile const& profile)
{
    return platform::loopback_listener_owner(rclone_rc_port(profile));
}

Result<RcReply> call_rc(Context const& context, RcEndpoint const& server, RcCall const& call)
{
    auto const time_limit = call.time_limit.value_or(context.limits.rclone_call);
    if (!platform::can_post_to_loopback())
        return call_through_rclone(context, server, call, time_limit);

    auto parameters = Json::object();
    for (auto const& parameter : call.parameters) {
        // A parameter without "=" is sent with an empty value, so "recursive" becomes
        // {"recursive": ""}. Values go as JSON strings, even numbers, and a key given twice keeps
        // its last value.
        auto const [key, value] = split_once(parameter, '=').value_or(std::pair(std::string_view(parameter), ""));
        parameters[std::string(key)] = value;
    }
    // 16 << 20 is 16 * 1,048,576 = 16,777,216.
    constexpr size_t answer_limit = 16 << 20;
    auto const& login = server.login;
    auto const answer = TRY(context.queue.step_aside_if_slow([&] {
        return platform::post_to_loopback(
            server.url + call.method, login.user, login.password, parameters.dump(), { answer_limit, time_limit });
    }));
    // A body that is not JSON gives a null answer and an empty error, which leaves the status
    // alone to tell how the call went. The error has to be read before `reply` is moved into the
    // result.
    auto reply = parse_json(answer.body).value_or(Json());
    auto error = read_text(member(reply, "error")).value_or("");
    return RcReply { static_cast<int>(answer.status), std::move(reply), std::move(error) };
}

Result<RcReply> call_rc(
    Context const& context, MountProfile const& profile, RcCredentials const& credentials, RcCall const& call)
{
    return call_rc(context, { rclone_rc_port(profile), rclone_rc_url(profile), credentials }, call);
}

Result<RcReply> ask_rc(Context const& context, MountProfile const& profile, RcCall const& call)
{
    auto const login = TRY(mount_login(context, profile));
    if (!login)
        return Failure(no_login(profile));
    return call_rc(context, profile, *login, call);
}

Result<Json> rc_answer(Result<RcReply> const& reply)
{
    // A call that got no reply and one that was answered with another status than 200 both end as
    // failures. Callers that need to tell them apart must look at the RcReply itself.
    if (!reply)
        return Failure(reply.error());
    if (reply->status != rc_status_ok)
        return failure("the remote control answered with status {}{}", reply->status,
            reply->error.empty() ? "" : fmt::format(": {}", on_one_line(reply->error)));
    return reply->answer;
}

DisplayedRun rc_run(MountProfile const& profile, RcCall const& call, Result<RcReply> const& reply)
{
    auto const display_line = join_shell_command(
        "rclone", rc_arguments(rclone_rc_url(profile), shown_rc_credentials().user, redacted, call));
    auto const answer = rc_answer(reply);
    if (answer)
        return { display_line, { .standard_output = shown_answer(*answer) } };
    // A refused call still shows the body that came with it, next to the error. Without a reply
    // there is no body, and standard output stays empty.
    auto const& body = reply ? reply->answer : Json();
    return { display_line,
        { .standard_output = body.is_null() ? "" : shown_answer(body), .standard_error = answer.error(), .code = 1 } };
}

std::optional<RcError> rc_error_of(CommandOutcome const& outcome)
{
    // Each stream is cut from its first "{" to its last "}", so words around the object do no
    // harm: `Failed: {"error":"x","status":500} end` gives status 500 and the error "x". If the
    // cut text does not parse, or lacks an integer status or an error text, the next stream is
    // tried.
    for (std::string_view const text : { outcome.standard_output, outcome.standard_error }) {
        auto const start = text.find('{');
        auto const end = text.rfind('}');
        if (start == std::string_view::npos || end == std::string_view::npos || end < start)
            continue;
        auto const answer = parse_json(text.substr(start, end + 1 - start)).value_or(Json());
        auto const& status = member(answer, "status");
        auto error = read_text(member(answer, "error"));
        if (status.is_number_integer() && error)
            return RcError { status.get<int>(), std::move(*error) };
    }
    return std::nullopt;
}

std::string on_one_line(std::string_view text)
{
    return join(split_words(text), " ");
}

RemoteAlias remote_alias(MountProfile const& profile)
{
    RemoteAlias alias { .name = profile.name };
    for (auto const& row : supported_kinds())
        alias.remotes.push_back(remote_name(row.kind, profile.id));
    return alias;
}

// The checks run in order, and the first that fails decides the verdict and its reason. Only the
// verdict Own carries a login.
FoundRcServer find_rc_server(Context const& context, MountProfile const& profile)
{
    // Who holds the port tells only whom nothing is asked of; the call itself goes only to a program of this user's.
    auto const owner = rc_port_owner(profile);
    if (!owner)
        return { RcServer::None, std::nullopt, owner.error() };
    if (*owner == platform::ListenerOwner::Nobody)
        return { RcServer::None, std::nullopt, nothing_listens(rclone_rc_port(profile)) };
    if (*owner == platform::ListenerOwner::Another)
        return { RcServer::Foreign, std::nullopt, anothers_listens(rclone_rc_port(profile)) };
    auto const login = mount_login(context, profile);
    if (!login)
        return { RcServer::None, std::nullopt, login.error() };
    // Every mount of the profile's is started with a login, so a program that listens where none is known is not one.
    if (!*login)
        return { RcServer::Foreign, std::nullopt, no_login(profile) };

    // A program of this user's that rejects the login or does not answer in time ends as None, not
    // Foreign, because rc_answer fails for both.
    auto const reply = call_rc(context, profile, **login, { .method = "vfs/list", .time_limit = time_to_identify });
    auto const answer = rc_answer(reply);
    if (!answer)
        return { RcServer::None, std::nullopt, answer.error() };

    // A list that cannot be read counts as empty, so the server is then taken for another mount.
    auto const file_systems = read_list(member(*answer, "vfses"), read_text).value_or(Strings {});
    bool const is_own = std::ranges::any_of(file_systems, [&](auto const& name) { return belongs_to(profile, name); });
    auto const place = platform::mount_place(profile.target);
    // The remote alone is not enough. If the target was edited from /a to /b while the mount at /a
    // runs, the remembered place /a differs from /b and the server is Foreign. When no place is
    // remembered, value_or puts the current one in its stead, the comparison holds, and the remote
    // decides.
    if (is_own && last_mount_place(context, profile).value_or(place) == place)
        return { RcServer::Own, *login, "" };
    return { RcServer::Foreign, std::nullopt,
        fmt::format("the remote control on {} serves another mount", rclone_rc_addr(profile)) };
}

}

namespace velto {

}
