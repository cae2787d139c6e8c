#include "rclone/runner.hpp"

#include "base/settings.hpp"
#include "platform/environment.hpp"

#include <algorithm>

namespace velto {

using platform::paths;

namespace {

/// rclone can print without end while it retries.
constexpr size_t kept_output = 65536;

/// Lets a write of rclone.conf that is under way finish when the application quits.
constexpr std::chrono::seconds grace_when_quitting { 1 };

platform::Launch rclone_launch(Strings const& arguments, Environment environment)
{
    auto const folders = command_search_paths();
    if (auto const search_path = paths.join_list(folders))
        environment["PATH"] = *search_path;

    platform::Launch launch { .program = "rclone", .arguments = arguments, .environment = std::move(environment) };
    auto const home = std::ranges::find_if(folders, [&](std::string const& folder) {
        return !folder.empty() && platform::exists_as(platform::FileKind::Regular, paths.join(folder, launch.program));
    });
    if (home != folders.end())
        launch.program = paths.join(*home, launch.program);
    return launch;
}

template<typename Value>
Result<Value> explain_start_failure(Result<Value> result)
{
    if (result)
        return result;
    return failure("Failed to execute 'rclone': {}; searched PATH for 'rclone' including: {}", result.error(),
        join(command_search_paths(), ", "));
}

Result<CommandOutcome> run(Context const& context, platform::Launch const& launch, std::chrono::milliseconds time_limit)
{
    platform::RunLimits const limits { time_limit, kept_output, context.queue.quitting(), grace_when_quitting };
    auto const finished = TRY(context.queue.step_aside_if_slow([&] { return platform::run_process(launch, limits); }));

    std::string remark;
    if (finished.ending == platform::Ending::TimedOut)
        remark = fmt::format("Ended after {} s without a result.", ceil<std::chrono::seconds>(time_limit).count());
    else if (finished.ending == platform::Ending::Stopped)
        remark = "Ended because Velto is quitting.";

    return CommandOutcome {
        .standard_output = std::string(trim(finished.standard_output)),
        .standard_error = join_output(finished.standard_error, remark),
        .code = finished.code,
    };
}

}

Strings command_search_paths()
{
    Strings folders;
    if (auto const application_data = platform::environment_variable("APPDATA"))
        folders.push_back(paths.join(*application_data, settings::bundle_identifier, "bin"));
    if (auto const search_path = platform::raw_environment_variable("PATH")) {
        for (auto& folder : paths.split_list(*search_path))
            push_unique_path(folders, std::move(folder));
    }
    return folders;
}

void push_unique_path(Strings& folders, std::string folder)
{
    if (std::ranges::none_of(folders, [&](std::string const& known) { return paths.are_equal(known, folder); }))
        folders.push_back(std::move(folder));
}

Result<CommandOutcome> run_command(
    Context const& context, Strings const& arguments, std::chrono::milliseconds time_limit, Environment environment)
{
    return explain_start_failure(run(context, rclone_launch(arguments, std::move(environment)), time_limit));
}

Result<CommandOutcome> run_shell_command(Context const& context, platform::Launch const& launch)
{
    return run(context, launch, context.limits.rclone_call).or_explain("Failed to execute shell command: {}");
}

Result<platform::Process> start_detached_rclone(
    Strings const& arguments, Environment environment, platform::File const& log)
{
    auto const launch = rclone_launch(arguments, std::move(environment));
    return explain_start_failure(platform::Process::start_detached(launch, &log));
}

Result<platform::Process> start_bound_rclone(Strings const& arguments, Environment environment)
{
    return explain_start_failure(platform::Process::start_captured(rclone_launch(arguments, std::move(environment))));
}

}
