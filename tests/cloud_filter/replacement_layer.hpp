#pragma once

#include "cloud_filter/cloud_files.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Stands in for cldapi.dll, and refuses what Microsoft's documentation says the real one refuses. Which code a broken
// rule gives is mostly not documented, so here it is INVALID_REQUEST. A callback that the documentation calls required
// is missed only once the platform would call it; here its absence is refused when the root is connected.
namespace velto::replacement_layer {

using namespace cloud_files;

inline constexpr Status invalid_request { 0x8007017C };
inline constexpr Status not_under_sync_root { 0x80070186 };

struct Entry {
    Metadata metadata;
    uint32_t flags;
    std::string identity;
};

struct Root {
    std::u16string provider_name;
    std::u16string provider_version;
    Guid provider_id;
    Policies policies;
    std::map<std::u16string, Entry> entries; ///< By the path inside the root, lower-case and with "/".

    std::optional<ConnectionKey> connection;
    uint32_t connect_flags;
    void const* context;
    std::map<CallbackType, Callback> callbacks;
};

struct State {
    std::map<std::u16string, Root> roots;
    std::vector<std::string> calls; ///< The functions called so far, except CfExecute.
    std::map<std::string, Status> forced_answers; ///< By function.
};

/// For a test to look at and to change while no fetch is under way.
State& state();

Api api();

/// What a provider made of one request for data.
struct Fetched {
    int64_t bytes = 0; ///< Arrived in order, from the start of the range.
    int64_t largest_piece = 0;
    int transfers = 0;
    int refused = 0;
    bool is_all_zero = true;
};

struct Range {
    int64_t offset;
    int64_t length;
    std::optional<int> cancel_after; ///< So many transfers.
};

/// Asks the provider of the only root for each range of a file, all at once and each on a thread of its own.
std::vector<Fetched> fetch(std::u16string const& name, std::vector<Range> const&);

}
