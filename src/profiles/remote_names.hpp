#pragma once

#include "base/context.hpp"
#include "base/ini.hpp"
#include "profiles/profile.hpp"

#include <map>
#include <optional>
#include <vector>

// Each profile is backed by one section of the application's rclone.conf, named after the profile's id.
namespace velto {

/// Empty for a kind that is not supported.
std::string remote_name(MountKind, std::string_view id);

/// Each section's name, and the type that it gives its remote: empty where it gives none.
using RemoteTypes = std::map<std::string, std::string, std::less<>>;
Result<RemoteTypes> read_rclone_remote_types(Context const&, std::string const& path);

/// The kinds whose remotes go when the profile with the id is deleted: a kind that it once had may have left its
/// remote, with its keys or token. Each remote name counts once, for the first kind that gives it, and one that
/// another profile's id also gives stays.
std::vector<MountKind> kinds_of_deleted_remotes(std::string_view id, Profiles const& others);

Result<std::optional<IniSection>> read_remote(Context const&, MountKind, std::string_view id);
Result<bool> remote_exists(Context const&, MountKind, std::string_view id);

// Each kind's own name for the functions above, for a caller that means one kind whatever a profile says.
// clang-format off
inline auto velto_remote_name(std::string_view id) { return remote_name(MountKind::Velto, id); }
inline auto google_drive_remote_name(std::string_view id) { return remote_name(MountKind::GoogleDrive, id); }
inline auto dropbox_remote_name(std::string_view id) { return remote_name(MountKind::Dropbox, id); }
inline auto onedrive_remote_name(std::string_view id) { return remote_name(MountKind::OneDrive, id); }
inline auto s3_remote_name(std::string_view id) { return remote_name(MountKind::S3, id); }
inline auto sftp_remote_name(std::string_view id) { return remote_name(MountKind::Sftp, id); }

inline auto velto_remote_exists(Context const& context, std::string_view id) { return remote_exists(context, MountKind::Velto, id); }
inline auto google_drive_remote_exists(Context const& context, std::string_view id) { return remote_exists(context, MountKind::GoogleDrive, id); }
inline auto dropbox_remote_exists(Context const& context, std::string_view id) { return remote_exists(context, MountKind::Dropbox, id); }
inline auto onedrive_remote_exists(Context const& context, std::string_view id) { return remote_exists(context, MountKind::OneDrive, id); }
inline auto s3_remote_exists(Context const& context, std::string_view id) { return remote_exists(context, MountKind::S3, id); }
inline auto sftp_remote_exists(Context const& context, std::string_view id) { return remote_exists(context, MountKind::Sftp, id); }
// clang-format on

}
