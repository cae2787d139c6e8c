#pragma once

#include "platform/mounts.hpp"
#include "platform/run_process.hpp"

#include <optional>
#include <string_view>

// The mount table as the Windows command `net use` prints it.
namespace velto::platform {

std::optional<MountRecord> parse_mount_table_line(std::string_view line);
Result<std::vector<MountRecord>> parse_net_use(FinishedProcess const&);

}
