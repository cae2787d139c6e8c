#pragma once

#include "base/context.hpp"
#include "platform/mounts.hpp"
#include "profiles/profile.hpp"

namespace velto {

using platform::MountRecord;
using MountTable = std::vector<MountRecord>;

/// The system's mounts. One that a profile's target names appears under that target exactly as it is stored, so that
/// everything else can compare texts.
Result<MountTable> read_mount_table(std::span<MountProfile const>, std::span<std::string const> other_places = {});

/// With the places where the profiles were last mounted, since a target may have been edited while its mount runs.
Result<MountTable> read_mount_table(Context const&, std::span<MountProfile const>);

bool lists_target(MountTable const&, std::string_view target);

namespace platform {

void to_json(Json&, MountRecord const&);

}

}
