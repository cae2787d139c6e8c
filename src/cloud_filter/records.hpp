#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Unlike all other records, these cross the bridge with snake_case keys.
namespace velto {

inline constexpr std::string_view cloud_provider_name = "Velto";
inline constexpr std::string_view cloud_provider_version = "1.0.0";

struct PlaceholderItem {
    std::string relative_path;
    int64_t file_size = 0;
    bool is_directory = false;
    std::optional<int64_t> modified_timestamp_ms; ///< Accepted, but not applied to the placeholder.

    bool operator==(PlaceholderItem const&) const = default;
};

/// Each item of the list is an object, or an array of the four values in their order.
Result<std::vector<PlaceholderItem>> read_placeholder_items(Json const&);

struct CloudSyncRootStatus {
    bool is_supported = false;
    bool is_registered = false;
    bool is_connected = false;
    std::optional<std::string> sync_root_path;
};

void to_json(Json&, CloudSyncRootStatus const&);

}
