#pragma once

#include "base/context.hpp"
#include "platform/files.hpp"
#include "profiles/change_order.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velto {

/// The application's own folder, which exists on return. While it has no profiles.json, it takes over the files of
/// earlier versions.
Result<std::string> app_config_dir(Context const&);

/// Held from reading profiles.json or rclone.conf to the end of a change: the rename of profiles.json, or the end of
/// the rclone run that writes rclone.conf. Its order and bounds are those of "Other processes" in
/// docs/architecture.md. A thread that holds it already gets it again at once.
class ProfilesLock {
public:
    ProfilesLock(ProfilesLock&& other) noexcept
        : m_place(std::move(other.m_place))
        , m_lock(std::move(other.m_lock))
        , m_is_held(std::exchange(other.m_is_held, false))
    {
    }
    ProfilesLock& operator=(ProfilesLock&&) = delete;
    ~ProfilesLock();

private:
    friend Result<ProfilesLock> lock_profiles(Context const&, PlaceAmongChanges);
    friend Result<ProfilesLock> lock_profiles(Context const&);
    friend Result<std::optional<ProfilesLock>> try_lock_profiles_in(std::string const& folder);
    ProfilesLock(std::optional<PlaceAmongChanges>, std::optional<platform::FileLock>);

    // Nothing for the same thread's second hold, and no place for the migration, which only tries. The file goes
    // first, so that the rival of this process that is given the place next can take the file at once.
    std::optional<PlaceAmongChanges> m_place;
    std::optional<platform::FileLock> m_lock;
    bool m_is_held = true;
};

/// Waits for the other commands and processes that are changing the profiles, and lets the other commands run
/// meanwhile. The place is the one that the command took at its start.
Result<ProfilesLock> lock_profiles(Context const&, PlaceAmongChanges);

/// As above, from a place taken now.
Result<ProfilesLock> lock_profiles(Context const&);

Result<std::string> app_config_file(Context const&, std::string_view name);
Result<std::string> profiles_path(Context const&);
Result<std::string> rclone_config_path(Context const&);

/// The text of a file; empty when it is not there, and a failure when that cannot be told.
Result<std::string> read_config_file(std::string const& path);

/// Waits for another program that is replacing a file in the folder too, but not for long: as for the lock.
Result<> write_config_file(
    Context const&, std::string const& path, std::string_view text, platform::Links = platform::Links::Follow);

/// As `write_config_file`, but only where `is_still_due` says so once the text is on disk, just before it takes the
/// file's place. False when it said no, and the file is left as it is.
Result<bool> write_config_file_if(
    Context const&, std::string const& path, std::string_view text, std::function<Result<bool>()> const& is_still_due);

/// As `write_config_file`, but only where there is no file yet. False when there is one, which is left as it is.
Result<bool> create_config_file(Context const&, std::string const& path, std::string_view text);

}
