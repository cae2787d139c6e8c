#include "profiles/config_dir.hpp"

#include "base/settings.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/read_file.hpp"

#include <atomic>
#include <chrono>

namespace velto {

using platform::paths;

namespace {

constexpr std::string_view profiles_name = "profiles.json";
constexpr std::string_view rclone_config_name = "rclone.conf";
constexpr std::string_view profiles_lock_name = "profiles.lock";

constexpr std::string_view profiles_claim = "profiles";

thread_local int profiles_locks_held = 0;

/// Each command runs on a thread of its own, which has waited for the changes before it once it has had the claim.
thread_local bool has_waited_for_earlier_changes = false;

using Clock = std::chrono::steady_clock;

/// The claim that this thread's command took at its start, until its first lock takes it over, and since when the
/// command waited for it.
thread_local std::optional<CommandQueue::Claim>* claimed_place = nullptr;
thread_local Clock::time_point claimed_place_since;

struct Place {
    CommandQueue::Claim claim;
    Clock::time_point since;
};

Place claim_profiles(Context const& context)
{
    has_waited_for_earlier_changes = true;
    if (claimed_place != nullptr && claimed_place->has_value()) {
        Place place { std::move(**claimed_place), claimed_place_since };
        claimed_place->reset();
        return place;
    }
    auto const since = Clock::now();
    return { context.queue.claim(std::string(profiles_claim)), since };
}

/// When a command last gave up waiting for what another program held. A command that was waiting in line meanwhile
/// gives up at once if it is still held, rather than wait a bound of its own after that one's.
struct GivenUp {
    std::atomic<Clock::time_point> at {};
};

GivenUp profiles_given_up;
GivenUp folder_given_up;

/// Tries at once, and then steps aside to try again until `limits.lock` has passed. `since` is when the command
/// began to wait, in line or for this. The sentence names what is held.
template<typename Attempt>
auto wait_while_held(Context const& context, std::string const& held, Attempt const& attempt, Clock::time_point since,
    GivenUp& given_up) -> Result<typename std::invoke_result_t<Attempt const&>::value_type::value_type>
{
    if (auto got = TRY(attempt()))
        return std::move(*got);
    auto const limit = given_up.at.load() >= since ? std::chrono::milliseconds(0) : context.limits.lock;
    auto got = TRY(
        context.queue.step_aside([&] { return platform::retry_while_held(attempt, limit, context.queue.quitting()); }));
    if (!got) {
        given_up.at = Clock::now();
        return failure("'{}' is held by another program; try again in a moment.", held);
    }
    return std::move(*got);
}

Result<platform::Replacement> begin_replacement(Context const& context, std::string const& path)
{
    return wait_while_held(
        context, path,
        [&] { return platform::Replacement::try_begin(path).or_explain("Failed to write '{}': {}", path); },
        Clock::now(), folder_given_up);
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

ProfilesLock::ProfilesLock(std::optional<CommandQueue::Claim> claim, std::optional<platform::FileLock> lock)
    : m_claim(std::move(claim))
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

Result<ProfilesLock> lock_profiles_in(Context const& context, std::string const& folder)
{
    if (profiles_locks_held > 0)
        return ProfilesLock(std::nullopt, std::nullopt);

    // Rivals of this process wait for the claim, and so never for the file: they would spend the time that is meant
    // for other processes, and wake in no order.
    auto place = claim_profiles(context);
    auto const path = paths.join(folder, profiles_lock_name);
    auto lock = TRY(wait_while_held(
        context, path,
        [&] { return platform::FileLock::try_acquire(path).or_explain("Failed to lock '{}': {}", path); }, place.since,
        profiles_given_up));
    return ProfilesLock(std::move(place.claim), std::move(lock));
}

Result<ProfilesLock> lock_profiles(Context const& context)
{
    return lock_profiles_in(context, TRY(app_config_dir(context)));
}

PlaceAmongChanges::PlaceAmongChanges(Context const& context)
{
    if (profiles_locks_held == 0 && !has_waited_for_earlier_changes && claimed_place == nullptr) {
        auto place = claim_profiles(context);
        m_claim.emplace(std::move(place.claim));
        claimed_place = &m_claim;
        claimed_place_since = place.since;
    }
}

PlaceAmongChanges::~PlaceAmongChanges()
{
    if (claimed_place == &m_claim)
        claimed_place = nullptr;
}

void wait_for_earlier_changes(Context const& context)
{
    if (profiles_locks_held == 0 && !has_waited_for_earlier_changes) {
        // Passed on at once to the next in line.
        auto const passing = claim_profiles(context);
    }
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

Result<> write_config_file(Context const& context, std::string const& path, std::string_view text)
{
    auto replacement = TRY(begin_replacement(context, path));
    return replacement.replace(text).or_explain("Failed to write '{}': {}", path);
}

Result<bool> create_config_file(Context const& context, std::string const& path, std::string_view text)
{
    auto replacement = TRY(begin_replacement(context, path));
    return replacement.create(text).or_explain("Failed to write '{}': {}", path);
}

}
