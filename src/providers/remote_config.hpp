#pragma once

#include "profiles/kinds.hpp"
#include "rclone/runner.hpp"
#include "rclone/secrets.hpp"

// The application's rclone.conf. `rclone config` writes it, except for the secrets of a remote, which we write into it
// first, so that no command line shows them. Each run writes the whole file, so two at once, of this process or
// another, would lose one's change: every change holds the lock of the profiles, `lock_profiles`, from the first read
// of the file to the end of the last run, or until the remote that the runs changed in a copy is put into the file.
namespace velto {

/// Refuses a value that could write further lines into the file, or that rclone would not keep as it is once it has
/// saved the file itself.
Result<> check_remote_parameters(RemoteParameters const&);

/// The secrets that the profile would give its remote, and those that the remote has now.
Secrets secrets_of(Context const&, MountProfile const&);

/// Creates or updates the profile's remote, so that it has these parameters and no others of its kind. The caller
/// holds the lock of the profiles. Unless rclone succeeds, the file is left as it was.
Result<DisplayedRun> save_remote(Context const&, MountProfile const&, RemoteParameters const&);

/// Succeeds at once when there is no such remote. It takes the lock of the profiles.
Result<> delete_remote(Context const&, MountKind, std::string_view id);

// Each kind's own name for `delete_remote`, for a caller that means one kind whatever a profile says.
// clang-format off
inline auto delete_velto_remote(Context const& context, std::string_view id) { return delete_remote(context, MountKind::Velto, id); }
inline auto delete_google_drive_remote(Context const& context, std::string_view id) { return delete_remote(context, MountKind::GoogleDrive, id); }
inline auto delete_dropbox_remote(Context const& context, std::string_view id) { return delete_remote(context, MountKind::Dropbox, id); }
inline auto delete_onedrive_remote(Context const& context, std::string_view id) { return delete_remote(context, MountKind::OneDrive, id); }
inline auto delete_s3_remote(Context const& context, std::string_view id) { return delete_remote(context, MountKind::S3, id); }
inline auto delete_sftp_remote(Context const& context, std::string_view id) { return delete_remote(context, MountKind::Sftp, id); }
// clang-format on

}
