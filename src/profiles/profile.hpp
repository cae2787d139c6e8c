#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"
#include "profiles/adaptive_mode.hpp"

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velto {

enum class MountKind { Velto, Smb, Nfs, Rclone, GoogleDrive, Dropbox, OneDrive, S3, Sftp, Custom };

/// The kind as it is written in JSON. Each kind's row holds it (profiles/kinds.hpp).
std::string_view kind_label(MountKind);

std::string default_velto_server_url();
std::string default_velto_adapter_url();
std::string default_velto_token_file();
std::string default_google_drive_scope();
std::string default_s3_provider();

/// One saved mount. The `…_connected` flags are derived from rclone.conf whenever profiles are read.
struct MountProfile {
    std::string id;
    std::string name;
    MountKind kind = MountKind::Velto;
    std::string source;
    std::string target;
    std::string options;
    std::string custom_command;
    std::string notes;
    std::string keep_local_paths;
    bool auto_create_target = false;

    std::string velto_server_url = default_velto_server_url();
    std::string velto_adapter_url = default_velto_adapter_url();
    std::string velto_token_file = default_velto_token_file();
    bool velto_connected = false;

    std::string google_drive_client_id;
    std::string google_drive_client_secret;
    std::string google_drive_scope = default_google_drive_scope();
    std::string google_drive_root_folder_id;
    bool google_drive_connected = false;

    std::string s3_bucket;
    std::string s3_region;
    std::string s3_provider = default_s3_provider();
    std::string s3_endpoint;
    std::string s3_aws_profile;
    std::string s3_access_key_id;
    std::string s3_secret_access_key;
    bool s3_connected = false;

    std::string dropbox_client_id;
    std::string dropbox_client_secret;
    bool dropbox_connected = false;

    std::string onedrive_client_id;
    std::string onedrive_client_secret;
    bool onedrive_connected = false;

    std::string sftp_host;
    std::string sftp_user;
    std::string sftp_port;
    std::string sftp_key_file;
    bool sftp_connected = false;

    bool adaptive_control_enabled = false;
    std::string adaptive_control_mode = default_adaptive_control_mode();
    bool autostart_enabled = false;

    bool operator==(MountProfile const&) const = default;
};

using Profiles = std::vector<MountProfile>;

using TextField = std::string MountProfile::*;
using FlagField = bool MountProfile::*;

struct ProfileField {
    std::string_view key;
    std::variant<TextField, FlagField, MountKind MountProfile::*> member;
};

/// Every field, in the order in which they are written.
std::span<ProfileField const> profile_fields();

/// A missing key takes its default and an unknown one is skipped; one bad or repeated key fails the record.
Result<MountProfile> read_profile(Json const&);
void to_json(Json&, MountProfile const&);

}
