#include "rclone/action_report.hpp"

#include "base/json.hpp"
#include "base/text.hpp"

namespace velto {

void to_json(Json& json, ActionReport const& report)
{
    json = {
        { "kind", report.kind },
        { "target", report.target },
        { "command", report.command },
        { "success", report.outcome.success() },
        { "stdout", report.outcome.standard_output },
        { "stderr", report.outcome.standard_error },
        { "code", report.outcome.code },
        { "message", report.message },
        { "asksAttention", report.asks_attention },
    };
}

std::string join_output(std::string_view first, std::string_view second)
{
    return std::string(trim(fmt::format("{}\n{}", trim(first), trim(second))));
}

}
