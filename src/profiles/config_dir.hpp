#pragma once

#include "base/context.hpp"
#include "platform/files.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velto {

/// The application's own folder, which exists on return. While it has no profiles.json, it takes over the files of
/// earlier versions.
Result<std::string> app_config_dir(Context const&);

/// Held from reading profiles.json to writing it back, so that another process (a second instance, a script) can
/// neither lose this change nor have its own lost meanwhile. It keeps every other process waiting, so a command never
/// holds it while it steps aside. A thread that holds it already gets it again at once.
class ProfilesLock {
public:
    ProfilesLock(ProfilesLock&& other) noexcept
        : m_lock(std::move(other.m_lock))
        , m_is_held(std::exchange(other.m_is_held, false))
    {
    }
    ProfilesLock& operator=(ProfilesLock&&) = delete;
    ~ProfilesLock();

private:
    friend Result<ProfilesLock> lock_profiles_in(Context const&, std::string const& folder);
    explicit ProfilesLock(std::optional<platform::FileLock>);

    std::optional<platform::FileLock> m_lock; ///< Nothing for the same thread's second hold.
    bool m_is_held = true;
};

/// Waits for other processes that are changing the profiles, and lets the other commands run meanwhile.
Result<ProfilesLock> lock_profiles(Context const&);

Result<std::string> app_config_file(Context const&, std::string_view name);
Result<std::string> profiles_path(Context const&);
Result<std::string> rclone_config_path(Context const&);

/// The text of a file; empty when it is not there, and a failure when that cannot be told.
Result<std::string> read_config_file(std::string const& path);

Result<> write_config_file(std::string const& path, std::string_view text);

}
