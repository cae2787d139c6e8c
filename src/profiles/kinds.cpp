#include "profiles/kinds.hpp"

#include <algorithm>
#include <array>

namespace velto {

namespace {

constexpr std::array kinds {
    SupportedKind {
        .kind = MountKind::Velto,
        .connected = &MountProfile::velto_connected,
        .remote_prefix = "velto-",
        .fallback_slug = "drive",
        .not_connected_warning = "Velto is not connected yet. Run Connect Velto first.",
        .connect_first = "Connect Velto before mounting this profile.",
        .remote_missing = "Velto local adapter remote is missing from the app config. Reconnect Velto first.",
    },
    SupportedKind {
        .kind = MountKind::GoogleDrive,
        .connected = &MountProfile::google_drive_connected,
        .fallback_slug = "google-drive",
        .not_connected_warning = "Google Drive OAuth is not connected yet. Run Connect Google Drive first.",
        .connect_first = "Connect Google Drive OAuth before mounting this profile.",
        .remote_missing = "Google Drive remote is missing from the app config. Reconnect OAuth first.",
    },
    SupportedKind {
        .kind = MountKind::Dropbox,
        .connected = &MountProfile::dropbox_connected,
        .fallback_slug = "dropbox",
        .not_connected_warning = "Dropbox OAuth is not connected yet. Run Connect Dropbox first.",
        .connect_first = "Connect Dropbox OAuth before mounting this profile.",
        .remote_missing = "Dropbox remote is missing from the app config. Reconnect OAuth first.",
    },
    SupportedKind {
        .kind = MountKind::OneDrive,
        .connected = &MountProfile::onedrive_connected,
        .fallback_slug = "onedrive",
        .not_connected_warning = "OneDrive OAuth is not connected yet. Run Connect OneDrive first.",
        .connect_first = "Connect OneDrive OAuth before mounting this profile.",
        .remote_missing = "OneDrive remote is missing from the app config. Reconnect OAuth first.",
    },
    SupportedKind {
        .kind = MountKind::S3,
        .connected = &MountProfile::s3_connected,
        .remote_path = &MountProfile::s3_bucket,
        .fallback_slug = "s3",
        .not_connected_warning = "S3 remote is not connected yet. Run Connect S3 first.",
        .connect_first = "Connect S3 before mounting this profile.",
        .remote_missing = "S3 remote is missing from the app config. Reconnect S3 first.",
    },
    SupportedKind {
        .kind = MountKind::Sftp,
        .connected = &MountProfile::sftp_connected,
        .fallback_slug = "sftp",
        .not_connected_warning = "SFTP remote is not connected yet. Run Connect SFTP first.",
        .connect_first = "Connect SFTP before mounting this profile.",
        .remote_missing = "SFTP remote is missing from the app config. Reconnect SFTP first.",
    },
};

}

std::span<SupportedKind const> supported_kinds()
{
    return kinds;
}

Result<SupportedKind> supported_kind(MountKind kind)
{
    auto const* const row = std::ranges::find(kinds, kind, &SupportedKind::kind);
    if (row == kinds.end())
        return failure("Velto supports velto, googleDrive, dropbox, onedrive, s3, and sftp profiles.");
    return *row;
}

void set_connected(MountProfile& profile, bool connected)
{
    for (auto const& row : kinds)
        profile.*row.connected = connected && row.kind == profile.kind;
}

bool is_connected(MountProfile const& profile)
{
    auto const row = supported_kind(profile.kind);
    return row && profile.*row->connected;
}

}
