#pragma once

#include "platform/mounts.hpp"
#include "profiles/profile.hpp"

namespace velto {

using platform::MountRecord;
using MountTable = std::vector<MountRecord>;

/// The system's mounts. One that a profile's target names appears under that target exactly as it is stored, so that
/// everything else can compare texts.
Result<MountTable> read_mount_table(std::span<MountProfile const>);

bool lists_target(MountTable const&, std::string_view target);

namespace platform {

void to_json(Json&, MountRecord const&);

}

}
