#include "platform/run_process.hpp"

#include "base/utf8.hpp"

namespace velto::platform {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Cuts between lines, so that no half of a secret is left that masking would not recognise.
void keep_last_lines(std::string& output, size_t limit)
{
    if (output.size() <= limit)
        return;
    auto const line_end = output.find('\n', output.size() - limit - 1);
    output.erase(0, line_end == std::string::npos ? output.size() - limit : line_end + 1);
}

}

Result<FinishedProcess> run_process(Launch const& launch, RunLimits const& limits)
{
    auto process = TRY(Process::start_captured(launch));
    FinishedProcess finished;

    auto const deadline = Clock::now() + limits.time;
    auto end_of_grace = Clock::time_point::max();
    while (finished.ending == Ending::ByItself) {
        // The pipes may never close, because a grandchild can hold them. So the child is finished once it has ended
        // and nothing more is waiting to be read.
        auto const code = process.exit_code();
        bool const printed = process.collect(finished.standard_output, finished.standard_error, code ? 0ms : 25ms);
        keep_last_lines(finished.standard_output, limits.output);
        keep_last_lines(finished.standard_error, limits.output);
        if (code && !printed) {
            finished.code = *code;
            break;
        }

        auto const now = Clock::now();
        if (limits.stop.stop_requested())
            end_of_grace = std::min(end_of_grace, now + limits.grace_after_stop);
        if (now >= deadline)
            finished.ending = Ending::TimedOut;
        else if (now >= end_of_grace)
            finished.ending = Ending::Stopped;
    }
    process.end();

    finished.standard_output = repair_utf8(finished.standard_output);
    finished.standard_error = repair_utf8(finished.standard_error);
    return finished;
}

}
