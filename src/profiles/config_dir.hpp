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

/// Held from reading profiles.json or rclone.conf to the end of a change: the rename of profiles.json, or the end of
/// the rclone run that writes rclone.conf. So another process (a second instance, a script) can neither lose this
/// change nor have its own lost meanwhile. Every change of either file holds it, whether Velto writes the file or
/// rclone does.
///
/// The commands of this process take it in order of arrival, and the profiles are what they claim last: one that holds
/// it waits for no other claim. While one waits for it, the others run, and those that change the profiles wait behind
/// it, so that they find its change. Another process is waited for at most `limits.lock`, and the command then fails;
/// those that were waiting in line meanwhile fail then too if it still holds the lock.
/// A thread that holds it already gets it again at once.
class ProfilesLock {
public:
    ProfilesLock(ProfilesLock&& other) noexcept
        : m_claim(std::move(other.m_claim))
        , m_lock(std::move(other.m_lock))
        , m_is_held(std::exchange(other.m_is_held, false))
    {
    }
    ProfilesLock& operator=(ProfilesLock&&) = delete;
    ~ProfilesLock();

private:
    friend Result<ProfilesLock> lock_profiles_in(Context const&, std::string const& folder);
    friend Result<std::optional<ProfilesLock>> try_lock_profiles_in(std::string const& folder);
    ProfilesLock(std::optional<CommandQueue::Claim>, std::optional<platform::FileLock>);

    // Nothing for the same thread's second hold, and no claim for the migration, which only tries. The file goes
    // first, so that the rival of this process that is given the claim can take the file at once.
    std::optional<CommandQueue::Claim> m_claim;
    std::optional<platform::FileLock> m_lock;
    bool m_is_held = true;
};

/// Waits for the other commands and processes that are changing the profiles, and lets the other commands run
/// meanwhile.
Result<ProfilesLock> lock_profiles(Context const&);

/// Takes a command's place among those of this process that change the profiles, at its start, so that the commands
/// that come after it wait for its change even where it has to wait for something else before it takes the lock. Its
/// first `lock_profiles` takes the place over; a command that takes no lock gives the place up as this goes.
class [[nodiscard]] PlaceAmongChanges {
public:
    explicit PlaceAmongChanges(Context const&);
    PlaceAmongChanges(PlaceAmongChanges const&) = delete;
    PlaceAmongChanges& operator=(PlaceAmongChanges const&) = delete;
    ~PlaceAmongChanges();

private:
    std::optional<CommandQueue::Claim> m_claim;
};

/// Lets the commands of this process that came first, and are changing the profiles, finish that first. A command that
/// changes the profiles, but reads them before it takes the lock, calls it first. Commands that only read do not
/// wait, so that the dashboard is shown while a change waits for rclone. Only a command's first wait counts: by its
/// next, the changes under way are those of commands that came after it.
void wait_for_earlier_changes(Context const&);

Result<std::string> app_config_file(Context const&, std::string_view name);
Result<std::string> profiles_path(Context const&);
Result<std::string> rclone_config_path(Context const&);

/// The text of a file; empty when it is not there, and a failure when that cannot be told.
Result<std::string> read_config_file(std::string const& path);

/// Waits for another program that is replacing a file in the folder too, but not for long.
Result<> write_config_file(Context const&, std::string const& path, std::string_view text);

/// As `write_config_file`, but only where there is no file yet. False when there is one, which is left as it is.
Result<bool> create_config_file(Context const&, std::string const& path, std::string_view text);

}
