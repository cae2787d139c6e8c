#pragma once

#include "base/context.hpp"
#include "base/text.hpp"
#include "mount/credentials.hpp"
#include "profiles/profile.hpp"

#include <optional>
#include <string>

namespace velto {

/// What is mounted at a target, and whose mount it is.
struct MountAt {
    enum class Whose {
        Nobodys, ///< Nothing is mounted there.
        Own, ///< The profile's own rclone serves it.
        OwnSilent, ///< No profile's rclone answers there: it may be the profile's own, dead or hung.
        Anothers, ///< Another profile's rclone serves it.
    };

    std::string target;
    bool is_mounted = false;
    /// As stored: the profile whose own rclone serves the mount.
    std::optional<MountProfile> owner;
    /// The login that the owner's rclone answered to, which marks that rclone: a later mount of the profile has
    /// another.
    std::optional<RcCredentials> owner_login;
    /// The target is the target of a profile, or the place where one was last mounted.
    bool has_profile = false;

    /// The owner, with the target that its mount has, which may have been edited since.
    std::optional<MountProfile> mounted_owner() const;

    /// For a profile whose place this is.
    Whose whose(std::string_view id) const;
};

/// The one answer to whose mount is where: the profiles, each with the place where it was last mounted, read once.
class MountPlaces {
public:
    /// A damaged list of profiles reads as none, so that it keeps no one from unmounting.
    static MountPlaces read(Context const&);
    static MountPlaces of(Context const&, Profiles);

    Profiles const& profiles() const { return m_profiles; }

    /// The profile's target and, where it was last mounted elsewhere, that place too. They are in the order in which
    /// every command claims them, so that two never wait for each other.
    Strings places_of(MountProfile const&) const;

    /// Where a profile whose target is now this one was mounted before its target was edited, while that is still
    /// mounted: the page asks to unmount a profile by its target as it is now.
    std::optional<std::string> moved_from(std::string const& target) const;

    /// Asks the rclone of each profile whose place it is.
    MountAt at(Context const&, std::string const& target) const;

    /// The profile's own mount at its target or the place where it was last mounted, or else one there that no
    /// profile's rclone answers, which may be its own, dead or hung. Only another profile's mount is known not to be.
    std::optional<MountAt> mount_of(Context const&, MountProfile const&) const;

private:
    MountPlaces(Profiles profiles, std::vector<std::optional<std::string>> last_places)
        : m_profiles(std::move(profiles))
        , m_last_places(std::move(last_places))
    {
    }

    std::optional<std::string> const& last_place_of(MountProfile const&) const;

    Profiles m_profiles;
    std::vector<std::optional<std::string>> m_last_places; ///< One for each profile.
};

}
