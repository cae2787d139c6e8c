#pragma once

#include "profiles/profile.hpp"
#include "rclone/action_report.hpp"

#include <cstdint>
#include <optional>

namespace velto {

/// What cannot be learnt is absent, and never counts as a shortage.
struct LocalMachineSituation {
    std::optional<uint64_t> free_bytes;
    std::optional<bool> on_battery;
};

/// Measures the local volume that holds the target, or would hold it.
LocalMachineSituation local_machine_situation(std::string_view target);

/// The one flag of the presets that rclone has only had since 1.64.
inline constexpr std::string_view min_free_space_flag = "--vfs-cache-min-free-space";

struct PresetOption {
    std::string_view flag;
    std::string_view value;
};

/// The cache options of the profile's mode, or the most frugal ones on a machine that is short of resources.
std::vector<PresetOption> adaptive_preset(MountProfile const&, LocalMachineSituation const&);

/// Why heavy cache work should not run now, if it should not.
std::optional<std::string> reason_to_defer(MountProfile const&, LocalMachineSituation const&);

/// The report that stands in for a heavy action when the profile's adaptive control puts it off.
std::optional<ActionReport> adaptive_sync_deferred_action(MountProfile const&, std::string_view action);

}
