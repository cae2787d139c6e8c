/*
 * Builds the command lines that would mount and unmount a profile, with credentials made for
 * showing instead of the mount's login, and turns them into JSON.
 */
#include "mount/preview.hpp"

#include "base/json.hpp"
#include "platform/mounts.hpp"
#include "profiles/config_dir.hpp"

namespace velto {

Result<MountPreview> build_preview_for_app(Context const& context, MountProfile const& profile)
{
    auto const rclone_config = TRY(rclone_config_path(context));
    auto const credentials = shown_rc_credentials();

    MountPreview preview { .kind = profile.kind };
    // Any warnings added here come before the one about the target.
    preview.mount_command = build_mount_command(profile, rclone_config, credentials, preview.warnings);
    // A blank target is no failure: the unmount line stays empty and a warning says why.
    if (is_blank(profile.target))
        preview.warnings.emplace_back("Target path is empty, so unmount cannot be built.");
    else
        preview.unmount_command = platform::unmount_command(profile.target).display_line;
    return preview;
}

void to_json(Json& json, MountPreview const& preview)
{
    json = {
        { "kind", kind_label(preview.kind) },
        { "mountCommand", preview.mount_command.display_line() },
        { "unmountCommand", preview.unmount_command },
        { "warnings", preview.warnings },
    };
}

}
