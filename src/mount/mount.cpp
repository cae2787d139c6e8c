#include "mount/mount.hpp"

#include "base/utf8.hpp"
#include "mount/adaptive_control.hpp"
#include "mount/mount_files.hpp"
#include "mount/preview.hpp"
#include "mount/remote_control.hpp"
#include "platform/mounts.hpp"
#include "platform/read_file.hpp"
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

Result<> wait_for_mount(Context const& context, platform::Process& rclone, std::string const& target)
{
    auto const start = Clock::now();
    while (!platform::is_mounted(target)) {
        if (auto const code = rclone.exit_code())
            return failure("rclone ended with exit code {}", *code);
        if (context.queue.quitting().stop_requested() && Clock::now() - start >= usual_time_to_mount)
            return failure("Velto is quitting");
        if (Clock::now() - start >= context.limits.mount) {
            rclone.end();
            return failure("no mount after {} s", ceil<std::chrono::seconds>(context.limits.mount).count());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return {};
}

std::string complaint_in(Context const& context, MountProfile const& profile, std::string const& log_path)
{
    Secrets secrets;
    secrets.add(read_remote(context, profile.kind, profile.id).value_or(std::nullopt));
    return last_complaint(secrets.mask(repair_utf8(platform::read_file_tail(log_path, 65536).value_or(""))));
}

Result<> start_mount(Context const& context, MountProfile const& profile, MountCommand const& command)
{
    TRY(check_target(profile.target));
    if (auto const usable = platform::check_mount_target(profile.target); !usable)
        return start_failure(usable.error());
    if (profile.auto_create_target) {
        TRY(context.queue.step_aside_if_slow([&] { return platform::create_mount_target(profile.target); })
                .or_explain("Failed to create target directory '{}': {}", profile.target));
    }

    auto const log_path = TRY(mount_log_path(context, profile));
    auto const log = TRY(
        platform::File::create_private(log_path).or_explain("Failed to open rclone mount log '{}': {}", log_path));

    // Noted beforehand too, since the application may end while it waits; but never over a mount that still runs.
    if (!platform::is_mounted(last_mount_place(context, profile).value_or("")))
        remember_mount_place(context, profile);
    auto rclone = TRY(start_detached_rclone(command.arguments, command.environment, log));

    auto const mounted = context.queue.step_aside([&] { return wait_for_mount(context, rclone, profile.target); });
    blot_out_password_in_log(context, profile);
    if (!mounted) {
        auto complaint = complaint_in(context, profile, log_path);
        if (auto const users_log = command.value_of("--log-file"); users_log && complaint.empty())
            complaint = complaint_in(context, profile, *users_log);
        return start_failure(complaint.empty() ? mounted.error() : fmt::format("{} ({})", complaint, mounted.error()));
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
    return command.display_line;
}

Result<Completed> mount_claimed(Context const& context, MountProfile const& profile)
{
    auto const command = TRY(require_mount_command(context, profile));
    ActionReport report { .kind = "mount", .target = profile.target, .command = command.display_line };
    if (!platform::is_mounted(profile.target)) {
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
    while (true) {
        auto const target = profile.target;
        auto const claim = context.queue.claim(platform::mount_place(target));

        // The claim may have had to wait for an unmount, and the profile been edited meanwhile.
        profile = TRY(connected_profile(context, id));
        if (profile.target == target)
            return mount_claimed(context, profile);
    }
}

}
