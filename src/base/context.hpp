#pragma once

#include "base/command_queue.hpp"
#include "base/result.hpp"

#include <chrono>
#include <string>

namespace velto {

/// How long the application waits for what it does not control.
struct TimeLimits {
    std::chrono::milliseconds rclone_call = std::chrono::seconds(60);
    std::chrono::milliseconds consent = std::chrono::minutes(5);
    std::chrono::milliseconds mount = std::chrono::seconds(30);
    std::chrono::milliseconds uploads = std::chrono::seconds(30);
    /// For a lock on the application's files that another program holds. It is held for moments, unless that program
    /// is stuck.
    std::chrono::milliseconds lock = std::chrono::seconds(10);
    /// For rclone to put its new rclone.conf in place once it has moved the old one aside, which takes it a moment.
    std::chrono::milliseconds config_save = std::chrono::seconds(1);
};

/// What an operation needs of the running application.
struct Context {
    Result<std::string> config_home; ///< The user's folder for the configuration of all applications.
    CommandQueue& queue;
    TimeLimits limits;
};

}
