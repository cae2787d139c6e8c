/*
 * Takes a profile's mounting lock in two steps, first a claim in this process's queue and then a
 * lock on a file named from the profile's id, and hands both out as one object.
 */
#include "mount/mounting_lock.hpp"

#include "mount/mount_files.hpp"
#include "profiles/held_by_another.hpp"
#include "profiles/remote_names.hpp"

namespace velto {

Result<std::string> mounting_lock_path(Context const& context, std::string_view id)
{
    return mount_file(context, velto_remote_name(id), "lock");
}

Result<std::optional<MountingLock>> lock_mounting(Context const& context, std::string_view id)
{
    auto const path = TRY(mounting_lock_path(context, id));
    // Claimed before the file is tried, so that this process's own commands never compete for the
    // file.
    auto claim = context.queue.claim(path);
    auto lock = TRY(wait_while_held(
        context, [&] { return platform::FileLock::try_acquire(path).or_explain("Failed to lock '{}': {}", path); },
        context.limits.lock));
    if (!lock)
        return std::nullopt;
    return MountingLock(std::move(claim), std::move(*lock));
}

}
