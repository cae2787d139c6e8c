/*
 * Sends one remote control call to the rclone that serves a mounted profile and reports how it
 * went. The public actions differ only in the CacheAction that they fill in; the shared runner
 * looks the profile up, checks the mount table, lets adaptive sync defer, finds the server and
 * only then calls. A check that fails before the call is returned as a failure, while a call that
 * goes wrong still completes, with a report that says so.
 */
#include "mount/cache_actions.hpp"

#include "mount/adaptive_control.hpp"
#include "mount/mount_table.hpp"
#include "mount/remote_control.hpp"
#include "profiles/kinds.hpp"
#include "profiles/store.hpp"

namespace velto {

namespace {

struct CacheAction {
    RcCall call;
    // Unset, the action runs whatever adaptive sync is doing, as the plain refresh and the status
    // do.
    std::optional<std::string_view> deferrable_as;
    // Both texts are format strings picked at run time, so a mistake in one throws when it is used
    // instead of failing the build. Their one {} takes the profile's name.
    std::string_view succeeded;
    std::string_view failed;
};

Failure not_mounted()
{
    return failure("Mount this profile before using VFS cache controls.");
}

Result<Completed> run_cache_action(Context const& context, std::string_view id, CacheAction const& action)
{
    auto const profile = TRY(rclone_control_profile(context, id));
    TRY(ensure_rclone_control_ready(profile));
    if (action.deferrable_as) {
        if (auto deferral = adaptive_sync_deferred_action(profile, *action.deferrable_as))
            return Completed { profile.id, std::move(*deferral) };
    }
    // A foreign server ends the action as not mounted, but a result that merely lacks a login goes
    // on, so that its reason ends up in the report.
    auto const found = find_rc_server(context, profile);
    if (found.server == RcServer::Foreign)
        return not_mounted();

    // The call goes with the login that the profile's own mount answered to, so that only that mount's answer counts:
    // a program of another user's that takes the port meanwhile is sent nothing, and a later mount refuses the login.
    auto const run = rc_run(profile, action.call,
        found.login ? call_rc(context, profile, *found.login, action.call) : Result<RcReply>(Failure(found.reason)));
    return remote_alias(profile).apply(Result<Completed>(Completed {
        .focus_id = profile.id,
        .report = {
            .kind = "cache",
            .target = profile.target,
            .command = run.display_line,
            .outcome = run.outcome,
            .message = fmt::format(fmt::runtime(run.outcome.success() ? action.succeeded : action.failed), profile.name),
        },
    }));
}

}

Result<Completed> refresh_remote_view(Context const& context, std::string_view id)
{
    CacheAction const refresh {
        .call = { "vfs/refresh", { "recursive=false" } },
        .succeeded = "Remote view refreshed for '{}'.",
        .failed = "Remote view refresh failed for '{}'.",
    };
    return run_cache_action(context, id, refresh);
}

Result<Completed> warm_remote_listing(Context const& context, std::string_view id)
{
    // With _async, rclone answers once the job is started, so success here says nothing of errors
    // met later in the tree.
    CacheAction const warm {
        .call = { "vfs/refresh", { "recursive=true", "_async=true" } },
        .deferrable_as = "warm remote listing",
        .succeeded = "Remote listing warm-up started for '{}'.",
        .failed = "Remote listing warm-up failed for '{}'.",
    };
    return run_cache_action(context, id, warm);
}

Result<Completed> show_vfs_cache_status(Context const& context, std::string_view id)
{
    CacheAction const status {
        .call = { "vfs/stats" },
        .succeeded = "VFS cache status loaded for '{}'.",
        .failed = "VFS cache status failed for '{}'.",
    };
    return run_cache_action(context, id, status);
}

Result<MountProfile> rclone_control_profile(Context const& context, std::string_view id)
{
    if (is_blank(id))
        return failure("Profile id is required.");
    return find_profile(TRY(read_profiles(context)), id);
}

Result<> ensure_rclone_control_ready(MountProfile const& profile)
{
    TRY(supported_kind(profile.kind));
    if (is_blank(profile.target))
        return failure("Target path is required.");
    // A mount table that cannot be read counts as not mounted.
    if (auto const table = read_mount_table({ &profile, 1 }); !table || !lists_target(*table, profile.target))
        return not_mounted();
    return {};
}

}
