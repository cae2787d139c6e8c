/*
 * Chooses a mount's cache options and decides whether heavy cache work has to wait, from the
 * profile's mode and the machine's situation. `adaptive_preset` and `reason_to_defer` both consult
 * `shortages`, so a shortage has the effect of conserve mode in either. They work on a situation
 * that the caller passes in, while `adaptive_sync_deferred_action` measures it itself, through
 * `FreeSpaceQuestion`.
 */
#include "mount/adaptive_control.hpp"

#include "platform/files.hpp"
#include "platform/mounts.hpp"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace velto {

namespace {

constexpr uint64_t gibibyte = uint64_t { 1 } << 30;
constexpr uint64_t least_free_bytes = 10 * gibibyte;

struct PresetRow {
    std::string_view flag;
    std::array<std::string_view, 3> value_by_mode; ///< Conserve, balanced, performance. Empty: not set.
};

// The mode's number selects the column, so the columns must keep the order of `AdaptiveMode`.
// Conserve sets all eight flags; balanced leaves out the two that are empty there.
constexpr auto presets = std::to_array<PresetRow>({
    { min_free_space_flag, { "10G", "10G", "10G" } },
    { "--vfs-cache-max-size", { "4G", "20G", "50G" } },
    { "--vfs-cache-max-age", { "15m", "", "" } },
    { "--poll-interval", { "0", "1m", "30s" } },
    { "--transfers", { "1", "2", "4" } },
    { "--checkers", { "2", "4", "8" } },
    { "--bwlimit", { "4M", "", "" } },
    { "--buffer-size", { "4M", "8M", "16M" } },
});

Strings shortages(LocalMachineSituation const& situation)
{
    Strings details;
    if (situation.on_battery.value_or(false))
        details.emplace_back("battery power");
    // Exactly 10 GiB is not yet a shortage. 5368709120 bytes read as "low free disk (5.0 GiB)".
    if (auto const free = situation.free_bytes; free && *free < least_free_bytes)
        details.push_back(fmt::format("low free disk ({:.1f} GiB)", static_cast<double>(*free) / gibibyte));
    return details;
}

/// A disk that has stopped answering holds up whoever asks it, and every command waits behind this one. So the
/// question goes to a thread of its own and is given up after a while; until that thread is back, no other is sent.
class FreeSpaceQuestion {
public:
    static std::optional<uint64_t> ask(std::string target)
    {
        // One flag serves all calls in the process. It is atomic because the measuring thread
        // clears it while another call may be reading it.
        static std::atomic<bool> is_one_lost = false;
        if (is_one_lost)
            return std::nullopt;

        // Ownership is shared because the detached thread may finish long after `ask` has
        // returned, and still needs the lock and the fields.
        auto const question = std::make_shared<FreeSpaceQuestion>();
        auto const measure = [question, target = std::move(target)] {
            // A mount would report the space of its remote, or hang with it, while the cache fills a local disk.
            auto const free = platform::free_space(platform::nearest_local_folder(target));
            // The lock is taken only after measuring. Held during it, it would block `wait_for`,
            // which must regain the lock before it can return, even on a timeout.
            std::lock_guard const hold(question->m_lock);
            question->m_answer = free ? std::optional(*free) : std::nullopt;
            question->m_is_answered = true;
            // The late answer itself is lost, but clearing the flag lets the next call measure
            // again.
            if (question->m_is_given_up)
                is_one_lost = false;
            question->m_answered.notify_one();
        };
        try {
            std::thread(measure).detach();
        } catch (std::system_error const&) {
            return std::nullopt; // Out of threads: the space stays unknown, as when it is not answered in time.
        }

        std::unique_lock hold(question->m_lock);
        // The predicate also covers an answer that came before the wait began. The lock is held
        // again from here on, so either the answer is seen or the thread finds `m_is_given_up`
        // set, and the flag cannot stay set once the thread is back.
        if (!question->m_answered.wait_for(hold, time_to_answer, [&] { return question->m_is_answered; })) {
            question->m_is_given_up = true;
            is_one_lost = true;
        }
        return question->m_answer;
    }

private:
    static constexpr std::chrono::seconds time_to_answer { 1 };

    std::mutex m_lock;
    std::condition_variable m_answered;
    bool m_is_answered = false;
    bool m_is_given_up = false;
    std::optional<uint64_t> m_answer;
};

}

LocalMachineSituation local_machine_situation(std::string_view target)
{
    return { .free_bytes = FreeSpaceQuestion::ask(std::string(trim(target))) };
}

std::vector<PresetOption> adaptive_preset(MountProfile const& profile, LocalMachineSituation const& situation)
{
    // A shortage overrides the profile: performance mode with 5 GiB free gets "--transfers" 1
    // instead of 4.
    auto const mode
        = shortages(situation).empty() ? parse_adaptive_mode(profile.adaptive_control_mode) : AdaptiveMode::Conserve;

    std::vector<PresetOption> options;
    for (auto const& row : presets) {
        if (auto const value = row.value_by_mode[static_cast<size_t>(mode)]; !value.empty())
            options.push_back({ row.flag, value });
    }
    return options;
}

std::optional<std::string> reason_to_defer(MountProfile const& profile, LocalMachineSituation const& situation)
{
    // The mode is checked first, so it is the reason given even when there is a shortage too.
    if (parse_adaptive_mode(profile.adaptive_control_mode) == AdaptiveMode::Conserve)
        return "conserve mode is enabled";
    if (auto const details = shortages(situation); !details.empty())
        return fmt::format("local resources are constrained ({})", join(details, ", "));
    return std::nullopt;
}

std::optional<ActionReport> adaptive_sync_deferred_action(MountProfile const& profile, std::string_view action)
{
    // This comes before the measurement, which can take up to a second.
    if (!profile.adaptive_control_enabled)
        return std::nullopt;
    auto const reason = reason_to_defer(profile, local_machine_situation(profile.target));
    if (!reason)
        return std::nullopt;

    return ActionReport {
        .kind = "cache",
        .target = profile.target,
        .command = fmt::format("adaptive-control {}", action),
        .outcome = { .standard_output = fmt::format("Deferred {}: {}.", action, *reason) },
        .message = fmt::format("Adaptive sync deferred for '{}'.", profile.name),
    };
}

}
