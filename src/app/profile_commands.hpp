#pragma once

#include "base/context.hpp"
#include "profiles/change_order.hpp"
#include "profiles/profile.hpp"
#include "rclone/action_report.hpp"

namespace velto {

Result<Completed> save_profile(Context const&, MountProfile const&, PlaceAmongChanges);

/// Ends the profile's mount, then deletes the profile and its remotes. While uploads still wait, nothing is deleted.
/// It keeps its place among changes throughout, so that a change sent after it comes after it.
Result<Completed> delete_profile(Context const&, std::string_view id, PlaceAmongChanges);

}
