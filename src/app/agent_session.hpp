#pragma once

#include "mount/mount_table.hpp"

#include <optional>

namespace velto {

/// The state of the outside tool that synchronises agent sessions. We only read what it leaves on disk.
struct AgentSessionSyncStatus {
    std::string_view state = "notStarted";
    bool report_found = false;
    bool report_readable = false;
    bool sync_running = false;
    bool adapter_mounted = false;
    std::string_view source_mode = "unknown";
    std::optional<std::string> finished_at_utc;
    uint64_t scanned = 0;
    uint64_t copied = 0;
    uint64_t would_copy = 0;
    uint64_t pending_verification = 0;
    uint64_t unchanged = 0;
    uint64_t skipped = 0;
    uint64_t missing_sources = 0;
    uint64_t preserved_remote_conflicts = 0;
    uint64_t copy_failures = 0;
};

/// Never fails: every problem shows in the status itself. The profiles tell which mounts are of the adapter.
AgentSessionSyncStatus agent_session_sync_status(MountTable const&, std::span<MountProfile const>);

/// The folder that the environment names, or else the index folder in `base` that was written to last.
std::optional<std::string> agent_session_index_dir(std::string const& base);

void to_json(Json&, AgentSessionSyncStatus const&);

}
