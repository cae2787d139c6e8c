/*
 * Maps a profile to and from JSON through one table that pairs each key with a member pointer.
 * Reading starts from a profile with its defaults and overwrites the fields that are present;
 * writing walks the table from top to bottom. In both directions std::visit hands over the member
 * with its real type, and overloads choose the conversion. Only the kind needs a translation,
 * between its enumerator and its label.
 */
#include "profiles/profile.hpp"

#include "base/json.hpp"
#include "base/settings.hpp"
#include "platform/environment.hpp"
#include "profiles/kinds.hpp"

#include <algorithm>
#include <array>

namespace velto {

namespace {

// A field of MountProfile that is missing here is neither read nor written, and other code that
// walks profile_fields() passes it by as well. The keys are the stored format: renaming one makes
// existing records lose that value, since the old key is then unknown.
constexpr auto fields = std::to_array<ProfileField>({
    { "id", &MountProfile::id },
    { "name", &MountProfile::name },
    { "kind", &MountProfile::kind },
    { "source", &MountProfile::source },
    { "target", &MountProfile::target },
    { "options", &MountProfile::options },
    { "customCommand", &MountProfile::custom_command },
    { "notes", &MountProfile::notes },
    { "keepLocalPaths", &MountProfile::keep_local_paths },
    { "autoCreateTarget", &MountProfile::auto_create_target },
    { "veltoServerUrl", &MountProfile::velto_server_url },
    { "veltoAdapterUrl", &MountProfile::velto_adapter_url },
    { "veltoTokenFile", &MountProfile::velto_token_file },
    { "veltoConnected", &MountProfile::velto_connected },
    { "googleDriveClientId", &MountProfile::google_drive_client_id },
    { "googleDriveClientSecret", &MountProfile::google_drive_client_secret },
    { "googleDriveScope", &MountProfile::google_drive_scope },
    { "googleDriveRootFolderId", &MountProfile::google_drive_root_folder_id },
    { "googleDriveConnected", &MountProfile::google_drive_connected },
    { "s3Bucket", &MountProfile::s3_bucket },
    { "s3Region", &MountProfile::s3_region },
    { "s3Provider", &MountProfile::s3_provider },
    { "s3Endpoint", &MountProfile::s3_endpoint },
    { "s3AwsProfile", &MountProfile::s3_aws_profile },
    { "s3AccessKeyId", &MountProfile::s3_access_key_id },
    { "s3SecretAccessKey", &MountProfile::s3_secret_access_key },
    { "s3Connected", &MountProfile::s3_connected },
    { "dropboxClientId", &MountProfile::dropbox_client_id },
    { "dropboxClientSecret", &MountProfile::dropbox_client_secret },
    { "dropboxConnected", &MountProfile::dropbox_connected },
    { "onedriveClientId", &MountProfile::onedrive_client_id },
    { "onedriveClientSecret", &MountProfile::onedrive_client_secret },
    { "onedriveConnected", &MountProfile::onedrive_connected },
    { "sftpHost", &MountProfile::sftp_host },
    { "sftpUser", &MountProfile::sftp_user },
    { "sftpPort", &MountProfile::sftp_port },
    { "sftpKeyFile", &MountProfile::sftp_key_file },
    { "sftpConnected", &MountProfile::sftp_connected },
    { "adaptiveControlEnabled", &MountProfile::adaptive_control_enabled },
    { "adaptiveControlMode", &MountProfile::adaptive_control_mode },
    { "autostartEnabled", &MountProfile::autostart_enabled },
});

// Derived from the table so that both have the same order: the index that read_profile gets for a
// key must pick the same entry in `fields`.
constexpr auto keys = [] {
    std::array<std::string_view, fields.size()> list;
    std::ranges::transform(fields, list.begin(), &ProfileField::key);
    return list;
}();

// One overload for each type that a ProfileField can point to; a new type in that variant needs
// another here. TRY leaves before the assignment, so a failed read keeps the old value.
Result<> read_into(std::string& text, Json const& json)
{
    text = TRY(read_text(json));
    return {};
}

Result<> read_into(bool& flag, Json const& json)
{
    flag = TRY(read_flag(json));
    return {};
}

Result<> read_into(MountKind& kind, Json const& json)
{
    auto const label = TRY(read_text(json));
    auto const found = kind_labelled(label);
    if (!found)
        return failure("unknown variant `{}`, expected one of `{}`", label, join(kind_labels(), "`, `"));
    kind = *found;
    return {};
}

// For a kind this overload wins over the template below, so the label is written and not the
// enumerator itself.
Json written(MountKind kind)
{
    return kind_label(kind);
}

Json written(auto const& text_or_flag)
{
    return text_or_flag;
}

}

std::string default_velto_server_url()
{
    return std::string(settings::service_origin);
}

std::string default_velto_adapter_url()
{
    return "http://127.0.0.1:18780/";
}

// A HOME that is unset or blank gives a path that starts with a literal "~", so whoever opens the
// file has to expand it.
std::string default_velto_token_file()
{
    auto const home = platform::environment_variable("HOME").value_or("");
    return (is_blank(home) ? "~" : home) + "/.config/quenta-s3/access-token";
}

std::string default_google_drive_scope()
{
    return "drive";
}

std::string default_s3_provider()
{
    return "AWS";
}

std::span<ProfileField const> profile_fields()
{
    return fields;
}

Result<MountProfile> read_profile(Json const& json)
{
    // The defaults come from the member initializers: a record without "kind", for example, is
    // read as Velto.
    MountProfile profile;
    TRY(read_fields(json, "MountProfile", keys, [&](size_t index, Json const& value) {
        return std::visit([&](auto field) { return read_into(profile.*field, value); }, fields[index].member);
    }));
    return profile;
}

void to_json(Json& json, MountProfile const& profile)
{
    // Built as a list of members and moved in whole, so the fields keep the order of the table.
    Json::object_t members;
    members.reserve(fields.size());
    for (auto const& field : fields)
        members.emplace_back(
            field.key, std::visit([&](auto member) { return written(profile.*member); }, field.member));
    json = std::move(members);
}

}
