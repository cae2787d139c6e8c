#include "profiles/config_dir.hpp"

#include "base/settings.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"

namespace velto {

using platform::paths;

namespace {

constexpr std::string_view profiles_name = "profiles.json";
constexpr std::string_view rclone_config_name = "rclone.conf";
constexpr std::string_view profiles_lock_name = "profiles.lock";

thread_local int profiles_locks_held = 0;

Result<> copy_if_missing(std::string const& source, std::string const& destination)
{
    if (!platform::exists_as(platform::FileKind::Regular, source) || !platform::is_missing(destination))
        return {};
    return platform::replace_file(destination, TRY(platform::read_file(source)));
}

void migrate_legacy_files(std::string_view config_home, std::string_view folder)
{
    for (std::string_view const legacy_folder : { "dev.tessaro.desktop", "dev.tesrow.desktop" }) {
        // The profiles come last, since their presence is what ends the migration.
        for (auto const name : { rclone_config_name, profiles_name })
            std::ignore = copy_if_missing(paths.join(config_home, legacy_folder, name), paths.join(folder, name));
    }
}

}

Result<ProfilesLock> lock_profiles_in(Context const&, std::string const& folder);

Result<std::string> app_config_dir(Context const& context)
{
    if (!context.config_home)
        return failure("Failed to resolve config directory: {}", context.config_home.error());

    auto folder = paths.join(*context.config_home, settings::bundle_identifier);
    TRY(platform::create_directories(folder, platform::Access::OwnerOnly)
            .or_explain("Failed to create config directory '{}': {}", folder));
    if (platform::is_missing(paths.join(folder, profiles_name))) {
        // Another process may save the first profiles meanwhile, and they must not be replaced by old ones. A lock
        // that cannot be had only puts the migration off until the next call.
        if (auto const lock = lock_profiles_in(context, folder))
            migrate_legacy_files(*context.config_home, folder);
    }
    return folder;
}

ProfilesLock::ProfilesLock(std::optional<platform::FileLock> lock)
    : m_lock(std::move(lock))
{
    ++profiles_locks_held;
}

ProfilesLock::~ProfilesLock()
{
    if (m_is_held)
        --profiles_locks_held;
}

Result<ProfilesLock> lock_profiles_in(Context const& context, std::string const& folder)
{
    if (profiles_locks_held > 0)
        return ProfilesLock(std::nullopt);

    auto const path = paths.join(folder, profiles_lock_name);
    auto lock = TRY(platform::FileLock::try_acquire(path).or_explain("Failed to lock '{}': {}", path));
    if (!lock) {
        // The other process is between a read and a write, which takes moments. Should it be one of our own
        // commands after all, that has stepped aside against the rule, it can then come back and let go.
        lock.emplace(TRY(context.queue.step_aside([&] { return platform::FileLock::acquire(path); })
                .or_explain("Failed to lock '{}': {}", path)));
    }
    return ProfilesLock(std::move(lock));
}

Result<ProfilesLock> lock_profiles(Context const& context)
{
    return lock_profiles_in(context, TRY(app_config_dir(context)));
}

Result<std::string> app_config_file(Context const& context, std::string_view name)
{
    return paths.join(TRY(app_config_dir(context)), name);
}

Result<std::string> profiles_path(Context const& context)
{
    return app_config_file(context, profiles_name);
}

Result<std::string> rclone_config_path(Context const& context)
{
    return app_config_file(context, rclone_config_name);
}

Result<std::string> read_config_file(std::string const& path)
{
    auto text = platform::read_text_file(path).or_explain("Failed to read '{}': {}", path);
    if (!text && platform::is_missing(path))
        return "";
    return text;
}

Result<> write_config_file(std::string const& path, std::string_view text)
{
    return platform::replace_file(path, text).or_explain("Failed to write '{}': {}", path);
}

}
