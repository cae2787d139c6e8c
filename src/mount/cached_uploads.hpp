#pragma once

#include "base/context.hpp"
#include "base/result.hpp"
#include "profiles/profile.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What rclone keeps in its cache for a profile between mounts.
namespace velto {

/// The folder of rclone's cache for a mount of the profile that starts now: the last `--cache-dir` of its options,
/// RCLONE_CACHE_DIR, or else the one that rclone chooses by itself. A relative one is taken against the working folder,
/// as rclone does, which it has from the application.
Result<std::string> rclone_cache_dir(MountProfile const&);

/// What could not be read where a record of rclone's, a folder of them, or the note of a remote's cache folders should
/// be, or is a link there. It may be an upload that waits, and so it counts as one.
struct Unreadable {
    std::string path;
    std::string reason;
    bool is_note = false; ///< The note of the folders where the remote's mounts kept their cache.
};

/// Files that rclone has written for one remote and not yet sent, in one folder of its cache. rclone sends them at
/// the remote's next mount that keeps its cache there, and never once the remote is gone.
struct CachedUploads {
    MountKind kind; ///< Whose storage the remote is.
    std::string remote;
    std::string cache_dir;
    uint64_t count; ///< With what could not be read.
    std::optional<Unreadable> unreadable; ///< The first of what could not be read.
};

/// The uploads that wait for the remotes that deleting the profile would remove, in every folder where its mounts have
/// kept their cache and in the one that a mount would use now. Those of the profile's own kind, in the folder in use,
/// come first; folders where nothing waits are left out. A cache that is too large or too deep to be counted soon is a
/// failure, since a count that stopped short could let the remote go. A note of the remote's folders that cannot be
/// read counts as an upload that waits, in a group of its own.
Result<std::vector<CachedUploads>> find_cached_uploads(Context const&, MountProfile const&);

/// The files below a mount's root that rclone has written and not yet sent, from the folder of records that rclone
/// names as its cache's "pathMeta". A file is "Dirty" from its first write, while rclone queues its upload only once
/// it hears that the file was closed, which the system may tell it after the writer's close has returned; so rclone's
/// own figures can miss a file that was written, and these cannot.
struct UnsentRecords {
    uint64_t count = 0; ///< Of records that say so.
    std::optional<Unreadable> unreadable; ///< The first of what could not be read, which may be one more.
};
Result<UnsentRecords> count_unsent_records(Context const&, std::string const& records);
}
