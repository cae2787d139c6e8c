#pragma once

#include "base/result.hpp"
#include "base/text.hpp"
#include "platform/files.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velto::platform {

/// A program to start. No command interpreter reads any of this.
struct Launch {
    std::string program; ///< A path, or a bare name that is looked up, but never in the working folder.
    Strings arguments;
    std::map<std::string, std::string> environment; ///< Laid over the application's own.
};

/// A child process. It has an empty standard input, no console window and none of the application's other handles.
class Process {
public:
    /// A child whose output is collected. It does not outlive this object, nor the application.
    static Result<Process> start_captured(Launch const&);

    /// A child that lives on by itself. Its output goes to the log, or nowhere when that is null.
    static Result<Process> start_detached(Launch const&, File const* log = nullptr);

    Process(Process&&) noexcept;
    ~Process();

    /// Appends some of what a captured child has printed, waiting a little when there is nothing. False if so.
    bool collect(std::string& standard_output, std::string& standard_error, std::chrono::milliseconds wait);

    /// Nothing while the child runs.
    std::optional<int32_t> exit_code();

    /// Ends the child and waits until it is gone.
    void end();

private:
    struct State;
    explicit Process(std::unique_ptr<State>);

    std::unique_ptr<State> m_state;
};

}
