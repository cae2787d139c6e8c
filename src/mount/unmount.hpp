#pragma once

#include "base/context.hpp"
#include "rclone/action_report.hpp"

namespace velto {

/// Unmounts whatever is at the target. A profile's own mount first gets some time to finish its uploads.
Result<Completed> unmount_target(Context const&, std::string_view target);

}
