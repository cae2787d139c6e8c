#pragma once

#include "base/context.hpp"
#include "platform/run_process.hpp"
#include "rclone/action_report.hpp"

namespace velto {

using Environment = std::map<std::string, std::string>;

/// A run together with the line that the user is shown for it.
struct DisplayedRun {
    std::string display_line;
    CommandOutcome outcome;
};

/// The folders in which rclone is sought, and its PATH: the application's bin folder, then ours.
Strings command_search_paths();
void push_unique_path(Strings& folders, std::string folder);

/// Runs rclone to its end, or ends it when it takes longer than `time_limit` or the application quits. Other commands
/// run meanwhile if it is slow.
Result<CommandOutcome> run_command(
    Context const&, Strings const& arguments, std::chrono::milliseconds time_limit, Environment = {});

/// Runs another program in the same way.
Result<CommandOutcome> run_shell_command(Context const&, platform::Launch const&);

/// Starts rclone to live on by itself.
Result<platform::Process> start_detached_rclone(Strings const& arguments, Environment, platform::File const& log);

/// Starts rclone to run no longer than the application, with its output collected.
Result<platform::Process> start_bound_rclone(Strings const& arguments, Environment);

}
