#pragma once

#include "base/context.hpp"
#include "profiles/profile.hpp"
#include "rclone/action_report.hpp"

namespace velto {

Result<Completed> save_profile(Context const&, MountProfile const&);

/// Deletes the profile and its remote. Its mount, if it has one, keeps running.
Result<Completed> delete_profile(Context const&, std::string_view id);

}
