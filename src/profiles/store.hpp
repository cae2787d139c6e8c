#pragma once

#include "base/context.hpp"
#include "profiles/profile.hpp"

#include <compare>

// profiles.json. Nothing is cached: a command reads the whole list, changes it and writes it back within one turn.
namespace velto {

/// The saved profiles in order, with their connected flags derived from rclone.conf.
Result<Profiles> read_profiles(Context const&);

/// Writes the list in the order given.
Result<> write_profiles(Context const&, Profiles const&);

/// Puts one profile into the list and writes it, sorted.
Result<> store_profile(Context const&, Profiles, MountProfile const&);

void upsert_profile(Profiles&, MountProfile);

/// The first profile whose id is exactly this one.
Result<MountProfile> find_profile(Profiles const&, std::string_view id);

/// By lower-cased name, then by id.
std::strong_ordering compare_profiles(MountProfile const&, MountProfile const&);
void sort_profiles(Profiles&);

}
