#include "mount/unmount.hpp"

#include "base/json.hpp"
#include "mount/mount_files.hpp"
#include "mount/remote_control.hpp"
#include "platform/mounts.hpp"
#include "profiles/store.hpp"

#include <algorithm>
#include <thread>

namespace velto {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto uploads_unknown = "rclone did not say whether uploads remain; any that do stay in its cache.";

/// Asks until the answer is yes, the time is up or the application quits. Other commands run between the questions.
template<typename Question>
bool wait_until(Context const& context, std::chrono::milliseconds time_limit, Question const& is_so)
{
    auto const deadline = Clock::now() + time_limit;
    while (!is_so()) {
        if (Clock::now() >= deadline || context.queue.quitting().stop_requested())
            return false;
        context.queue.step_aside([] { std::this_thread::sleep_for(200ms); });
    }
    return true;
}

std::optional<MountProfile> owner_of_mount(Context const& context, std::string const& target)
{
    if (!platform::is_mounted(target))
        return std::nullopt;

    // A damaged list of profiles must not keep the user from unmounting.
    auto const place = platform::mount_place(target);
    for (auto& profile : read_profiles(context).value_or(Profiles {})) {
        if (platform::mount_place(profile.target) != place && last_mount_place(context, profile) != place)
            continue;
        profile.target = target; // It may have been edited since the profile was mounted.
        if (identify_rc_server(context, profile) == RcServer::Own)
            return profile;
    }
    return std::nullopt;
}

std::optional<uint64_t> pending_uploads(Context const& context, MountProfile const& profile)
{
    auto const run = run_rclone_rc(context, profile, { .method = "vfs/stats", .time_limit = context.limits.uploads });
    if (!run || !run->outcome.success())
        return std::nullopt;

    // A mount without a disk cache has no such figures, and uploads nothing late.
    auto const statistics = parse_json(run->outcome.standard_output).value_or(Json());
    uint64_t pending = 0;
    for (std::string_view const name : { "uploadsQueued", "uploadsInProgress" }) {
        if (auto const& count = member(member(statistics, "diskCache"), name); count.is_number_unsigned())
            pending += count.get<uint64_t>();
    }
    return pending;
}

/// Returns what the user should know about the uploads that did not finish.
std::string drain_uploads(Context const& context, MountProfile const& profile)
{
    std::optional<uint64_t> pending;
    wait_until(context, context.limits.uploads, [&] {
        pending = pending_uploads(context, profile);
        return pending.value_or(0) == 0;
    });
    if (!pending)
        return uploads_unknown;
    return *pending == 0 ? "" : fmt::format("{} upload(s) remain in the cache for the next mount.", *pending);
}

Result<DisplayedRun> unmount_through_system(Context const& context, std::string const& target)
{
    auto const command = platform::unmount_command(target);
    if (!command.launch)
        return DisplayedRun { command.display_line, { .standard_error = command.launch.error(), .code = 1 } };
    return DisplayedRun { command.display_line, TRY(run_shell_command(context, *command.launch)) };
}

/// For a mount whose rclone cannot be asked, because it has died or its profile is gone, and for all that is not ours.
Result<DisplayedRun> unmount_ownerless(Context const& context, std::string const& target)
{
    auto const mounts = platform::mounts_at({ &target, 1 });
    auto run = TRY(unmount_through_system(context, target));
    if (run.outcome.success() && !mounts.empty() && mounts.front().fs_type.contains("rclone"))
        run.outcome.standard_error = join_output(run.outcome.standard_error, uploads_unknown);
    return run;
}

Result<DisplayedRun> unmount_through_rclone(Context const& context, MountProfile const& profile)
{
    // rclone answers at once and leaves afterwards.
    auto run = TRY(run_rclone_rc(context, profile, { .method = "core/quit" }));
    auto const is_gone = [&] { return !platform::is_mounted(profile.target); };
    if (run.outcome.success() && !wait_until(context, context.limits.mount, is_gone))
        run.outcome = { .standard_error = "rclone was told to quit, but the mount is still there.", .code = 1 };
    return run;
}

/// Until rclone has ended it holds the port, and the profile could not be mounted again.
void see_rclone_off(Context const& context, MountProfile const& profile)
{
    auto const has_left = [&] { return identify_rc_server(context, profile) != RcServer::Own; };
    if (wait_until(context, 2s, has_left))
        return;
    // A sandboxed program may still have a copy of the mount, and then rclone never hears that ours has gone.
    std::ignore = run_rclone_rc(context, profile, { .method = "core/quit" });
    wait_until(context, 15s, has_left);
}

Result<DisplayedRun> unmount_profile(Context const& context, MountProfile const& profile)
{
    blot_out_password_in_log(context, profile); // In case the application ended while it was mounting.
    auto const remark = drain_uploads(context, profile);
    if (context.queue.quitting().stop_requested())
        return failure("Velto is quitting, so the mount stays.");

    auto run = TRY(platform::system_can_unmount_rclone() ? unmount_through_system(context, profile.target)
                                                         : unmount_through_rclone(context, profile));
    if (!run.outcome.success())
        return run;
    run.outcome.standard_error = join_output(run.outcome.standard_error, remark);

    see_rclone_off(context, profile);
    return run;
}

}

Result<Completed> unmount_target(Context const& context, std::string_view raw_target)
{
    std::string const target(trim(raw_target));
    if (target.empty())
        return failure("Target path is required.");

    auto const claim = context.queue.claim(platform::mount_place(target));
    auto const owner = owner_of_mount(context, target);
    auto const run = TRY(owner ? unmount_profile(context, *owner) : unmount_ownerless(context, target));

    auto const profiles = TRY(read_profiles(context));
    auto const focus = std::ranges::find(profiles, target, &MountProfile::target);
    return Completed {
        .focus_id = focus == profiles.end() ? std::nullopt : std::optional(focus->id),
        .report = {
            .kind = "unmount",
            .target = target,
            .command = run.display_line,
            .outcome = run.outcome,
            .message = run.outcome.success() ? "Unmount completed." : "Unmount failed.",
        },
    };
}

}
