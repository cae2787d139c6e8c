#pragma once

#include "base/result.hpp"
#include "profiles/profile.hpp"

#include <cstdint>
#include <string>

// What rclone keeps in its cache for a profile between mounts.
namespace velto {

/// The folder of rclone's cache for the profile's mounts: the last `--cache-dir` of its options, or else the one that
/// rclone chooses by itself, since it is given no other.
std::string rclone_cache_dir(MountProfile const&);

/// The files that rclone has written for the profile's remote and not yet sent. rclone sends them at the remote's next
/// mount, which is the profile's, and never once the remote is gone.
Result<uint64_t> count_cached_uploads(MountProfile const&);

}
