#pragma once

#include "base/context.hpp"
#include "base/json_fwd.hpp"
#include "rclone/action_report.hpp"

#include <functional>
#include <string_view>
#include <vector>

// The commands that the page can call. The bridge and the permissions both come from one table.
namespace velto {

std::vector<std::string_view> command_names();

struct Call {
    Context const& context;
    std::string_view command;
    Json const& arguments;
    std::function<void()> rebuild_tray; ///< Called for each dashboard that is built.
    std::function<std::vector<ActionReport>()> take_tray_reports = {}; ///< Empty where there is no tray.
};

/// Reads the command's arguments by their keys, runs its operation and returns the answer for the page.
Result<Json> handle_command(Call const&);

}
