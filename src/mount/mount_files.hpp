#pragma once

#include "base/context.hpp"
#include "profiles/profile.hpp"

#include <string>
#include <string_view>

// What a profile's mount leaves in the application's folder: one `mount-*` file for each thing that it keeps.
namespace velto {

/// The file of one kind, named by the extension, that the mounts of a remote keep.
Result<std::string> mount_file(Context const&, std::string_view remote, std::string_view extension);

/// Everything that the mounts of a deleted profile left: its log, place, login and lock, and the cache notes of those
/// of its remotes that go with it. A remote whose name one of the `others` also gives is that profile's, and keeps its
/// notes. The lock's file goes too, and a program that still waits for it finds the profile gone once it has it.
void remove_mount_files(Context const&, MountProfile const& doomed, Profiles const& others);

}
