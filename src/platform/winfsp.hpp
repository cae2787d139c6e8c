#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// rclone mounts on Windows through WinFsp, whose drives and folders are links to a volume device. Reading those links
// tells what is mounted without a word to the file system behind them.
namespace velto::platform {

/// Where a drive ("X:") or a folder links to, as the kernel spells it; empty for what is no link.
using ReadLink = std::function<std::string(std::string const& place)>;

/// The device of the WinFsp volume that is mounted exactly at a full path. A link is read only once all that leads to
/// it is known to be local, because a folder inside a mount or on a share is looked up by a server that may hang.
std::optional<std::string> winfsp_volume_at(std::string_view full_path, ReadLink const&);

/// Whether the system counts a drive ("X:") as remote, for one whose device does not say so itself.
using IsRemoteDrive = std::function<bool(std::string const& drive)>;

/// How many of the places on the way to a full path lie on local volumes: the drive, then each folder down to the path
/// itself. They end at a WinFsp volume or a network drive or share, and no link is read in what lies beyond.
size_t count_local_places(std::string_view full_path, ReadLink const&, IsRemoteDrive const&);

/// The target in the reparse data of a junction or a symbolic link; empty for any other data.
std::u16string link_target_in(std::string_view reparse_data);

}
