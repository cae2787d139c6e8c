#include "profiles/normalize.hpp"

#include "platform/environment.hpp"
#include "profiles/keep_local_list.hpp"
#include "profiles/kinds.hpp"

#include <algorithm>
#include <chrono>

namespace velto {

namespace {

std::string new_profile_id(std::span<MountProfile const> stored)
{
    auto const now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    for (auto number = std::max<int64_t>(now.time_since_epoch().count(), 0);; ++number) {
        if (auto id = fmt::format("profile-{}", number); std::ranges::count(stored, id, &MountProfile::id) == 0)
            return id;
    }
}

void trim_texts(MountProfile& profile)
{
    for (auto const& field : profile_fields()) {
        if (auto const* text = std::get_if<TextField>(&field.member))
            profile.** text = std::string(trim(profile.**text));
    }
}

void fill_blank(std::string& text, std::string (&make_default)())
{
    if (text.empty())
        text = make_default();
}

void normalize_url(std::string& url, std::string (&make_default)())
{
    url = url.empty() ? make_default() : std::string(strip_trailing(url, '/'));
}

bool is_given_without(std::string const& given, std::string const& needed)
{
    return !given.empty() && needed.empty();
}

Result<> validate(MountProfile const& profile)
{
    using enum MountKind;

    if (profile.name.empty())
        return failure("Profile name is required.");
    if (profile.target.empty())
        return failure("Target path is required.");
    TRY(check_target(profile.target));
    TRY(supported_kind(profile.kind));

    if (is_given_without(profile.google_drive_client_secret, profile.google_drive_client_id))
        return failure("Google Drive client secret requires a matching client id.");
    if (profile.kind == Dropbox && is_given_without(profile.dropbox_client_secret, profile.dropbox_client_id))
        return failure("Dropbox client secret requires a matching client id.");
    if (profile.kind == OneDrive && is_given_without(profile.onedrive_client_secret, profile.onedrive_client_id))
        return failure("OneDrive client secret requires a matching client id.");
    if (profile.kind == S3 && profile.s3_bucket.empty())
        return failure("S3 bucket is required for s3 profiles.");
    if (profile.kind == S3 && is_given_without(profile.s3_access_key_id, profile.s3_secret_access_key))
        return failure("S3 access key id requires a matching secret access key.");
    if (profile.kind == Sftp && profile.sftp_host.empty())
        return failure("SFTP host is required for sftp profiles.");
    return {};
}

}

Result<> check_target(std::string_view target)
{
    using platform::paths;

    // Before anything else looks at it: a path beyond the limit would only fail later, and slowly.
    if (!paths.fits_limit(target))
        return failure("Target path is longer than the system allows.");
    if (paths.is_absolute(target) || paths.is_drive(target))
        return {};
    if (paths.is_windows())
        return failure(R"(Target must be a drive letter such as V: or a full path such as C:\Users\you\Drive.)");
    return failure("Target must be a full path, such as /home/you/Drive.");
}

Result<MountProfile> normalize_profile(MountProfile profile, std::span<MountProfile const> stored)
{
    trim_texts(profile);
    if (profile.id.empty())
        profile.id = new_profile_id(stored);
    profile.keep_local_paths = join(parse_keep_local_paths(profile.keep_local_paths), "\n");
    normalize_url(profile.velto_server_url, default_velto_server_url);
    normalize_url(profile.velto_adapter_url, default_velto_adapter_url);
    fill_blank(profile.velto_token_file, default_velto_token_file);
    fill_blank(profile.google_drive_scope, default_google_drive_scope);
    fill_blank(profile.s3_provider, default_s3_provider);
    profile.adaptive_control_mode = normalize_adaptive_control_mode(profile.adaptive_control_mode);

    TRY(validate(profile));
    set_connected(profile, is_connected(profile));
    return profile;
}

}
