#pragma once

#include "base/context.hpp"
#include "profiles/change_order.hpp"
#include "profiles/profile.hpp"
#include "rclone/action_report.hpp"

// Mounting at login needs a launch agent, which neither Windows nor Linux has. The flag can only be switched off.
namespace velto {

Result<Completed> toggle_autostart(Context const&, std::string_view id, PlaceAmongChanges);

/// Registers the login mount of a profile.
Result<> enable_launchagent(Context const&, MountProfile const&);

/// Removes that registration, and returns the line to show for it.
std::string disable_launchagent();

}
