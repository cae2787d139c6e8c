#pragma once

#include "base/json_fwd.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

/// How a program ended. The default is that of an action which ran none and went well.
struct CommandOutcome {
    std::string standard_output;
    std::string standard_error;
    int32_t code = 0;

    bool success() const { return code == 0; }
};

/// What one user action did, for the page to show.
struct ActionReport {
    std::string kind;
    std::string target;
    std::string command; ///< In display form, with secrets masked.
    CommandOutcome outcome;
    std::string message;
    /// A success that leaves the user something to know, such as uploads that wait for the next mount. The page keeps
    /// its toast until it is closed; a tray action, which has no window to answer in, tells it as a notification.
    bool asks_attention = false;
};

/// What an operation hands back for the dashboard that answers it.
struct Completed {
    std::optional<std::string> focus_id;
    ActionReport report;
};

void to_json(Json&, ActionReport const&);

/// The two texts trimmed, on lines of their own.
std::string join_output(std::string_view first, std::string_view second);

}
