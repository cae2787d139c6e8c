/*
 * Turns a profile's fields into the key and value pairs that rclone takes for a remote, with one
 * function per kind. Each builds a new list from the profile alone and changes nothing. Empty
 * fields are listed too: config_pairs in remote_config.cpp skips them for a new remote, but passes
 * one on to clear a value that is already stored.
 */
#include "profiles/remote_parameters.hpp"

#include "base/text.hpp"

namespace velto {

RemoteParameters velto_remote_parameters(MountProfile const& profile)
{
    return { { "url", profile.velto_adapter_url, "Velto local adapter" }, { "vendor", "other" } };
}

RemoteParameters google_drive_remote_parameters(MountProfile const& profile)
{
    // ask_for_consent looks up the scope and the client by these key names, and treats a key that
    // it does not find as empty.
    return {
        { "client_id", profile.google_drive_client_id, "Google Drive client id" },
        { "client_secret", profile.google_drive_client_secret, "Google Drive client secret" },
        { "scope", profile.google_drive_scope, "Google Drive scope" },
        { "root_folder_id", profile.google_drive_root_folder_id, "Google Drive root folder id" },
    };
}

RemoteParameters dropbox_remote_parameters(MountProfile const& profile)
{
    return {
        { "client_id", profile.dropbox_client_id, "Dropbox client id" },
        { "client_secret", profile.dropbox_client_secret, "Dropbox client secret" },
    };
}

RemoteParameters onedrive_remote_parameters(MountProfile const& profile)
{
    return {
        { "client_id", profile.onedrive_client_id, "OneDrive client id" },
        { "client_secret", profile.onedrive_client_secret, "OneDrive client secret" },
    };
}

RemoteParameters s3_remote_parameters(MountProfile const& profile)
{
    // A named AWS profile wins over typed keys. With s3_aws_profile "work" and a key id filled in,
    // this is false: env_auth becomes "true" and both keys go out empty, so that an update clears
    // old ones. A secret without a key id does not count as keys either.
    bool const uses_keys = profile.s3_aws_profile.empty() && !profile.s3_access_key_id.empty();
    return {
        // rclone does not know RustFS by name.
        { "provider", ascii_lower_case(profile.s3_provider) == "rustfs" ? "Other" : profile.s3_provider,
            "S3 provider" },
        { "region", profile.s3_region, "S3 region" },
        { "endpoint", profile.s3_endpoint, "S3 endpoint" },
        { "env_auth", uses_keys ? "false" : "true" },
        { "profile", profile.s3_aws_profile, "S3 AWS CLI profile" },
        { "access_key_id", uses_keys ? profile.s3_access_key_id : "", "S3 access key id" },
        { "secret_access_key", uses_keys ? profile.s3_secret_access_key : "", "S3 secret access key" },
    };
}

RemoteParameters sftp_remote_parameters(MountProfile const& profile)
{
    return {
        { "host", profile.sftp_host, "SFTP host" },
        { "user", profile.sftp_user, "SFTP user" },
        { "port", profile.sftp_port, "SFTP port" },
        { "key_file", profile.sftp_key_file, "SFTP key file" },
    };
}

}
