#include "platform/mounts.hpp"

#include "base/lower_case.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/net_use.hpp"
#include "platform/windows/win32.hpp"
#include "platform/winfsp.hpp"

#include <winioctl.h>

#include <array>

namespace velto::platform {

namespace {

/// `net` and rclone read it as "any drive letter".
constexpr std::string_view wildcard = "*";

bool is_drive(std::string_view target)
{
    auto const parts = paths.parse(target);
    return parts.prefix.size() == 2 && parts.names.empty();
}

/// Without a closing separator, so that a drive is "X:".
std::string full_path(std::string const& target)
{
    // To Windows a bare "X:" is the working folder on that drive, but to rclone it is the drive.
    if (is_drive(target))
        return target.substr(0, 2);

    std::wstring full(32767, L'\0');
    full.resize(GetFullPathNameW(to_wide(target).c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    constexpr std::wstring_view long_form = LR"(\\?\)";
    if (full.starts_with(long_form) && full.find(L':') == long_form.size() + 1)
        full.erase(0, long_form.size());
    return std::string(strip_trailing(to_utf8(full), '\\'));
}

std::string read_drive_link(std::string const& drive)
{
    std::array<wchar_t, 1024> device {};
    QueryDosDeviceW(to_wide(drive).c_str(), device.data(), device.size() - 1);
    return to_utf8(device.data());
}

/// Opens the link itself, which lies on the parent's volume, and not what it leads to.
std::string read_folder_link(std::string const& folder)
{
    auto const link = own(CreateFileW(to_wide(folder).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    if (!link
        || !DeviceIoControl(link->get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
            static_cast<DWORD>(data.size()), &size, nullptr))
        return {};
    auto const target = link_target_in({ data.data(), size });
    return to_utf8(std::wstring(target.begin(), target.end()));
}

std::string read_link(std::string const& place)
{
    return is_drive(place) ? read_drive_link(place) : read_folder_link(place);
}

}

Result<std::vector<MountRecord>> system_mounts()
{
    Launch const net_use { .program = "net", .arguments = { "use" } };
    // Every other command waits behind this one, and a share that cannot be reached may stall it.
    RunLimits const limits { .time = std::chrono::seconds(20) };
    auto const run = TRY(run_process(net_use, limits).or_explain("Failed to read mount table: {}"));
    if (run.ending != Ending::ByItself)
        return failure("Failed to read mount table: net did not answer in time");
    return parse_net_use(run);
}

std::vector<MountRecord> mounts_at(std::span<std::string const> targets)
{
    std::vector<MountRecord> found;
    for (auto const& target : targets) {
        // Nothing can be mounted there, and each name of such a path would cost a look at the whole of it.
        if (!paths.fits_limit(target))
            continue;
        if (auto const device = winfsp_volume_at(full_path(target), read_link))
            found.push_back({ *device, target, "FUSE-rclone", fmt::format("{} {}", target, *device) });
    }
    return found;
}

std::string mount_place(std::string const& target)
{
    return lower_case(full_path(target));
}

std::string nearest_local_folder(std::string const& target)
{
    // Nothing can be there, and a path too long for the system would be cut short by it.
    if (!paths.fits_limit(target))
        return ".";
    // The device of a network drive is its redirector's, which other redirectors may name in their own way.
    auto const is_remote_drive
        = [](std::string const& drive) { return GetDriveTypeW(to_wide(drive + "\\").c_str()) == DRIVE_REMOTE; };
    auto const full = full_path(target.empty() ? "." : target);
    auto const parts = paths.parse(full);
    auto const local_places = count_local_places(full, read_link, is_remote_drive);

    std::string nearest = ".";
    auto place = std::string(parts.prefix) + "\\";
    for (size_t index = 0; index < local_places; ++index) {
        if (index > 0)
            place = paths.join(place, parts.names[index - 1]);
        if (!inspect(place))
            break;
        nearest = place;
    }
    return nearest;
}

std::string mount_argument(std::string const& target)
{
    return paths.as_argument(target);
}

Result<> check_mount_target(std::string const& target)
{
    if (trim(target) == wildcard)
        return failure("'*' names no place; choose a free drive letter or a new folder.");
    // rclone would offer the share at a drive letter of its own choice.
    if (full_path(target).starts_with(R"(\\)"))
        return failure("'{}' is a network path; choose a free drive letter or a new folder.", target);
    return {};
}

Result<> create_mount_target(std::string const& target)
{
    // WinFsp creates the last folder itself, and refuses one that exists.
    return create_directories(paths.parent(target).value_or(""));
}

UnmountCommand unmount_command(std::string const& target)
{
    auto const argument = paths.as_argument(target);
    UnmountCommand command {
        .display_line = fmt::format("net use {} /delete /y", argument),
        .launch = Launch { .program = "net", .arguments = { "use", argument, "/delete", "/y" } },
    };
    if (target == wildcard)
        command.launch = failure("'*' would drop every network connection.");
    else if (target.starts_with('/'))
        command.launch = failure("'{}' would be read as an option.", target);
    return command;
}

bool system_can_unmount_rclone()
{
    return false;
}

}
