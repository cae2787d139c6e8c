/*
 * Turns the table printed by `net use` into mount records, line by line; a line that does not
 * describe a mapped drive is skipped, not reported as an error.
 */
#include "platform/net_use.hpp"

namespace velto::platform {

std::optional<MountRecord> parse_mount_table_line(std::string_view line)
{
    for (std::string_view const framing : { "---", "New", "Status", "The command" }) {
        if (trim(line).starts_with(framing))
            return std::nullopt;
    }

    auto const words = split_words(line);
    if (words.size() < 3)
        return std::nullopt;
    auto const local = words[1];
    auto const remote = words[2];
    // In "OK Z: \\server\share Microsoft Windows Network" the target is "Z:", the source
    // "\\server\share", and the remaining words joined are the type.
    if ((!local.contains(':') && local != "*") || !remote.starts_with(R"(\\)"))
        return std::nullopt;

    return MountRecord {
        .source = std::string(remote),
        .target = std::string(local),
        .fs_type = words.size() == 3 ? "smb" : join(std::span(words).subspan(3), " "),
        .raw = std::string(line),
    };
}

Result<std::vector<MountRecord>> parse_net_use(FinishedProcess const& run)
{
    std::vector<MountRecord> records;
    if (run.code != 0) {
        // A failing run that reports no entries means an empty table, not an error.
        if (run.standard_output.contains("There are no entries"))
            return records;
        return failure("mount command failed: {}", trim(run.standard_error));
    }

    for (auto const line : split_lines(run.standard_output)) {
        if (auto record = parse_mount_table_line(line))
            records.push_back(std::move(*record));
    }
    return records;
}

}
