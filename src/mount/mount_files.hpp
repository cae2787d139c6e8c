#pragma once

#include "base/context.hpp"
#include "base/text.hpp"
#include "mount/credentials.hpp"
#include "platform/files.hpp"
#include "profiles/profile.hpp"

#include <optional>

// What a profile's mount leaves in the application's folder.
namespace velto {

/// Where rclone's output goes. It is begun anew at each mount.
Result<std::string> mount_log_path(Context const&, MountProfile const&);

/// When asked to be verbose, rclone begins by logging its environment, with the remote control's password.
void blot_out_password_in_log(Context const&, MountProfile const&);

/// rclone's last words in a log, on one line.
std::string last_complaint(std::string_view log);

/// rclone cannot be asked where it is mounted, and a profile's target can be edited while its mount runs.
void remember_mount_place(Context const&, MountProfile const&);
std::optional<std::string> last_mount_place(Context const&, MountProfile const&);

/// Held from before a mount's rclone starts until the mount is up or given up, and by a delete from before it looks for
/// the profile's mounts until the profile is gone: so a delete never misses a mount that is coming up, in this process
/// or another. The commands of this process wait for each other in order, and another program is waited for at most
/// `limits.lock`.
class MountingLock {
public:
    MountingLock(MountingLock&&) noexcept = default;
    MountingLock& operator=(MountingLock&&) = delete;
    ~MountingLock() = default;

private:
    friend Result<std::optional<MountingLock>> lock_mounting(Context const&, std::string_view id);
    MountingLock(CommandQueue::Claim claim, platform::FileLock lock)
        : m_claim(std::move(claim))
        , m_lock(std::move(lock))
    {
    }

    // The file goes first, so that the rival of this process that is given the claim can take it at once.
    CommandQueue::Claim m_claim;
    platform::FileLock m_lock;
};

/// Named by the profile's id alone, since its kind may be edited while it is held.
Result<std::string> mounting_lock_path(Context const&, std::string_view id);

/// Nothing when another program held it for the whole time.
Result<std::optional<MountingLock>> lock_mounting(Context const&, std::string_view id);

/// The lock's file goes too, and a program that still waits for it finds the profile gone once it has it.
void remove_mount_files(Context const&, MountProfile const&);

/// Each mount's rclone is given a login of its own when it starts. Once that rclone has freed its port, any user may
/// listen there and catch a login sent to it, which then opens no other mount and no later one.
Result<std::string> mount_login_path(Context const&, MountProfile const&);

/// The login of the profile's mount: its own, or for a mount that an earlier version started, the shared one. Nothing
/// where none is known.
Result<std::optional<RcCredentials>> mount_login(Context const&, MountProfile const&);

/// A new login for a mount about to start, stored readable by its owner only. Nothing when one is there already.
Result<std::optional<RcCredentials>> create_mount_login(Context const&, MountProfile const&);

/// Once the mount that had this login is gone. A login that another mount has been given since is left.
void forget_mount_login(Context const&, MountProfile const&, RcCredentials const&);

/// rclone takes a relative cache folder against its working folder, which is the application's and may be another at
/// the next start. Each folder in which a mount of the profile's remote has kept its cache is noted, so that what the
/// mounts left there is found later. The notes are the remote's, whichever profile mounted it.
void remember_cache_dir(Context const&, MountProfile const&, std::string const& folder);
Result<std::string> cache_dirs_file(Context const&, std::string_view remote);
/// None where there is no note, and a failure where it cannot be read.
Result<Strings> remembered_cache_dirs(Context const&, std::string_view remote);
void forget_cache_dirs(Context const&, std::string_view remote);

}
