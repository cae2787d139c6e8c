#include "profiles/config_dir.hpp"

#include "base/settings.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "profiles/change_order.hpp"
#include "profiles/held_by_another.hpp"

namespace velto {

using platform::paths;

namespace {

constexpr std::string_view profiles_name = "profiles.json";
constexpr std::string_view rclone_config_name = "rclone.conf";
constexpr std::string_view profiles_lock_name = "profiles.lock";

thread_local int profiles_locks_held = 0;

Result<platform::Replacement> begin_replacement(
    Context const& context, std::string const& path, platform::Links links = platform::Links::Follow)
{
    auto replacement = TRY(wait_in_line_while_held(context,
        [&] { return platform::Replacement::try_begin(path, links).or_explain("Failed to write '{}': {}", path); }));
    if (!replacement)
        return held_by_another_program(path);
    return std::move(*replacement);
}

/// A folder that another program is writing in only puts the copy off, like the lock on the profiles.
Result<> copy_if_missing(std::string const& source, std::string const& destination)
{
    if (!platform::exists_as(platform::FileKind::Regular, source) || !platform::is_missing(destination))
        return {};
    auto const content = TRY(platform::read_file(source));
    if (auto replacement = TRY(platform::Replacement::try_begin(destination)))
        TRY(replacement->create(content));
    return {};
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

Result<std::optional<ProfilesLock>> try_lock_profiles_in(std::string const& folder);

Result<std::string> app_config_dir(Context const& context)
{
    if (!context.config_home)
        return failure("Failed to resolve config directory: {}", context.config_home.error());

    auto folder = paths.join(*context.config_home, settings::bundle_identifier);
    TRY(platform::create_directories(folder, platform::Access::OwnerOnly)
            .or_explain("Failed to create config directory '{}': {}", folder));
    if (platform::is_missing(paths.join(folder, profiles_name))) {
        // Another process may save the first profiles meanwhile, and they must not be replaced by old ones. The lock
        // is only tried, so that no read waits for it: one that is held only puts the migration off until the next
        // call.
        if (auto const lock = try_lock_profiles_in(folder); lock && *lock)
            migrate_legacy_files(*context.config_home, folder);
    }
    return folder;
}

ProfilesLock::ProfilesLock(std::optional<PlaceAmongChanges> place, std::optional<platform::FileLock> lock)
    : m_place(std::move(place))
    , m_lock(std::move(lock))
{
    ++profiles_locks_held;
}

ProfilesLock::~ProfilesLock()
{
    if (m_is_held)
        --profiles_locks_held;
}

Result<std::optional<ProfilesLock>> try_lock_profiles_in(std::string const& folder)
{
    if (profiles_locks_held > 0)
        return ProfilesLock(std::nullopt, std::nullopt);

    auto lock = TRY(platform::FileLock::try_acquire(paths.join(folder, profiles_lock_name)));
    if (!lock)
        return std::nullopt;
    return ProfilesLock(std::nullopt, std::move(lock));
}

Result<ProfilesLock> lock_profiles(Context const& context, PlaceAmongChanges place)
{
    if (profiles_locks_held > 0)
        return ProfilesLock(std::nullopt, std::nullopt);

    // Rivals of this process wait for their places, and so never for the file: they would spend the time that is meant
    // for other processes, and wake in no order.
    auto const path = paths.join(TRY(app_config_dir(context)), profiles_lock_name);
    auto lock = TRY(place.lock(context, path));
    return ProfilesLock(std::move(place), std::move(lock));
}

Result<ProfilesLock> lock_profiles(Context const& context)
{
    if (profiles_locks_held > 0)
        return ProfilesLock(std::nullopt, std::nullopt);
    return lock_profiles(context, PlaceAmongChanges::take(context));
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

Result<> write_config_file(
    Context const& context, std::string const& path, std::string_view text, platform::Links links)
{
    auto replacement = TRY(begin_replacement(context, path, links));
    return replacement.replace(text).or_explain("Failed to write '{}': {}", path);
}

Result<bool> write_config_file_if(Context const& context, std::string const& path, std::string_view text,
    std::function<Result<bool>()> const& is_still_due)
{
    auto replacement = TRY(begin_replacement(context, path));
    return replacement.replace_if(text, is_still_due).or_explain("Failed to write '{}': {}", path);
}

Result<bool> create_config_file(Context const& context, std::string const& path, std::string_view text)
{
    auto replacement = TRY(begin_replacement(context, path));
    return replacement.create(text).or_explain("Failed to write '{}': {}", path);
}

}
