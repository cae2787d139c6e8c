#pragma once

#include "platform/process.hpp"

#include <chrono>
#include <limits>
#include <stop_token>

namespace velto::platform {

struct RunLimits {
    std::chrono::milliseconds time = std::chrono::years(1);
    size_t output = std::numeric_limits<size_t>::max(); ///< Of each stream, only the last lines that fit are kept.
    std::stop_token stop;
    std::chrono::milliseconds grace_after_stop {};
};

enum class Ending { ByItself, TimedOut, Stopped };

/// The output is decoded as UTF-8, with U+FFFD for what is not.
struct FinishedProcess {
    std::string standard_output;
    std::string standard_error;
    int32_t code = -1; ///< Stays -1 for a child that had to be ended.
    Ending ending = Ending::ByItself;
};

/// Runs a program to its end. The only failure is that it cannot be started.
Result<FinishedProcess> run_process(Launch const&, RunLimits const& = {});

}
