#pragma once

#include "base/context.hpp"
#include "profiles/profile.hpp"
#include "rclone/action_report.hpp"

namespace velto {

Result<Completed> refresh_remote_view(Context const&, std::string_view id);

/// Only starts the warm-up: rclone carries it on by itself.
Result<Completed> warm_remote_listing(Context const&, std::string_view id);

Result<Completed> show_vfs_cache_status(Context const&, std::string_view id);

/// The profile that a cache action addresses.
Result<MountProfile> rclone_control_profile(Context const&, std::string_view id);

/// Fails unless the profile is mounted.
Result<> ensure_rclone_control_ready(MountProfile const&);

}
