#pragma once

#include "profiles/profile.hpp"

namespace velto {

/// The form in which a profile is stored, or the first reason why it cannot be. A profile without an id gets one that
/// none of the `stored` profiles has.
Result<MountProfile> normalize_profile(MountProfile, std::span<MountProfile const> stored = {});

/// Refuses a target that names no fixed place: a relative one would be taken in whatever folder Velto was started
/// from. Checked again at mounting, for profiles that were stored before.
Result<> check_target(std::string_view target);

/// Refuses a target longer than the system takes a path. Anything that looks at the target checks this first, since
/// such a path would only fail later, and slowly.
Result<> check_target_length(std::string_view target);

}
