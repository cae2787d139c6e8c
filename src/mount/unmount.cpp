#include "mount/unmount.hpp"

#include "base/json.hpp"
#include "mount/cached_uploads.hpp"
#include "mount/mount_log.hpp"
#include "mount/mount_login.hpp"
#include "mount/remote_control.hpp"
#include "mount/whose_mount.hpp"
#include "platform/environment.hpp"
#include "platform/https.hpp"
#include "platform/mounts.hpp"
#include "profiles/kinds.hpp"
#include "profiles/normalize.hpp"
#include "profiles/store.hpp"

#include <algorithm>
#include <thread>

namespace velto {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Without a profile, nothing of ours would ever mount the remote again, nor knows where its rclone would answer.
constexpr auto uploads_unknown_without_profile
    = "Unmount completed, but rclone could not be asked about uploads, and no profile belongs to this mount to send "
      "any that wait.";

constexpr std::chrono::milliseconds between_questions = 200ms;

/// Asks until the answer is yes, the time is up or the application quits. Other commands run between the questions.
template<typename Question>
bool wait_until(Context const& context, std::chrono::milliseconds time_limit, Question const& is_so)
{
    auto const deadline = Clock::now() + time_limit;
    while (!is_so()) {
        if (Clock::now() >= deadline || context.queue.quitting().stop_requested())
            return false;
        context.queue.step_aside([] { std::this_thread::sleep_for(between_questions); });
    }
    return true;
}

/// Why a run of rclone failed, on one line.
std::string reason_of(CommandOutcome const& outcome)
{
    auto reason = on_one_line(outcome.standard_error);
    return reason.empty() ? fmt::format("exit code {}", outcome.code) : reason;
}

/// How many uploads wait, or why rclone could not be asked.
using PendingUploads = Result<uint64_t>;

/// What rclone's records say: those that say so, or else why one could not be read, which may be one more.
PendingUploads unsent_of(UnsentRecords const& unsent)
{
    if (unsent.count > 0 || !unsent.unreadable)
        return unsent.count;
    return failure("'{}' in its cache cannot be read ({})", unsent.unreadable->path, unsent.unreadable->reason);
}

/// What waits, and where the mount's rclone keeps its records of what it has still to send.
struct Uploads {
    PendingUploads count = 0; ///< Fails where a record that may be one could not be read.
    std::optional<std::string> records; ///< None for a mount without a disk cache.
};

Result<Uploads> pending_uploads(Context const& context, MountProfile const& profile, RcCredentials const& login,
    std::chrono::milliseconds time_limit)
{
    auto const statistics
        = TRY(rc_answer(call_rc(context, profile, login, { .method = "vfs/stats", .time_limit = time_limit })));

    // A mount without a disk cache has no such figures, and uploads nothing late.
    auto const& cache = member(statistics, "diskCache");
    if (!cache.is_object())
        return Uploads {};
    uint64_t queued = 0;
    for (std::string_view const name : { "uploadsQueued", "uploadsInProgress" }) {
        if (auto const& count = member(cache, name); count.is_number_unsigned())
            queued += count.get<uint64_t>();
    }
    auto const& records = member(cache, "pathMeta");
    if (!records.is_string())
        return failure("rclone did not say where its cache keeps its records");
    Uploads uploads { queued, records.get<std::string>() };
    // A file just closed may not be queued yet, while its record already says that it is to be sent. While some are
    // queued the wait goes on anyway, and what the mount leaves is counted once it has ended.
    if (queued == 0)
        uploads.count = unsent_of(TRY(count_unsent_records(context, *uploads.records)));
    return uploads;
}

/// What an unmount's wait for the uploads left.
struct Drained {
    PendingUploads pending;
    std::optional<std::string> records; ///< As the mount's rclone named them.
};

/// rclone writes a record anew as a file is closed, so one that cannot be read for this long is not being written.
constexpr std::chrono::milliseconds time_to_write_a_record = 1s;

/// Waits for the uploads, but no longer than the uploads' time, which the page announces, and gives what remains of
/// them. Other commands run between the questions.
Drained drain_uploads(Context const& context, MountProfile const& profile, RcCredentials const& login)
{
    auto const deadline = Clock::now() + context.limits.uploads;
    std::optional<PendingUploads> pending;
    std::optional<std::string> records;
    auto unreadable_since = Clock::time_point::max();
    while (true) {
        // Each question has what is left of the wait, however little.
        auto const time_left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        auto asked = pending_uploads(context, profile, login, std::max(time_left, 1ms));
        if (asked)
            records = asked->records;
        bool const unreadable = asked && !asked->count;
        unreadable_since = unreadable ? std::min(unreadable_since, Clock::now()) : Clock::time_point::max();
        bool const may_be_written = unreadable && Clock::now() - unreadable_since < time_to_write_a_record;

        // On a busy machine a question alone may take seconds, and one that the end of the wait cuts short takes
        // nothing from what an earlier answer counted.
        if (!pending || asked || Clock::now() < deadline)
            pending = asked ? std::move(asked->count) : PendingUploads(Failure(asked.error()));
        if ((pending->value_or(0) == 0 && !may_be_written) || Clock::now() + between_questions >= deadline
            || context.queue.quitting().stop_requested())
            return { std::move(*pending), std::move(records) };
        context.queue.step_aside([] { std::this_thread::sleep_for(between_questions); });
    }
}

/// Once the mount is gone, its rclone's records say what it left: a file that was closed only as the mount ended among
/// them.
PendingUploads left_behind(Context const& context, Drained const& drained)
{
    if (!drained.records)
        return drained.pending;
    // A count that could not be made takes nothing from what rclone said.
    auto counted = count_unsent_records(context, *drained.records);
    if (counted || drained.pending.value_or(1) == 0)
        return counted ? unsent_of(*counted) : PendingUploads(Failure(counted.error()));
    return drained.pending;
}

/// What the user should know of an unmount that went well.
std::string completed_message(PendingUploads const& pending, bool has_profile)
{
    if (!has_profile && !pending)
        return uploads_unknown_without_profile;
    if (!pending)
        return fmt::format("Unmount completed, but rclone could not be asked about uploads ({}); any that wait will be "
                           "sent at the next mount.",
            pending.error());
    if (*pending > 0)
        return fmt::format(
            "Unmount completed, but {} upload(s) are still waiting; they will be sent at the next mount.", *pending);
    return "Unmount completed.";
}

Result<DisplayedRun> unmount_through_system(Context const& context, std::string const& target)
{
    auto const command = platform::unmount_command(target);
    if (!command.launch)
        return DisplayedRun { command.display_line, { .standard_error = command.launch.error(), .code = 1 } };
    return DisplayedRun { command.display_line, TRY(run_shell_command(context, *command.launch)) };
}

/// How an unmount went, and how many uploads it left behind.
struct Unmounted {
    DisplayedRun run;
    PendingUploads pending;
    bool has_profile = true; ///< A profile of ours would mount the remote again, and send what it left.
};

/// For a mount whose rclone cannot be asked, because it has died or its profile is gone, and for all that is not ours.
Result<Unmounted> unmount_ownerless(Context const& context, MountAt const& mount)
{
    auto const mounts = platform::mounts_at({ &mount.target, 1 });
    auto run = TRY(unmount_through_system(context, mount.target));
    bool const was_rclone = !mounts.empty() && mounts.front().fs_type.contains("rclone");
    auto pending = was_rclone ? PendingUploads(Failure("no profile's rclone answers for this mount")) : 0;
    return Unmounted { std::move(run), std::move(pending), mount.has_profile };
}

Result<DisplayedRun> unmount_through_rclone(
    Context const& context, MountProfile const& profile, RcCredentials const& login)
{
    // rclone answers at once and leaves afterwards.
    RcCall const quit { .method = "core/quit" };
    auto run = rc_run(profile, quit, call_rc(context, profile, login, quit));
    auto const is_gone = [&] { return !platform::is_mounted(profile.target); };
    if (run.outcome.success() && !wait_until(context, context.limits.mount, is_gone))
        run.outcome = { .standard_error = "rclone was told to quit, but the mount is still there.", .code = 1 };
    return run;
}

/// Whether the rclone that was started with this login may still hold the profile's port. A new mount of the profile
/// is given a new login only once no program of this user's holds the port, so one that holds it under another login
/// is such a mount.
Result<bool> may_hold_port(Context const& context, MountProfile const& profile, RcCredentials const& login)
{
    if (TRY(rc_port_owner(profile)) != platform::ListenerOwner::ThisUser)
        return false;
    return TRY(mount_login(context, profile)) == login;
}

/// Told to go, rclone may free the port at any moment, and whoever takes it then would be sent what goes there; so it
/// is watched without a word. False while it may still be there when the time is up, and while who holds the port
/// cannot be learnt.
bool see_rclone_off(
    Context const& context, MountProfile const& profile, RcCredentials const& login, std::chrono::milliseconds time)
{
    return wait_until(context, time, [&] { return !may_hold_port(context, profile, login).value_or(true); });
}

/// A sandboxed program may still have a copy of a mount that the system ended, and then rclone never hears that ours
/// has gone. The quit goes with the login of the rclone that was told to go, which a new mount of the profile on the
/// port refuses, and only over a connection that is checked, since rclone may leave between a look at the port and
/// the call. An rclone that was told by the remote control itself needs no second call.
void tell_rclone_to_quit_again(Context const& context, MountProfile const& profile, RcCredentials const& login)
{
    // rclone answers a quit at once, so one that is silent this long is hung, and the unmount need not wait for it.
    constexpr std::chrono::milliseconds time_to_answer = 10s;
    if (platform::system_can_unmount_rclone() && platform::can_post_to_loopback())
        std::ignore = call_rc(context, profile, login, { .method = "core/quit", .time_limit = time_to_answer });
}

/// The uploads have had their time. `login` is the one that the mount's rclone answered to.
Result<DisplayedRun> end_mount(Context const& context, MountProfile const& profile, RcCredentials const& login)
{
    auto run = TRY(platform::system_can_unmount_rclone() ? unmount_through_system(context, profile.target)
                                                         : unmount_through_rclone(context, profile, login));
    if (!run.outcome.success())
        return run;
    // Until rclone has ended it holds the port, and the profile could not be mounted again.
    bool has_left = see_rclone_off(context, profile, login, 2s);
    if (!has_left) {
        tell_rclone_to_quit_again(context, profile, login);
        has_left = see_rclone_off(context, profile, login, 15s);
    }
    if (has_left)
        forget_mount_login(context, profile, login);
    return run;
}

/// Gives the uploads their time, and asks whether the application quits meanwhile.
Result<Drained> wait_for_uploads(Context const& context, MountProfile const& profile, RcCredentials const& login)
{
    blot_out_password_in_log(context, profile); // In case the application ended while it was mounting.
    auto drained = drain_uploads(context, profile, login);
    if (context.queue.quitting().stop_requested())
        return failure("Velto is quitting, so the mount stays.");
    return drained;
}

/// `login` is the one that the mount's rclone answered to.
Result<Unmounted> unmount_profile(Context const& context, MountProfile const& profile, RcCredentials const& login)
{
    auto const drained = TRY(wait_for_uploads(context, profile, login));
    auto run = TRY(end_mount(context, profile, login));
    auto pending = run.outcome.success() ? left_behind(context, drained) : drained.pending;
    return Unmounted { std::move(run), std::move(pending) };
}

/// Uploads that an earlier unmount left behind are sent only by a mount of their remote that keeps its cache in the
/// same folder. Its remote goes with the profile, whichever kind it was made for.
Result<> check_no_cached_uploads(Context const& context, MountProfile const& profile)
{
    auto const waiting = find_cached_uploads(context, profile);
    if (!waiting)
        return failure("Profile '{}' was not deleted: its uploads in rclone's cache could not be counted: {}",
            profile.name, waiting.error());
    if (waiting->empty())
        return {};

    // No count says what to do with what cannot be read, so that is told first.
    for (auto const& uploads : *waiting) {
        if (!uploads.unreadable)
            continue;
        auto const& [path, reason, is_note] = *uploads.unreadable;
        if (is_note)
            return failure("Profile '{}' was not deleted: '{}', which notes the folders where its mounts kept rclone's "
                           "cache, cannot be read ({}), so uploads may wait in any of them. Make sure that none wait "
                           "there, then remove that note by hand and delete the profile again.",
                profile.name, path, reason);
        return failure("Profile '{}' was not deleted: '{}' in rclone's cache cannot be read ({}), so it may be an "
                       "upload that waits. Mount the profile once so that rclone sends what waits; if nothing there "
                       "is still to be sent, remove it by hand and delete the profile again.",
            profile.name, path, reason);
    }

    auto const& [kind, remote, cache_dir, count, unreadable] = waiting->front();
    auto const row = supported_kind(kind);
    auto const label = row ? row->label : "";
    if (kind != profile.kind)
        return failure("Profile '{}' was not deleted: {} upload(s) to its former {} storage wait in rclone's cache "
                       "'{}', and a mount of the profile as it is now will not send them. Save it as {} again and "
                       "mount it once, or delete the folders '{}' in that cache's vfs and vfsMeta by hand.",
            profile.name, count, label, cache_dir, label, remote);
    if (!platform::paths.are_equal(cache_dir, rclone_cache_dir(profile).value_or("")))
        return failure("Profile '{}' was not deleted: {} upload(s) to its {} storage wait in rclone's cache '{}', "
                       "which its mount no longer uses. Mount it once with --cache-dir '{}' so that they are sent, or "
                       "delete the folders '{}' in that cache's vfs and vfsMeta by hand.",
            profile.name, count, label, cache_dir, cache_dir, remote);
    return failure("Profile '{}' was not deleted: {} upload(s) to its {} storage wait in rclone's cache '{}'. Mount "
                   "the profile once so that they are sent.",
        profile.name, count, label, cache_dir);
}

/// The claims and the lock on mounting are held.
Result<> unmount_mounted_profile(Context const& context, MountPlaces const& places, MountProfile const& profile)
{
    auto const mount = places.mount_of(context, profile);
    if (!mount)
        return check_no_cached_uploads(context, profile);
    // Its rclone may come back, or leave its uploads in the cache for the next mount: either needs the remote.
    auto const owner = mount->mounted_owner();
    if (!owner || !mount->owner_login)
        return failure("Profile '{}' was not deleted: its mount at '{}' does not answer. Unmount it first.",
            profile.name, mount->target);
    auto const& mounted = *owner;

    // Once its remote is gone, rclone could never send them.
    auto const pending = TRY(wait_for_uploads(context, mounted, *mount->owner_login)).pending;
    if (!pending)
        return failure("Profile '{}' was not deleted: rclone could not be asked about its uploads ({}), so its mount "
                       "stays.",
            profile.name, pending.error());
    if (*pending > 0)
        return failure("Profile '{}' was not deleted: {} upload(s) are still waiting, so its mount stays to send them.",
            profile.name, *pending);

    auto const run = TRY(end_mount(context, mounted, *mount->owner_login));
    if (!run.outcome.success())
        return failure(
            "Profile '{}' was not deleted: its mount could not be ended: {}", profile.name, reason_of(run.outcome));
    return check_no_cached_uploads(context, profile);
}

/// The claims are held.
Result<Completed> unmount_claimed(Context const& context, std::string const& target, std::optional<std::string> moved)
{
    auto const places = MountPlaces::read(context);
    auto const here = places.at(context, target);
    auto owned = here.owner ? std::optional(here) : std::nullopt;
    if (!owned && moved && !here.is_mounted) {
        // Only the profile with this target is at home where it was mounted before.
        auto there = places.at(context, *moved);
        if (there.owner && platform::mount_place(there.owner->target) == platform::mount_place(target))
            owned = std::move(there);
    }
    auto const owner = owned ? owned->mounted_owner() : std::nullopt;
    auto const login = owned ? owned->owner_login : std::nullopt;
    auto const unmounted = owner && login ? unmount_profile(context, *owner, *login) : unmount_ownerless(context, here);
    auto const report = [&]() -> Result<Completed> {
        auto const& [run, pending, has_profile] = TRY(unmounted);
        auto const profiles = TRY(read_profiles(context));
        auto const focus = std::ranges::find(profiles, target, &MountProfile::target);
        return Completed {
            .focus_id = focus == profiles.end() ? std::nullopt : std::optional(focus->id),
            .report = {
                .kind = "unmount",
                .target = target,
                .command = run.display_line,
                .outcome = run.outcome,
                .message = run.outcome.success() ? completed_message(pending, has_profile) : "Unmount failed.",
                .asks_attention = run.outcome.success() && pending.value_or(1) != 0,
            },
        };
    }();
    return owner ? remote_alias(*owner).apply(report) : report;
}

}

Result<MountsEnded> unmount_before_deleting(Context const& context, std::string_view id)
{
    while (true) {
        auto const stored = TRY(read_profiles(context));
        auto const profile = TRY(find_profile(stored, id));
        auto const places = MountPlaces::of(context, { profile }).places_of(profile);
        std::vector<CommandQueue::Claim> claims;
        for (auto const& place : places)
            claims.push_back(context.queue.claim(place));
        auto mounting = TRY(lock_mounting(context, id));
        if (!mounting)
            return failure("Profile '{}' was not deleted: another program is mounting or deleting it; try again in a "
                           "moment.",
                profile.name);

        // The claims and the lock may have had to wait for a mount, and the profile been edited or deleted meanwhile.
        auto const now = MountPlaces::of(context, TRY(read_profiles(context)));
        auto const current = TRY(find_profile(now.profiles(), id));
        if (now.places_of(current) != places)
            continue;
        TRY(remote_alias(current).apply(unmount_mounted_profile(context, now, current)));
        return MountsEnded(std::move(claims), std::move(*mounting));
    }
}

Result<Completed> unmount_target(Context const& context, std::string_view raw_target)
{
    std::string const target(trim(raw_target));
    if (target.empty())
        return failure("Target path is required.");
    // A relative one would be taken from wherever Velto happened to be started.
    TRY(check_target(target));

    // A profile whose target was edited while it was mounted is unmounted where its mount is. Both places are claimed
    // in the order in which a delete claims them.
    auto const place = platform::mount_place(target);
    auto const moved = platform::is_mounted(target) ? std::nullopt : MountPlaces::read(context).moved_from(target);
    auto const claim = context.queue.claim(std::min(place, moved.value_or(place)));
    if (moved) {
        auto const claim_of_other_place = context.queue.claim(std::max(place, *moved));
        return unmount_claimed(context, target, moved);
    }
    return unmount_claimed(context, target, moved);
}

}
