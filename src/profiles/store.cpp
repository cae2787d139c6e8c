/*
 * Loads, orders and saves the list of profiles. read_profiles parses and sorts the saved list,
 * then sets every connected flag from the remote types in rclone.conf, so the flag in the file
 * does not decide. Changes are made to a list in memory, which write_profiles then saves whole. A
 * caller such as connect.cpp holds lock_profiles from the read to the write, or a change saved in
 * between would be lost.
 */
#include "profiles/store.hpp"

#include "base/json.hpp"
#include "base/lower_case.hpp"
#include "base/text.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/kinds.hpp"
#include "profiles/remote_names.hpp"

#include <algorithm>

namespace velto {

namespace {

Result<Profiles> parse_profiles(std::string_view text)
{
    // Blank text is not valid JSON, so without this an empty file would be an error instead of an
    // empty list.
    if (is_blank(text))
        return Profiles {};
    return read_list(TRY(parse_json(text)), read_profile);
}

}

Result<Profiles> read_profiles(Context const& context)
{
    auto const path = TRY(profiles_path(context));
    auto const text = TRY(read_config_file(path));
    auto profiles = TRY(parse_profiles(text).or_explain("Failed to parse '{}': {}", path));
    sort_profiles(profiles);

    auto const rclone_config = TRY(rclone_config_path(context));
    auto const remotes = TRY(read_rclone_remote_types(context, rclone_config));
    for (auto& profile : profiles) {
        // Five kinds share one remote name, and a connect that fails keeps the remote of the kind before.
        auto const remote = remotes.find(remote_name(profile.kind, profile.id));
        auto const kind = supported_kind(profile.kind);
        // Three things must hold: a supported kind, a section with the remote's name, and the
        // right type in it. If the section found says "s3", a Dropbox profile stays unconnected.
        set_connected(profile, kind && remote != remotes.end() && remote->second == kind->remote_type);
    }
    return profiles;
}

Result<> write_profiles(Context const& context, Profiles const& profiles)
{
    return write_config_file(context, TRY(profiles_path(context)), pretty_json(profiles));
}

Result<> store_profile(Context const& context, Profiles profiles, MountProfile const& profile)
{
    upsert_profile(profiles, profile);
    sort_profiles(profiles);
    return write_profiles(context, profiles);
}

void upsert_profile(Profiles& profiles, MountProfile profile)
{
    // A known id is replaced where it stands, so its place may no longer fit a changed name.
    // store_profile therefore sorts afterwards.
    if (auto const stored = std::ranges::find(profiles, profile.id, &MountProfile::id); stored != profiles.end())
        *stored = std::move(profile);
    else
        profiles.push_back(std::move(profile));
}

Result<MountProfile> find_profile(Profiles const& profiles, std::string_view id)
{
    auto const found = std::ranges::find(profiles, id, &MountProfile::id);
    if (found == profiles.end())
        return failure("Profile '{}' was not found.", id);
    return *found;
}

std::strong_ordering compare_profiles(MountProfile const& first, MountProfile const& second)
{
    // Names that differ only in case tie here, and the id decides: "Work" with id "b" comes after
    // "work" with id "a". This keeps the order the same from one read to the next.
    auto const by_name = lower_case(first.name) <=> lower_case(second.name);
    return std::is_eq(by_name) ? first.id <=> second.id : by_name;
}

void sort_profiles(Profiles& profiles)
{
    auto const comes_before
        = [](auto const& first, auto const& second) { return std::is_lt(compare_profiles(first, second)); };
    // The file is written in order, so at every poll there is nothing to move.
    if (!std::ranges::is_sorted(profiles, comes_before))
        std::ranges::stable_sort(profiles, comes_before);
}

}
