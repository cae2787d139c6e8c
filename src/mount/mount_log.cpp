/*
 * Locates a profile's rclone log, masks the login's password in it and condenses its end into one
 * line for the user. The masking works on the file itself, while last_complaint only reads text
 * that it is handed.
 */
#include "mount/mount_log.hpp"

#include "base/text.hpp"
#include "mount/mount_files.hpp"
#include "mount/mount_login.hpp"
#include "platform/files.hpp"
#include "profiles/remote_names.hpp"

#include <algorithm>

namespace velto {

namespace {

constexpr std::string_view timestamp_shape = "0000/00/00 00:00:00 ";

bool has_timestamp(std::string_view line)
{
    // Each 0 in the shape stands for any digit. A line shorter than the shape is no match, as
    // equal compares lengths too.
    return std::ranges::equal(line.substr(0, timestamp_shape.size()), timestamp_shape,
        [](char found, char shape) { return shape == '0' ? found >= '0' && found <= '9' : found == shape; });
}

}

Result<std::string> mount_log_path(Context const& context, MountProfile const& profile)
{
    return mount_file(context, remote_name(profile.kind, profile.id), "log");
}

void blot_out_password_in_log(Context const& context, MountProfile const& profile)
{
    auto const credentials = mount_login(context, profile).value_or(std::nullopt);
    auto const path = mount_log_path(context, profile).value_or("");
    auto log = platform::File::open_for_reading(path);
    if (!credentials || !log)
        return;

    // Only the first 64 KiB are searched, since the environment is logged at the start.
    std::string beginning(65536, '\0');
    beginning.resize(log->read(beginning).value_or(0));
    auto const& password = credentials->password;
    // As many stars as the password has bytes keep the rest of the log in its place.
    for (auto at = beginning.find(password); at != std::string::npos; at = beginning.find(password, at + 1))
        std::ignore = platform::overwrite_in_file(path, at, std::string(password.size(), '*'));
}

std::string last_complaint(std::string_view log)
{
    auto lines = split_lines(trim(log));
    std::erase_if(lines, [](std::string_view line) { return line.contains("Serving remote control on"); });

    // The last entry may run on over further lines, and the one just before it often holds the cause.
    auto first = std::find_if(lines.rbegin(), lines.rend(), has_timestamp);
    // Without any timestamp, the last line alone is the complaint.
    if (first == lines.rend())
        return lines.empty() ? "" : join(split_words(lines.back()), " ");
    if (first + 1 != lines.rend() && has_timestamp(first[1]))
        ++first;

    std::vector<std::string_view> words;
    // Stepping back from base() gives the forward position of the same line. With stamped lines A,
    // B and C, the result is "B C", stamps removed.
    for (auto const line : std::span(first.base() - 1, lines.end()))
        std::ranges::copy(
            split_words(line.substr(has_timestamp(line) ? timestamp_shape.size() : 0)), std::back_inserter(words));
    return join(words, " ");
}

}
