#include "mount/send_cached_uploads.hpp"

#include "base/json.hpp"
#include "base/scope_exit.hpp"
#include "mount/cached_uploads.hpp"
#include "mount/credentials.hpp"
#include "mount/mount_log.hpp"
#include "mount/remote_control.hpp"
#include "platform/environment.hpp"
#include "platform/process.hpp"
#include "profiles/remote_names.hpp"
#include "rclone/runner.hpp"
#include "rclone/secrets.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace velto {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// How often rclone is asked whether it is done.
constexpr auto poll_interval = 200ms;

/// The least that one question is given, even when the uploads' time is nearly up. rclone answers from what it holds.
constexpr auto time_to_answer = 250ms;

/// For rclone to end once it has been told to, with nothing left to do.
constexpr auto time_to_quit = 5s;

/// Kept of what rclone prints, for its last words.
constexpr size_t kept_output = 65536;

constexpr std::string_view rc_announcement = "Serving remote control on ";

int64_t seconds_of(std::chrono::milliseconds duration)
{
    return std::chrono::ceil<std::chrono::seconds>(duration).count();
}

/// What waits of the remote that the mount serves, in the folder that it uses: only that is sent, or shown, by it.
struct Waiting {
    bool any = false;
    std::optional<uint64_t> count; ///< Not known of a cache that could not be counted, which may hold some.
};

Waiting uploads_waiting(Context const& context, MountProfile const& profile, std::string const& cache_dir)
{
    auto const found = find_cached_uploads(context, profile);
    if (!found)
        return { .any = true, .count = std::nullopt };
    auto const remote = remote_name(profile.kind, profile.id);
    auto const here = std::ranges::find_if(*found, [&](CachedUploads const& uploads) {
        return uploads.remote == remote && platform::paths.are_equal(uploads.cache_dir, cache_dir);
    });
    if (here == found->end() || here->count == 0)
        return { .any = false, .count = 0 };
    return { .any = true, .count = here->count };
}

std::string_view flag_name(std::string_view token)
{
    return token.substr(0, token.find('='));
}

/// Drops the options that `leave_out` names, with their values. A value follows its flag, after "=" or as the next
/// word; a switch is followed by the next flag.
template<typename Predicate>
Strings without(Strings const& tokens, Predicate const& leave_out)
{
    Strings kept;
    for (size_t index = 0; index < tokens.size(); ++index) {
        auto const& token = tokens[index];
        if (!leave_out(token))
            kept.push_back(token);
        else if (!token.contains('=') && index + 1 < tokens.size() && !tokens[index + 1].starts_with('-'))
            ++index;
    }
    return kept;
}

/// The remote control is the sender's own. The others would send rclone's words elsewhere than to us, or keep back
/// the line in which it says where its remote control listens.
bool is_left_out(std::string_view token)
{
    static constexpr std::array<std::string_view, 9> logging {
        "--log-file",
        "--log-level",
        "--log-format",
        "--use-json-log",
        "--syslog",
        "--syslog-facility",
        "-q",
        "--quiet",
        "--stats-log-level",
    };
    auto const name = flag_name(token);
    return name == "--rc" || name.starts_with("--rc-") || std::ranges::find(logging, name) != logging.end();
}

/// The mount's own line, serving over HTTP instead: the same remote, rclone.conf and options, with the cache that was
/// counted. Each of its servers takes a port that the system hands out, which no other program can hold while rclone
/// runs, and has a login of its own that only ever reaches rclone through the environment.
Result<Strings> serve_arguments(MountCommand const& command, std::string const& cache_dir, std::string const& user)
{
    // A mount's line begins with "mount", the remote and the target.
    auto const words = command.arguments();
    if (words.size() < 3 || words[0] != "mount")
        return failure("the mount's line cannot be served");
    Strings arguments { "serve", "http", words[1] };
    auto const options = without(Strings(words.begin() + 3, words.end()), is_left_out);
    arguments.insert(arguments.end(), options.begin(), options.end());
    // The last of a flag given twice counts. The files were written long ago, and nothing writes them now, so they
    // need not wait the usual moment before they are sent.
    arguments.insert(arguments.end(),
        { "--vfs-cache-mode", "full", "--vfs-write-back", "0s", "--cache-dir", cache_dir, "--addr", "127.0.0.1:0",
            "--user", user, "--rc", "--rc-addr", "127.0.0.1:0", "--rc-user", user });
    return arguments;
}

/// The word that rclone refused, as it was given: "unknown flag: --allow-other", or "unknown shorthand flag: 'o' in
/// -o". A mount takes flags that serving does not.
std::optional<std::string> refused_flag(std::string_view output)
{
    auto const word_after = [&](std::string_view marker, size_t from) -> std::optional<std::string> {
        auto const at = output.find(marker, from);
        if (at == std::string_view::npos)
            return std::nullopt;
        auto const word = output.substr(at + marker.size());
        return std::string(word.substr(0, word.find_first_of(" \t\r\n")));
    };
    if (auto flag = word_after("unknown flag: ", 0))
        return flag;
    if (auto const at = output.find("unknown shorthand flag: "); at != std::string_view::npos)
        return word_after("' in ", at);
    return std::nullopt;
}

/// Where rclone says that its remote control listens, once it has said so on a whole line.
std::optional<RcEndpoint> announced_endpoint(std::string_view output, RcCredentials const& login)
{
    auto const at = output.find(rc_announcement);
    if (at == std::string_view::npos)
        return std::nullopt;
    auto const rest = output.substr(at + rc_announcement.size());
    auto const end = rest.find_first_of(" \t\r\n");
    if (end == std::string_view::npos)
        return std::nullopt;
    auto const url = rest.substr(0, end);

    constexpr std::string_view loopback = "http://127.0.0.1:";
    if (!url.starts_with(loopback) || !url.ends_with('/'))
        return std::nullopt;
    auto const digits = url.substr(loopback.size(), url.find('/', loopback.size()) - loopback.size());
    uint16_t port = 0;
    auto const [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || stop != digits.data() + digits.size() || port == 0)
        return std::nullopt;
    return RcEndpoint { port, std::string(url), login };
}

/// The rclone that sends, and what it has printed.
struct Sender {
    platform::Process rclone;
    std::string output;

    /// Takes in what rclone prints for about that long, so that it never waits for us to read it.
    void listen(std::chrono::milliseconds duration)
    {
        std::string standard_output;
        auto const until = Clock::now() + duration;
        do {
            rclone.collect(standard_output, output, std::chrono::milliseconds(5));
        } while (Clock::now() < until);
        if (output.size() > 2 * kept_output)
            output.erase(0, output.size() - kept_output);
    }

    /// Once rclone has ended, the rest of what it printed.
    void listen_to_the_end()
    {
        std::string standard_output;
        while (rclone.collect(standard_output, output, std::chrono::milliseconds(5))) { }
    }
};

/// rclone's last complaint, less its answers to our questions.
std::string last_words(Sender const& sender, Secrets const& secrets)
{
    auto const output = secrets.mask(sender.output);
    auto lines = split_lines(output);
    std::erase_if(lines, [](std::string_view line) { return line.contains("rc: \"vfs/stats\""); });
    auto const complaint = last_complaint(join(lines, "\n"));
    return complaint.empty() ? "" : fmt::format(" ({})", complaint);
}

/// Waits until rclone says where its remote control listens. Nothing when it ends without having said so.
Result<std::optional<RcEndpoint>> wait_for_remote_control(Context const& context, Sender& sender,
    RcCredentials const& login, Secrets const& secrets, Clock::time_point deadline)
{
    while (true) {
        auto const code = sender.rclone.exit_code();
        context.queue.step_aside([&] { code ? sender.listen_to_the_end() : sender.listen(poll_interval / 4); });
        if (auto endpoint = announced_endpoint(sender.output, login))
            return endpoint;
        if (code)
            return std::nullopt;
        if (context.queue.quitting().stop_requested())
            return failure("Velto is quitting");
        if (Clock::now() >= deadline)
            return failure("rclone's remote control did not start{}", last_words(sender, secrets));
    }
}

struct Started {
    Sender sender;
    RcEndpoint remote_control;
};

/// Starts rclone, and waits until its remote control listens. A flag that only a mount takes is left out, and rclone
/// started again without it.
Result<Started> start_sender(Context const& context, Strings arguments, Environment const& environment,
    RcCredentials const& login, Secrets const& secrets, Clock::time_point deadline)
{
    for (auto tries = arguments.size(); tries > 0; --tries) {
        Sender sender { TRY(start_bound_rclone(arguments, environment)) };
        auto const endpoint = wait_for_remote_control(context, sender, login, secrets, deadline);
        if (!endpoint) {
            sender.rclone.end();
            return Failure(endpoint.error());
        }
        if (auto const& listening = *endpoint)
            return Started { std::move(sender), *listening };
        sender.rclone.end();

        auto const refused = refused_flag(sender.output);
        auto fewer = without(arguments,
            [&](std::string_view token) { return refused && (token == *refused || flag_name(token) == *refused); });
        if (fewer.size() == arguments.size())
            return failure("rclone ended with exit code {}{}", sender.rclone.exit_code().value_or(-1),
                last_words(sender, secrets));
        arguments = std::move(fewer);
    }
    return failure("rclone refused every option");
}

/// What rclone still has to send. Figures that it does not give, as before its cache is loaded, are no answer.
Result<uint64_t> uploads_left(Context const& context, RcEndpoint const& server, Clock::time_point deadline)
{
    auto const time_left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    auto const asked = call_rc(context, server,
        { .method = "vfs/stats", .time_limit = std::max<std::chrono::milliseconds>(time_left, time_to_answer) });
    // While the storage keeps it waiting, rclone may leave the question open until the time is up.
    if (!asked && Clock::now() >= deadline)
        return failure("rclone did not answer in time");
    auto const reply = TRY(asked);
    // rclone serves its remote control before it has reached the storage, and its files only once it has.
    if (reply.error.contains("no VFS active"))
        return failure("rclone has not reached the storage");
    if (reply.status != rc_status_ok)
        return Failure(
            on_one_line(reply.error.empty() ? fmt::format("the remote control answered with status {}", reply.status)
                                            : reply.error));
    uint64_t left = 0;
    for (std::string_view const name : { "uploadsQueued", "uploadsInProgress" }) {
        auto const& count = member(member(reply.answer, "diskCache"), name);
        if (!count.is_number_unsigned())
            return failure("rclone gave no count of the uploads in its cache");
        left += count.get<uint64_t>();
    }
    return left;
}

/// Once all is sent, rclone is told to go, and given a moment to end by itself.
void quit(Context const& context, Started& started)
{
    auto& sender = started.sender;
    std::ignore = call_rc(context, started.remote_control, { .method = "core/quit", .time_limit = time_to_quit });
    auto const until = Clock::now() + time_to_quit;
    while (!sender.rclone.exit_code() && Clock::now() < until)
        context.queue.step_aside([&] { sender.listen(poll_interval / 4); });
}

}

Result<> send_cached_uploads(
    Context const& context, MountProfile const& profile, MountCommand const& command, std::string const& cache_dir)
{
    auto const waiting = uploads_waiting(context, profile, cache_dir);
    if (!waiting.any)
        return {};

    // The uploads' own limit, as at an unmount; the mount's begins once they are sent.
    auto const limit = context.limits.uploads;
    auto const deadline = Clock::now() + limit;
    auto left = waiting.count;
    auto const not_sent = [&](std::string_view how, std::string_view why) {
        auto const what = left ? fmt::format("{} upload(s)", *left) : std::string("the uploads");
        return failure("{} left in rclone's cache '{}' {}{}; they stay there, and a mount would show them empty, so "
                       "mount again once the storage answers",
            what, cache_dir, how, why);
    };

    auto const login = TRY(new_rc_credentials());
    // Its files are served to no one: nobody is given this.
    auto const files_password = TRY(new_rc_credentials()).password;
    Secrets secrets;
    secrets.add(login.password);
    secrets.add(files_password);
    Environment const environment { { "RCLONE_RC_PASS", login.password }, { "RCLONE_PASS", files_password } };

    auto const arguments = TRY(serve_arguments(command, cache_dir, login.user));
    auto started = start_sender(context, arguments, environment, login, secrets, deadline);
    if (!started)
        return not_sent("could not be sent", fmt::format(" ({})", started.error()));
    auto& sender = started->sender;
    // The cache is the mount's from now on, and two rclones must never keep it at once.
    ScopeExit const ended([&] { sender.rclone.end(); });

    std::string reason;
    while (true) {
        auto const asked = uploads_left(context, started->remote_control, deadline);
        if (asked && *asked == 0) {
            quit(context, *started);
            return {};
        }
        if (asked) {
            left = *asked;
            reason.clear();
        } else {
            reason = asked.error();
        }
        if (auto const code = sender.rclone.exit_code()) {
            sender.listen_to_the_end();
            return not_sent(
                fmt::format("could not be sent: rclone ended with exit code {}", *code), last_words(sender, secrets));
        }
        if (context.queue.quitting().stop_requested())
            return failure("Velto is quitting");
        if (Clock::now() >= deadline)
            break;
        context.queue.step_aside([&] { sender.listen(poll_interval); });
    }
    sender.listen(std::chrono::milliseconds(0));
    auto why = last_words(sender, secrets);
    if (why.empty() && !reason.empty())
        why = fmt::format(" ({})", reason);
    return not_sent(fmt::format("were not sent within {} s", seconds_of(limit)), why);
}

}
