#pragma once

#include "base/context.hpp"
#include "mount/mounting_lock.hpp"
#include "profiles/profile.hpp"
#include "rclone/action_report.hpp"

#include <vector>

namespace velto {

/// Unmounts whatever is at the target. A profile's own mount first gets some time to finish its uploads.
Result<Completed> unmount_target(Context const&, std::string_view target);

/// Keeps a profile from being mounted, in this process or another, while it is deleted.
class [[nodiscard]] MountsEnded {
public:
    MountsEnded(std::vector<CommandQueue::Claim> claims, MountingLock mounting)
        : m_claims(std::move(claims))
        , m_mounting(std::move(mounting))
    {
    }

private:
    std::vector<CommandQueue::Claim> m_claims; ///< Of the places where its mounts were.
    MountingLock m_mounting;
};

/// Ends the profile's own mount, wherever it is, as `unmount_target` does, once a mount of it that is coming up is up.
/// While uploads still wait, it stays, since they could not be sent once the profile's remote is gone. Succeeds at
/// once for a profile that is not mounted. What it gives is to be held until the profile is gone.
Result<MountsEnded> unmount_before_deleting(Context const&, std::string_view id);

}
