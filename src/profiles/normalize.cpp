/*
 * Brings a profile into the form in which it is stored, and refuses one that cannot be. Texts are
 * trimmed first, then blanks are filled with defaults, and only then is the result checked, so the
 * checks can treat empty as missing. The target checks stand apart, so that they can also be run
 * on a target alone.
 */
#include "profiles/normalize.hpp"

#include "platform/environment.hpp"
#include "profiles/keep_local_list.hpp"
#include "profiles/kinds.hpp"

#include <algorithm>
#include <chrono>

namespace velto {

namespace {

// Starts from the current time in milliseconds and counts up past ids in use: if "profile-1000" is
// taken, "profile-1001" is tried. The lower bound of 0 keeps a minus sign out of the id when the
// clock is set before 1970.
std::string new_profile_id(std::span<MountProfile const> stored)
{
    auto const now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    for (auto number = std::max<int64_t>(now.time_since_epoch().count(), 0);; ++number) {
        if (auto id = fmt::format("profile-{}", number); std::ranges::count(stored, id, &MountProfile::id) == 0)
            return id;
    }
}

// Walks the field table, so a text field added there is trimmed without a change here.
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

Result<> check_matched(MountProfile const& profile, MatchedField const& field)
{
    if (!(profile.*field.given).empty() && (profile.*field.needed).empty())
        return Failure(field.missing);
    return {};
}

Result<> validate(MountProfile const& profile)
{
    if (profile.name.empty())
        return failure("Profile name is required.");
    if (profile.target.empty())
        return failure("Target path is required.");
    TRY(check_target(profile.target));
    // This refuses the kinds that are only stored, before any rule of a row is looked at.
    auto const own = TRY(supported_kind(profile.kind));

    // These rules hold whatever the profile's kind: a Google Drive secret without a client id
    // fails an sftp profile as well.
    for (auto const& row : supported_kinds()) {
        if (row.matched && row.matched->checked == Checked::ForEveryKind)
            TRY(check_matched(profile, *row.matched));
    }
    if (own.required && (profile.*own.required->member).empty())
        return Failure(own.required->missing_when_saved);
    if (own.matched && own.matched->checked == Checked::ForItsKind)
        TRY(check_matched(profile, *own.matched));
    return {};
}

}

Result<> check_target_length(std::string_view target)
{
    if (!platform::paths.fits_limit(target))
        return failure("Target path is longer than the system allows.");
    return {};
}

Result<> check_target(std::string_view target)
{
    using platform::paths;

    TRY(check_target_length(target));
    if (paths.is_absolute(target) || paths.is_drive(target))
        return {};
    if (paths.is_windows())
        return failure(R"(Target must be a drive letter such as V: or a full path such as C:\Users\you\Drive.)");
    return failure("Target must be a full path, such as /home/you/Drive.");
}

Result<MountProfile> normalize_profile(MountProfile profile, std::span<MountProfile const> stored)
{
    trim_texts(profile);
    // An id that held only spaces is empty by now and is replaced too.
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
    // Keeps the flag of the profile's own kind and clears those of the others, which may remain
    // after the kind was changed.
    set_connected(profile, is_connected(profile));
    return profile;
}

}
