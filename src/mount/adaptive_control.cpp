#include "mount/adaptive_control.hpp"

#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/mounts.hpp"

#include <array>

namespace velto {

namespace {

constexpr uint64_t gibibyte = uint64_t { 1 } << 30;
constexpr uint64_t least_free_bytes = 10 * gibibyte;

struct PresetRow {
    std::string_view flag;
    std::array<std::string_view, 3> value_by_mode; ///< Conserve, balanced, performance. Empty: not set.
};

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
    if (auto const free = situation.free_bytes; free && *free < least_free_bytes)
        details.push_back(fmt::format("low free disk ({:.1f} GiB)", static_cast<double>(*free) / gibibyte));
    return details;
}

/// A mount would report the space of its remote, or hang with it, while the cache fills a local disk. So it counts as
/// missing, and so does what lies in it.
std::string nearest_local_path(std::string_view target)
{
    Strings lineage;
    for (std::optional<std::string> path = platform::mount_place(std::string(trim(target))); path;
        path = platform::paths.parent(*path))
        lineage.insert(lineage.begin(), *path);

    std::string nearest = ".";
    for (auto const& path : lineage) {
        if (platform::is_mounted(path))
            break;
        if (platform::inspect(path))
            nearest = path;
    }
    return nearest;
}

}

LocalMachineSituation local_machine_situation(std::string_view target)
{
    auto const free = platform::free_space(nearest_local_path(target));
    return { .free_bytes = free ? std::optional(*free) : std::nullopt };
}

std::vector<PresetOption> adaptive_preset(MountProfile const& profile, LocalMachineSituation const& situation)
{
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
    if (parse_adaptive_mode(profile.adaptive_control_mode) == AdaptiveMode::Conserve)
        return "conserve mode is enabled";
    if (auto const details = shortages(situation); !details.empty())
        return fmt::format("local resources are constrained ({})", join(details, ", "));
    return std::nullopt;
}

std::optional<ActionReport> adaptive_sync_deferred_action(MountProfile const& profile, std::string_view action)
{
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
