#include "platform/mounts.hpp"

#include "base/lower_case.hpp"
#include "platform/environment.hpp"
#include "platform/net_use.hpp"
#include "platform/windows/win32.hpp"

#include <winioctl.h>

#include <array>

namespace velto::platform {

namespace {

/// `net` and rclone read it as "any drive letter".
constexpr std::string_view wildcard = "*";

/// The drive, for a target that is one and nothing more.
std::optional<std::string_view> drive_of(std::string_view target)
{
    auto const parts = paths.parse(target);
    if (parts.prefix.size() != 2 || !parts.names.empty())
        return std::nullopt;
    return parts.prefix;
}

std::string device_behind_drive(std::string_view drive)
{
    std::array<wchar_t, 1024> device {};
    QueryDosDeviceW(to_wide(drive).c_str(), device.data(), device.size() - 1);
    return to_utf8(device.data());
}

/// Reads the junction itself, which lies on the parent's volume, and not what it leads to.
std::string device_behind_folder(std::string const& folder)
{
    struct MountPointData {
        DWORD tag;
        WORD data_length;
        WORD reserved;
        WORD substitute_offset;
        WORD substitute_length;
        WORD print_offset;
        WORD print_length;
        std::array<wchar_t, MAXIMUM_REPARSE_DATA_BUFFER_SIZE / sizeof(wchar_t)> names;
    } data {};

    auto const junction = own(CreateFileW(to_wide(folder).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    DWORD size = 0;
    if (!junction
        || !DeviceIoControl(junction->get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, &data, sizeof data, &size, nullptr)
        || data.tag != IO_REPARSE_TAG_MOUNT_POINT || data.substitute_offset > sizeof data.names)
        return {};
    std::wstring_view const names(data.names.data(), data.names.size());
    return to_utf8(names.substr(data.substitute_offset / sizeof(wchar_t), data.substitute_length / sizeof(wchar_t)));
}

/// Disks are \Device\HarddiskVolumeN and ordinary junctions lead to \??\…; WinFsp names its volumes by a GUID.
bool is_winfsp_device(std::string_view device)
{
    return device.starts_with(R"(\Device\Volume{)");
}

}

Result<std::vector<MountRecord>> system_mounts()
{
    Launch const net_use { .program = "net", .arguments = { "use" } };
    return parse_net_use(TRY(run_process(net_use).or_explain("Failed to read mount table: {}")));
}

std::vector<MountRecord> mounts_at(std::span<std::string const> targets)
{
    std::vector<MountRecord> found;
    for (auto const& target : targets) {
        auto const drive = drive_of(target);
        auto const device = drive ? device_behind_drive(*drive) : device_behind_folder(target);
        if (is_winfsp_device(device))
            found.push_back({ device, target, "FUSE-rclone", fmt::format("{} {}", target, device) });
    }
    return found;
}

std::string mount_place(std::string const& target)
{
    if (auto const drive = drive_of(target))
        return ascii_lower_case(*drive);
    std::wstring full(32767, L'\0');
    full.resize(GetFullPathNameW(to_wide(target).c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    return lower_case(strip_trailing(to_utf8(full), '\\'));
}

Result<> check_mount_target(std::string const& target)
{
    if (trim(target) == wildcard)
        return failure("'*' names no place; choose a free drive letter or a new folder.");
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
