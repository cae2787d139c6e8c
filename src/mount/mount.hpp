#pragma once

#include "base/context.hpp"
#include "rclone/action_report.hpp"

namespace velto {

/// Starts rclone and answers once the folder is there. The mount then lives by itself, and outlasts the application.
Result<Completed> mount_profile(Context const&, std::string_view id);

}
