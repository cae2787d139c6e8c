/*
 * Matches a place on the system with the stored profiles by their targets and last mount places,
 * then asks the matching profiles' rclones which of them serves it. The places are read once, when
 * a MountPlaces is made, while whether something is mounted and who answers is looked up anew at
 * each call. So a caller that waited for a claim or lock has to read the places again.
 */
#include "mount/whose_mount.hpp"

#include "mount/mount_place.hpp"
#include "mount/remote_control.hpp"
#include "platform/mounts.hpp"
#include "profiles/store.hpp"

#include <algorithm>
#include <tuple>

namespace velto {

std::optional<MountProfile> MountAt::mounted_owner() const
{
    auto mounted = owner;
    if (mounted)
        mounted->target = target;
    return mounted;
}

MountAt::Whose MountAt::whose(std::string_view id) const
{
    if (!is_mounted)
        return Whose::Nobodys;
    // Holds for whatever id is asked about, so the caller must already know that the place is one
    // of that profile's.
    if (!owner)
        return Whose::OwnSilent;
    return owner->id == id ? Whose::Own : Whose::Anothers;
}

MountPlaces MountPlaces::read(Context const& context)
{
    return of(context, read_profiles(context).value_or(Profiles {}));
}

MountPlaces MountPlaces::of(Context const& context, Profiles profiles)
{
    // Runs parallel to the profiles by index, so a profile never mounted still takes an entry, an
    // empty one.
    std::vector<std::optional<std::string>> last_places;
    last_places.reserve(profiles.size());
    for (auto const& profile : profiles)
        last_places.push_back(last_mount_place(context, profile));
    return { std::move(profiles), std::move(last_places) };
}

std::optional<std::string> const& MountPlaces::last_place_of(MountProfile const& profile) const
{
    static std::optional<std::string> const never_mounted;
    // Found by id, so a profile whose target was edited since still finds its entry.
    auto const found = std::ranges::find(m_profiles, profile.id, &MountProfile::id);
    return found == m_profiles.end() ? never_mounted : m_last_places[found - m_profiles.begin()];
}

Strings MountPlaces::places_of(MountProfile const& profile) const
{
    Strings places { platform::mount_place(profile.target) };
    if (auto const& last = last_place_of(profile); last && *last != places.front())
        places.push_back(*last);
    std::ranges::sort(places);
    return places;
}

std::optional<std::string> MountPlaces::moved_from(std::string const& target) const
{
    auto const place = platform::mount_place(target);
    for (size_t index = 0; index < m_profiles.size(); ++index) {
        auto const& [profile, last] = std::tie(m_profiles[index], m_last_places[index]);
        if (platform::mount_place(profile.target) == place && last && *last != place && platform::is_mounted(*last))
            return last;
    }
    return std::nullopt;
}

MountAt MountPlaces::at(Context const& context, std::string const& target) const
{
    auto const place = platform::mount_place(target);
    MountAt mount { .target = target, .is_mounted = platform::is_mounted(target) };
    for (size_t index = 0; index < m_profiles.size(); ++index) {
        // An empty last place equals no place, so a profile never mounted matches by its target
        // alone.
        auto const& [profile, last] = std::tie(m_profiles[index], m_last_places[index]);
        if (platform::mount_place(profile.target) != place && last != place)
            continue;
        mount.has_profile = true;
        // The first profile whose rclone answers is the owner; later ones are not asked.
        if (!mount.is_mounted || mount.owner)
            continue;
        auto mounted = profile;
        mounted.target = target; // It may have been edited since the profile was mounted.
        if (auto found = find_rc_server(context, mounted); found.server == RcServer::Own) {
            mount.owner = profile;
            mount.owner_login = std::move(found.login);
        }
    }
    return mount;
}

std::optional<MountAt> MountPlaces::mount_of(Context const& context, MountProfile const& profile) const
{
    std::optional<MountAt> silent;
    for (auto const& place : places_of(profile)) {
        auto mount = at(context, place == platform::mount_place(profile.target) ? profile.target : place);
        if (mount.whose(profile.id) == MountAt::Whose::Own)
            return mount;
        // A silent mount is only kept in reserve: with places A and B, silence at A still gives
        // way to the profile's own rclone at B.
        if (!silent && mount.whose(profile.id) == MountAt::Whose::OwnSilent)
            silent = std::move(mount);
    }
    return silent;
}

}
