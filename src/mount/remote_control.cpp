#include "mount/remote_control.hpp"

#include "base/json.hpp"
#include "base/shell_quote.hpp"
#include "mount/mount_command.hpp"
#include "mount/mount_files.hpp"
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
    return std::ranges::any_of(
        supported_kinds(), [&](SupportedKind const& row) { return remote_name(row.kind, profile.id) == remote; });
}

/// The login gives whoever has it every token in rclone.conf, and any user may listen on a port that no rclone of ours
/// holds, such as one whose rclone has died under its mount. So the login goes only to a program of this user's.
Result<platform::ListenerOwner> listener_of(MountProfile const& profile)
{
    return platform::loopback_listener_owner(rclone_rc_port(profile));
}

/// False where nothing listens.
Result<bool> is_ours_listening(MountProfile const& profile)
{
    switch (TRY(listener_of(profile))) {
    case platform::ListenerOwner::Nobody:
        return false;
    case platform::ListenerOwner::ThisUser:
        return true;
    case platform::ListenerOwner::Another:
        break;
    }
    return failure("a program of another user's listens on {}, so nothing was sent to it", rclone_rc_addr(profile));
}

std::string nothing_listens(MountProfile const& profile)
{
    return fmt::format("nothing listens on {}", rclone_rc_addr(profile));
}

std::string no_login(MountProfile const& profile)
{
    return fmt::format("no login is known for the remote control on {}", rclone_rc_addr(profile));
}

}

bool is_rc_port_ours(MountProfile const& profile)
{
    return listener_of(profile).value_or(platform::ListenerOwner::Another) == platform::ListenerOwner::ThisUser;
}

Result<DisplayedRun> run_rclone_rc(Context const& context, MountProfile const& profile, RcCall const& call)
{
    auto const login = TRY(mount_login(context, profile));
    auto const credentials = login.value_or(shown_rc_credentials());

    Strings arguments { "rc", "--url", rclone_rc_url(profile), "--rc-user", credentials.user };
    auto displayed = arguments;
    displayed.insert(displayed.end(), { "--rc-pass", std::string(redacted) });
    for (auto* list : { &arguments, &displayed }) {
        list->push_back(call.method);
        list->insert(list->end(), call.parameters.begin(), call.parameters.end());
    }
    auto display_line = join_shell_command("rclone", displayed);

    // As rclone would have ended, but without having sent the login to whoever may listen by now.
    if (!TRY(is_ours_listening(profile)))
        return DisplayedRun { std::move(display_line), { .standard_error = nothing_listens(profile), .code = 1 } };
    if (!login)
        return DisplayedRun { std::move(display_line), { .standard_error = no_login(profile), .code = 1 } };

    auto const time_limit = call.time_limit.value_or(context.limits.rclone_call);
    auto const outcome = TRY(run_command(context, arguments, time_limit, credentials.environment()));

    Secrets secrets;
    secrets.add(credentials.password);
    return DisplayedRun { std::move(display_line), secrets.mask(outcome) };
}

std::optional<RcError> rc_error_of(CommandOutcome const& outcome)
{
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

Result<RcReply> ask_rc(Context const& context, MountProfile const& profile, RcCall const& call)
{
    auto const time_limit = call.time_limit.value_or(context.limits.rclone_call);
    if (!platform::can_post_to_loopback()) {
        auto const run = TRY(run_rclone_rc(context, profile, call));
        if (run.outcome.success())
            return RcReply { rc_status_ok, parse_json(run.outcome.standard_output).value_or(Json()), "" };
        if (auto error = rc_error_of(run.outcome))
            return RcReply { error->status, Json(), std::move(error->error) };
        return Failure(on_one_line(run.outcome.standard_error));
    }

    auto const login = TRY(mount_login(context, profile));
    if (!TRY(is_ours_listening(profile)))
        return Failure(nothing_listens(profile));
    if (!login)
        return Failure(no_login(profile));
    auto const& credentials = *login;
    auto parameters = Json::object();
    for (auto const& parameter : call.parameters) {
        auto const [key, value] = split_once(parameter, '=').value_or(std::pair(std::string_view(parameter), ""));
        parameters[std::string(key)] = value;
    }
    auto const url = rclone_rc_url(profile) + call.method;
    constexpr size_t answer_limit = 16 << 20;
    auto const answer = TRY(context.queue.step_aside_if_slow([&] {
        return platform::post_to_loopback(
            url, credentials.user, credentials.password, parameters.dump(), { answer_limit, time_limit });
    }));
    auto reply = parse_json(answer.body).value_or(Json());
    auto error = read_text(member(reply, "error")).value_or("");
    return RcReply { static_cast<int>(answer.status), std::move(reply), std::move(error) };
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

RcServer identify_rc_server(Context const& context, MountProfile const& profile)
{
    // Nothing is asked of a program that is not this user's, whatever it would answer.
    auto const listener = listener_of(profile);
    if (!listener || *listener == platform::ListenerOwner::Nobody)
        return RcServer::None;
    if (*listener == platform::ListenerOwner::Another)
        return RcServer::Foreign;
    // Every mount of the profile's is started with a login, so a program that listens where none is known is not one.
    if (auto const login = mount_login(context, profile); login && !*login)
        return RcServer::Foreign;

    auto const run = run_rclone_rc(context, profile, { .method = "vfs/list", .time_limit = time_to_identify });
    if (!run || !run->outcome.success())
        return RcServer::None;

    auto const answer = parse_json(run->outcome.standard_output).value_or(Json());
    auto const file_systems = read_list(member(answer, "vfses"), read_text).value_or(Strings {});
    bool const is_own = std::ranges::any_of(file_systems, [&](auto const& name) { return belongs_to(profile, name); });
    auto const place = platform::mount_place(profile.target);
    return is_own && last_mount_place(context, profile).value_or(place) == place ? RcServer::Own : RcServer::Foreign;
}

}

namespace velto {

Result<RcReply> ask_rc(Context const& context, RcEndpoint const& server, RcCall const& call)
{
    auto const time_limit = call.time_limit.value_or(context.limits.rclone_call);
    auto const& login = server.login;
    if (!platform::can_post_to_loopback()) {
        // rclone would connect to whoever holds the port by then; this is as near as a look can come.
        if (TRY(platform::loopback_listener_owner(server.port)) != platform::ListenerOwner::ThisUser)
            return failure("no program of this user's listens on 127.0.0.1:{}", server.port);
        Strings arguments { "rc", "--url", server.url, "--rc-user", login.user, call.method };
        arguments.insert(arguments.end(), call.parameters.begin(), call.parameters.end());
        auto const outcome = TRY(run_command(context, arguments, time_limit, login.environment()));
        Secrets secrets;
        secrets.add(login.password);
        auto const masked = secrets.mask(outcome);
        if (masked.success())
            return RcReply { rc_status_ok, parse_json(masked.standard_output).value_or(Json()), "" };
        if (auto error = rc_error_of(masked))
            return RcReply { error->status, Json(), std::move(error->error) };
        return Failure(on_one_line(masked.standard_error));
    }

    auto parameters = Json::object();
    for (auto const& parameter : call.parameters) {
        auto const [key, value] = split_once(parameter, '=').value_or(std::pair(std::string_view(parameter), ""));
        parameters[std::string(key)] = value;
    }
    constexpr size_t answer_limit = 16 << 20;
    auto const answer = TRY(context.queue.step_aside_if_slow([&] {
        return platform::post_to_loopback(
            server.url + call.method, login.user, login.password, parameters.dump(), { answer_limit, time_limit });
    }));
    auto reply = parse_json(answer.body).value_or(Json());
    auto error = read_text(member(reply, "error")).value_or("");
    return RcReply { static_cast<int>(answer.status), std::move(reply), std::move(error) };
}

}
