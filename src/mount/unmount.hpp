#pragma once

#include "base/context.hpp"
#include "profiles/profile.hpp"
#include "rclone/action_report.hpp"

namespace velto {

/// Unmounts whatever is at the target. A profile's own mount first gets some time to finish its uploads.
Result<Completed> unmount_target(Context const&, std::string_view target);

/// Ends the profile's own mount, wherever it is, as `unmount_target` does. While uploads still wait, it stays, since
/// they could not be sent once the profile's remote is gone. Succeeds at once for a profile that is not mounted.
Result<> unmount_before_deleting(Context const&, MountProfile const&);

}
