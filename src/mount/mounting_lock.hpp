#pragma once

#include "base/context.hpp"
#include "platform/files.hpp"

#include <optional>
#include <string>
#include <string_view>

// The lock that keeps a profile's mount and its delete apart.
namespace velto {

/// Held from before a mount's rclone starts until the mount is up or given up, and by a delete from before it looks for
/// the profile's mounts until the profile is gone: so a delete never misses a mount that is coming up, in this process
/// or another. The commands of this process wait for each other in order, and another program is waited for at most
/// `limits.lock`.
class MountingLock {
public:
    MountingLock(MountingLock&&) noexcept = default;
    MountingLock& operator=(MountingLock&&) = delete;
    ~MountingLock() = default;

private:
    friend Result<std::optional<MountingLock>> lock_mounting(Context const&, std::string_view id);
    MountingLock(CommandQueue::Claim claim, platform::FileLock lock)
        : m_claim(std::move(claim))
        , m_lock(std::move(lock))
    {
    }

    // The file goes first, so that the rival of this process that is given the claim can take it at once.
    CommandQueue::Claim m_claim;
    platform::FileLock m_lock;
};

/// Named by the profile's id alone, since its kind may be edited while it is held.
Result<std::string> mounting_lock_path(Context const&, std::string_view id);

/// Nothing when another program held it for the whole time.
Result<std::optional<MountingLock>> lock_mounting(Context const&, std::string_view id);

}
