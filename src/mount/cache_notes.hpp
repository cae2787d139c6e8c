#pragma once

#include "base/context.hpp"
#include "base/text.hpp"
#include "profiles/profile.hpp"

#include <string>
#include <string_view>

// The folders in which the mounts of a remote have kept their cache.
namespace velto {

/// rclone takes a relative cache folder against its working folder, which is the application's and may be another at
/// the next start. Each folder in which a mount of the profile's remote has kept its cache is noted, so that what the
/// mounts left there is found later. The notes are the remote's, whichever profile mounted it.
void remember_cache_dir(Context const&, MountProfile const&, std::string const& folder);
Result<std::string> cache_dirs_file(Context const&, std::string_view remote);
/// None where there is no note, and a failure where it cannot be read.
Result<Strings> remembered_cache_dirs(Context const&, std::string_view remote);

}
