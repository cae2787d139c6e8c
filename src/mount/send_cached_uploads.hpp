#pragma once

#include "base/context.hpp"
#include "mount/mount_command.hpp"
#include "profiles/profile.hpp"

namespace velto {

/// rclone sends the files that its cache holds for a remote when it next serves that remote. But a mount that lists a
/// folder before it has sent a file there takes the storage's older copy, or none, for the truth, and shows the file
/// empty ever after. So what waits in the folder of the cache that the mount will use is sent first, by an rclone that
/// mounts nothing and lists nothing, within the uploads' time limit. Fails, saying how many, while some are not sent:
/// they stay in the cache, and the mount waits for them.
Result<> send_cached_uploads(Context const&, MountProfile const&, MountCommand const&, std::string const& cache_dir);

}
