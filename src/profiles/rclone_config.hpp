#pragma once

#include "base/context.hpp"

#include <string>
#include <string_view>

// The application's rclone.conf as a whole. Velto reads it for its remotes, and rclone saves it, also while a mount
// runs, by moving the old file aside to "rclone.conf.old" and its new one into place.
namespace velto {

/// The text of rclone.conf, as `read_config_file` gives it. In the moment of a save, when there is no file but an
/// "rclone.conf.old" that has only just been moved aside, it waits for the new file, rather than see no remotes at all,
/// but no longer than a save takes from that move.
Result<std::string> read_rclone_config(Context const&, std::string const& path);

/// Whether rclone.conf holds this text, as `read_rclone_config` gave it, and rclone is not in the moment of a save.
/// A file that cannot be read counts as changed.
Result<bool> rclone_config_still_holds(Context const&, std::string const& path, std::string_view text);

}
