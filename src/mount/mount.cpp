#include "mount/mount.hpp"

#include "base/json.hpp"
#include "base/scope_exit.hpp"
#include "base/utf8.hpp"
#include "mount/adaptive_control.hpp"
#include "mount/cache_notes.hpp"
#include "mount/cached_uploads.hpp"
#include "mount/mount_command.hpp"
#include "mount/mount_failure.hpp"
#include "mount/mount_log.hpp"
#include "mount/mount_login.hpp"
#include "mount/mount_place.hpp"
#include "mount/mounting_lock.hpp"
#include "mount/remote_control.hpp"
#include "mount/send_cached_uploads.hpp"
#include "platform/files.hpp"
#include "platform/mounts.hpp"
#include "platform/read_file.hpp"
#include "profiles/held_by_another.hpp"
#include "profiles/kinds.hpp"
#include "profiles/normalize.hpp"
#include "profiles/remote_names.hpp"
#include "profiles/store.hpp"
#include "rclone/secrets.hpp"

#include <thread>

namespace velto {

namespace {

using Clock = std::chrono::steady_clock;

/// Quitting waits this long for a mount that has just been started.
constexpr std::chrono::seconds usual_time_to_mount { 2 };

int64_t seconds_of(std::chrono::milliseconds duration)
{
    return std::chrono::ceil<std::chrono::seconds>(duration).count();
}

Failure start_failure(std::string_view reason)
{
    return failure("Failed to start rclone mount: {}", reason);
}

Result<MountProfile> connected_profile(Context const& context, std::string_view id)
{
    auto const profiles = TRY(read_profiles(context));
    auto profile = TRY(find_profile(profiles, id));
    auto const kind = TRY(supported_kind(profile.kind));
    if (!is_connected(profile))
        return Failure(kind.connect_first);
    if (!TRY(remote_exists(context, profile.kind, profile.id)))
        return Failure(kind.remote_missing);
    return profile;
}

Result<> wait_for_mount(
    Context const& context, platform::Process& rclone, std::string const& target, Clock::time_point deadline)
{
    auto const start = Clock::now();
    while (!platform::is_mounted(target)) {
        if (auto const code = rclone.exit_code())
            return failure("rclone ended with exit code {}", *code);
        if (context.queue.quitting().stop_requested() && Clock::now() - start >= usual_time_to_mount)
            return failure("Velto is quitting");
        if (Clock::now() >= deadline) {
            rclone.end();
            return failure("no mount after {} s", seconds_of(context.limits.mount));
        }
        // Reading the mount table costs no more than a few system calls, and FUSE is mostly there within
        // milliseconds, so a coarser poll would only make every mount seem slower than rclone by hand.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return {};
}

/// A mount is in the mount table before rclone has asked the storage anything, so only reading the root tells that
/// the storage can be reached. It is read through the mount's own remote control, with the mount's own options, and
/// into the mount's own listing, which the user's first look into the folder then finds ready.
Result<> check_storage_answers(Context const& context, MountProfile const& profile, Clock::time_point deadline)
{
    auto const no_answer = failure("no answer from the storage within {} s", seconds_of(context.limits.mount));
    auto const time_left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (time_left <= std::chrono::milliseconds::zero())
        return no_answer;

    auto const reply = ask_rc(context, profile, { .method = "vfs/refresh", .time_limit = time_left });
    if (!reply)
        return Clock::now() >= deadline ? no_answer : Failure(reply.error());
    if (reply->status != rc_status_ok)
        return Failure(
            on_one_line(reply->error.empty() ? fmt::format("the remote control answered with status {}", reply->status)
                                             : reply->error));

    // rclone answers for each folder, the root being "", with "OK" or the error. A source folder that does not exist
    // yet reads as empty, and is made by the first write into it.
    auto const root = read_text(member(member(reply->answer, "result"), "")).value_or("");
    if (root != "OK")
        return Failure(on_one_line(root.empty() ? "the remote control gave no answer for the root" : root));
    return {};
}

/// Leaves nothing mounted of an rclone that is given up.
void take_back(Context const& context, platform::Process& rclone, std::string const& target)
{
    rclone.end();
    // Ended by force, rclone leaves a dead mount behind.
    if (platform::is_mounted(target)) {
        if (auto const unmount = platform::unmount_command(target).launch)
            std::ignore = run_shell_command(context, *unmount);
    }
}

/// rclone may quote its remote's settings, such as an address with a password in it.
Secrets secrets_of_remote(Context const& context, MountProfile const& profile)
{
    Secrets secrets;
    secrets.add(read_remote(context, profile.kind, profile.id).value_or(std::nullopt));
    return secrets;
}

std::string complaint_in(Context const& context, MountProfile const& profile, std::string const& log_path)
{
    auto const log = repair_utf8(platform::read_file_tail(log_path, 65536).value_or(""));
    return last_complaint(secrets_of_remote(context, profile).mask(log));
}

/// The profile's `mount-*.lock` is held, so a login that is there already belongs to a mount that runs, if a program of
/// this user's holds the port, and else to one that has gone without its login being forgotten, such as one whose
/// rclone was killed. That one is never given to the new mount: whoever caught it once rclone had freed its port would
/// get in.
Result<RcCredentials> make_mount_login(Context const& context, MountProfile const& profile)
{
    if (auto made = TRY(create_mount_login(context, profile)))
        return std::move(*made);
    if (TRY(rc_port_owner(profile)) == platform::ListenerOwner::ThisUser)
        return start_failure(
            fmt::format("a mount of this profile holds its remote control port {} already", rclone_rc_port(profile)));
    auto const path = TRY(mount_login_path(context, profile));
    if (auto const removed = platform::remove_file(path); !removed)
        return start_failure(fmt::format("'{}' could not be removed: {}", path, removed.error()));
    if (auto made = TRY(create_mount_login(context, profile)))
        return std::move(*made);
    return start_failure("another program has just made a login for this profile's mount");
}

Result<> start_mount(Context const& context, MountProfile const& profile, MountCommand command)
{
    TRY(check_target(profile.target));
    if (auto const usable = platform::check_mount_target(profile.target); !usable)
        return start_failure(usable.error());
    if (profile.auto_create_target) {
        TRY(context.queue.step_aside_if_slow([&] { return platform::create_mount_target(profile.target); })
                .or_explain("Failed to create target directory '{}': {}", profile.target));
    }

    // Two mounts of one profile can be under way at once, at two targets. Each needs the log to itself until it has
    // read its reason from there.
    auto const log_path = TRY(mount_log_path(context, profile));
    auto const log_claim = context.queue.claim(log_path);
    auto const log = TRY(
        platform::File::create_private(log_path).or_explain("Failed to open rclone mount log '{}': {}", log_path));

    // Noted beforehand too, since the application may end while it waits; but never over a mount that still runs.
    if (!platform::is_mounted(last_mount_place(context, profile).value_or("")))
        remember_mount_place(context, profile);
    // Where the uploads that it may leave behind are found, wherever Velto is started from next.
    auto const cache_dir = TRY(rclone_cache_dir(profile).or_explain("Failed to start rclone mount: {}"));
    remember_cache_dir(context, profile, cache_dir);
    // What an earlier mount left unsent there goes first, since a listing made before it is sent shows it empty.
    if (auto const sent = send_cached_uploads(context, profile, command, cache_dir); !sent)
        return start_failure(secrets_of_remote(context, profile).mask(sent.error()));
    auto const login = TRY(make_mount_login(context, profile));
    command.environment = login.environment();
    auto const deadline = Clock::now() + context.limits.mount;
    auto started_rclone = start_detached_rclone(command.arguments(), command.environment, log);
    if (!started_rclone)
        forget_mount_login(context, profile, login);
    auto rclone = TRY(std::move(started_rclone));
    // A mount that is left to run keeps its login, for this run or the next.
    ScopeExit const forget_if_ended([&] {
        if (rclone.exit_code())
            forget_mount_login(context, profile, login);
    });

    auto const mounted
        = context.queue.step_aside([&] { return wait_for_mount(context, rclone, profile.target, deadline); });
    blot_out_password_in_log(context, profile);
    if (!mounted) {
        auto complaint = complaint_in(context, profile, log_path);
        if (auto const users_log = command.value_of("--log-file"); users_log && complaint.empty())
            complaint = complaint_in(context, profile, *users_log);
        if (auto known = known_mount_failure(complaint, rclone_rc_port(profile)))
            return Failure(std::move(*known));
        return start_failure(complaint.empty() ? mounted.error() : fmt::format("{} ({})", complaint, mounted.error()));
    }
    if (auto const answers = check_storage_answers(context, profile, deadline); !answers) {
        take_back(context, rclone, profile.target);
        return start_failure(secrets_of_remote(context, profile).mask(answers.error()));
    }
    remember_mount_place(context, profile);
    return {};
}

/// Adaptive control must not keep an older rclone, such as Debian 12's, from mounting at all. Returns the line that
/// ran.
Result<std::string> start_mount_on_any_rclone(Context const& context, MountProfile const& profile, MountCommand command)
{
    auto started = start_mount(context, profile, command);
    if (!started && started.error().contains(fmt::format("unknown flag: {}", min_free_space_flag))
        && !profile.options.contains(min_free_space_flag)) {
        command.drop_option(min_free_space_flag);
        started = start_mount(context, profile, command);
    }
    TRY(started);
    return command.display_line();
}

/// The profile's rclone, still serving the place where the profile was mounted before its target was edited, holds the
/// port, and a second one would only say that the address is in use.
Result<> check_not_mounted_elsewhere(Context const& context, MountProfile const& profile)
{
    auto const place = last_mount_place(context, profile);
    if (!place || *place == platform::mount_place(profile.target) || !platform::is_mounted(*place))
        return {};
    auto elsewhere = profile;
    elsewhere.target = *place;
    if (identify_rc_server(context, elsewhere) != RcServer::Own)
        return {};
    return failure("Profile '{}' is still mounted at '{}'. Unmount it first.", profile.name, *place);
}

Result<Completed> mount_claimed(Context const& context, MountProfile const& profile)
{
    auto const command = TRY(mount_command_for_app(context, profile));
    ActionReport report { .kind = "mount", .target = profile.target, .command = command.display_line() };
    if (!platform::is_mounted(profile.target)) {
        TRY(check_not_mounted_elsewhere(context, profile));
        report.command = TRY(start_mount_on_any_rclone(context, profile, command));
        report.message = fmt::format("Mounted '{}'.", profile.name);
    } else if (identify_rc_server(context, profile) == RcServer::Own) {
        report.message = fmt::format("Mount is already available at '{}'.", profile.target);
    } else {
        return start_failure(
            fmt::format("another mount, or a dead one, is at '{}'; unmount it first.", profile.target));
    }
    return Completed { profile.id, std::move(report) };
}

}

Result<Completed> mount_profile(Context const& context, std::string_view id)
{
    auto profile = TRY(connected_profile(context, id));
    // One stored before the limit was checked says so, rather than that no mount line could be built for it.
    TRY(check_target_length(profile.target));
    while (true) {
        auto const target = profile.target;
        auto const claim = context.queue.claim(platform::mount_place(target));
        // A delete, of this process or another, may be under way. It waits for the lock as long as the mount comes up.
        auto const mounting = TRY(lock_mounting(context, id));
        if (!mounting)
            return held_by_another_program(TRY(mounting_lock_path(context, id)));

        // The claim may have had to wait for an unmount or a delete, and the profile been edited or deleted meanwhile.
        profile = TRY(connected_profile(context, id));
        if (profile.target == target)
            return remote_alias(profile).apply(mount_claimed(context, profile));
    }
}

}
