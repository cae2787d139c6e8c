/*
 * Finds the folders for configuration and cache from environment variables, and asks Windows
 * itself when a variable is of no use. Both public readers go through one wide lookup and differ
 * only in how they treat text that UTF-8 cannot carry.
 */
#include "platform/environment.hpp"

#include "base/scope_exit.hpp"
#include "platform/windows/win32.hpp"

#include <shlobj.h>

namespace velto::platform {

namespace {

std::optional<std::wstring> wide_variable(std::string const& name)
{
    constexpr DWORD longest_value = 32767;
    std::wstring value(longest_value, L'\0');
    // An empty variable also gives length 0 but need not touch the last error. Without this reset,
    // an older ERROR_ENVVAR_NOT_FOUND would make it look missing.
    SetLastError(ERROR_SUCCESS);
    value.resize(GetEnvironmentVariableW(to_wide(name).c_str(), value.data(), longest_value));
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
    return value;
}

}

std::optional<std::string> raw_environment_variable(std::string const& name)
{
    return wide_variable(name).transform(to_utf8);
}

std::optional<std::string> environment_variable(std::string const& name)
{
    auto const value = wide_variable(name);
    // A lone surrogate does not survive the way to UTF-8 and back; such a value counts as unset
    // rather than name some other folder.
    if (!value || to_wide(to_utf8(*value)) != *value)
        return std::nullopt;
    return to_utf8(*value);
}

Result<std::string> config_home()
{
    if (auto const folder = environment_variable("APPDATA"); folder && paths.is_absolute(*folder))
        return *folder;

    PWSTR folder = nullptr;
    auto const status = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder);
    // The buffer must be freed whether or not the call succeeded.
    ScopeExit const release([&] { CoTaskMemFree(folder); });
    if (FAILED(status))
        return system_failure(static_cast<DWORD>(status));
    return to_utf8(folder);
}

std::optional<std::string> default_rclone_config(std::optional<std::string> const& home)
{
    if (home)
        return paths.join(*home, "AppData", "Roaming", "rclone", "rclone.conf");
    return std::nullopt;
}

std::string default_rclone_cache_dir()
{
    if (auto const folder = raw_environment_variable("LocalAppData"); folder && !folder->empty())
        return paths.join(*folder, "rclone");
    std::wstring temporary(MAX_PATH + 1, L'\0');
    temporary.resize(GetTempPathW(static_cast<DWORD>(temporary.size()), temporary.data()));
    return paths.join(to_utf8(temporary), "rclone");
}

}
