/*
 * Keeps a constant table with one row per supported kind: its rclone remote type, the function
 * that lists its parameters, and the texts for reports and refusals. provider_of returns a
 * reference to a row, which stays valid while the program runs. A caller then applies the row's
 * function to a profile and fills the profile's name into the row's messages. The functions depend
 * on nothing but the profile, so they can be called in any order.
 */
#include "providers/provider.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <array>

namespace velto {

namespace {

RemoteParameters velto_parameters(MountProfile const& profile)
{
    // The vendor tells rclone's WebDAV backend what server it talks to, and "other" stands for one
    // without special handling.
    return { { "url", profile.velto_adapter_url }, { "vendor", "other" } };
}

RemoteParameters google_drive_parameters(MountProfile const& profile)
{
    // The token is not among these keys, as it comes from the consent and not from the profile.
    return {
        { "client_id", profile.google_drive_client_id },
        { "client_secret", profile.google_drive_client_secret },
        { "scope", profile.google_drive_scope },
        { "root_folder_id", profile.google_drive_root_folder_id },
    };
}

RemoteParameters dropbox_parameters(MountProfile const& profile)
{
    // Both values may be empty, and rclone then uses its own built-in client.
    return { { "client_id", profile.dropbox_client_id }, { "client_secret", profile.dropbox_client_secret } };
}

RemoteParameters onedrive_parameters(MountProfile const& profile)
{
    return { { "client_id", profile.onedrive_client_id }, { "client_secret", profile.onedrive_client_secret } };
}

RemoteParameters s3_parameters(MountProfile const& profile)
{
    // Typed keys count only if no AWS profile is named and a key id is given. With neither,
    // env_auth is "true" and rclone looks for credentials in its environment.
    bool const uses_keys = profile.s3_aws_profile.empty() && !profile.s3_access_key_id.empty();
    // The provider is compared without regard to case but otherwise passed on as typed: "RustFS"
    // becomes "Other", while "Minio" stays "Minio".
    return {
        // rclone does not know RustFS by name.
        { "provider", ascii_lower_case(profile.s3_provider) == "rustfs" ? "Other" : profile.s3_provider },
        { "region", profile.s3_region },
        { "endpoint", profile.s3_endpoint },
        { "env_auth", uses_keys ? "false" : "true" },
        { "profile", profile.s3_aws_profile },
        { "access_key_id", uses_keys ? profile.s3_access_key_id : "" },
        { "secret_access_key", uses_keys ? profile.s3_secret_access_key : "" },
    };
}

RemoteParameters sftp_parameters(MountProfile const& profile)
{
    return {
        { "host", profile.sftp_host },
        { "user", profile.sftp_user },
        { "port", profile.sftp_port },
        { "key_file", profile.sftp_key_file },
    };
}

// A row without consent_failed is a kind without OAuth, since uses_oauth looks at nothing else:
// adding that text to the S3 row would make it an OAuth kind. Rows must name their fields in the
// order that Provider declares them, and must set parameters, a reference that cannot be left out.
// Three rows share the report kind "oauth", so it cannot identify a row.
constexpr std::array providers {
    Provider {
        .kind = MountKind::Velto,
        .remote_type = "webdav",
        .parameters = velto_parameters,
        .report_kind = "velto",
        .wrong_kind = "Velto connect can only be used with velto profiles.",
        .connected = "Velto connected for '{}'.",
        .setup_failed = "Velto local adapter setup failed for '{}'.",
    },
    Provider {
        .kind = MountKind::GoogleDrive,
        .remote_type = "drive",
        .parameters = google_drive_parameters,
        .report_kind = "oauth",
        .wrong_kind = "Google Drive OAuth can only be used with googleDrive profiles.",
        .connected = "Google Drive connected for '{}'.",
        .setup_failed = "Google Drive remote setup failed for '{}'.",
        .consent_failed = "Google Drive OAuth failed for '{}'.",
    },
    Provider {
        .kind = MountKind::Dropbox,
        .remote_type = "dropbox",
        .parameters = dropbox_parameters,
        .report_kind = "oauth",
        .wrong_kind = "Dropbox connect can only be used with dropbox profiles.",
        .connected = "Dropbox connected for '{}'.",
        .setup_failed = "Dropbox remote setup failed for '{}'.",
        .consent_failed = "Dropbox OAuth failed for '{}'.",
    },
    Provider {
        .kind = MountKind::OneDrive,
        .remote_type = "onedrive",
        .parameters = onedrive_parameters,
        .report_kind = "oauth",
        .wrong_kind = "OneDrive connect can only be used with onedrive profiles.",
        .connected = "OneDrive connected for '{}'.",
        .setup_failed = "OneDrive remote setup failed for '{}'.",
        .consent_failed = "OneDrive OAuth failed for '{}'.",
    },
    Provider {
        .kind = MountKind::S3,
        .remote_type = "s3",
        .parameters = s3_parameters,
        .report_kind = "s3",
        .wrong_kind = "S3 connect can only be used with s3 profiles.",
        .connected = "S3 connected for '{}'.",
        .setup_failed = "S3 remote setup failed for '{}'.",
    },
    Provider {
        .kind = MountKind::Sftp,
        .remote_type = "sftp",
        .parameters = sftp_parameters,
        .report_kind = "sftp",
        .wrong_kind = "SFTP connect can only be used with sftp profiles.",
        .connected = "SFTP connected for '{}'.",
        .setup_failed = "SFTP remote setup failed for '{}'.",
    },
};

}

Provider const& provider_of(MountKind kind)
{
    // A kind without a row would make find return the end of the table, which must not be
    // dereferenced. So a new kind needs its row here before it is passed in.
    return *std::ranges::find(providers, kind, &Provider::kind);
}

}
