#pragma once

#include "profiles/profile.hpp"

#include <span>
#include <string_view>

namespace velto {

/// A kind that can be saved, connected and mounted. Profiles of the other kinds are only read and listed.
struct SupportedKind {
    MountKind kind;
    FlagField connected;
    TextField remote_path = &MountProfile::source;
    std::string_view remote_prefix = "tessaro-"; ///< An earlier name of the product; stored remotes rely on it.
    std::string_view fallback_slug;
    std::string_view not_connected_warning;
    std::string_view connect_first;
    std::string_view remote_missing;
};

std::span<SupportedKind const> supported_kinds();

Result<SupportedKind> supported_kind(MountKind);

/// Sets the flag of the profile's own kind and clears the other five.
void set_connected(MountProfile&, bool);
bool is_connected(MountProfile const&);

}
