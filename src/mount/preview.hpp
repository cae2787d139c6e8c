#pragma once

#include "mount/mount_command.hpp"

namespace velto {

/// The commands that a profile would run. Only their display lines reach the page.
struct MountPreview {
    MountKind kind;
    MountCommand mount_command;
    std::string unmount_command;
    Strings warnings;
};

/// Runs nothing, and fails for no reason that lies in the profile.
Result<MountPreview> build_preview_for_app(Context const&, MountProfile const&);

void to_json(Json&, MountPreview const&);

}
