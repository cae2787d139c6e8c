#include "platform/installation.hpp"

#include "base/scope_exit.hpp"
#include "base/settings.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/windows/win32.hpp"

#include <shlobj.h>

namespace velto::platform {

namespace {

/// Not the folder for temporary files: a program loads the libraries that lie beside it, and anything may lie there.
Result<std::string> installer_folder()
{
    PWSTR local_data = nullptr;
    ScopeExit const release([&] { CoTaskMemFree(local_data); });
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local_data)))
        return failure("the local application data folder is unknown");
    return paths.join(to_utf8(local_data), settings::bundle_identifier, "update");
}

/// Always under the same name, so that updates do not pile up.
Result<std::string> save_installer(std::string_view package)
{
    auto const folder = TRY(installer_folder());
    auto installer = paths.join(folder, "velto-setup.exe");
    TRY(create_directories(folder));
    TRY(replace_file(installer, package));
    return installer;
}

}

std::string_view build_target()
{
    return "windows-" VELTO_PROCESSOR;
}

Result<Installation> install(std::string_view package)
{
    if (!package.starts_with("MZ"))
        return failure("the package is not an executable");

    auto const installer = TRY(save_installer(package).or_explain("the installer cannot be saved: {}"));
    Launch const silent_update { .program = installer, .arguments = { "/S", "/UPDATE" } };
    TRY(Process::start_detached(silent_update).or_explain("the installer cannot be started: {}"));
    return Installation::InstallerWaiting;
}

Result<> start_again()
{
    std::wstring own_path(UNICODE_STRING_MAX_CHARS, L'\0');
    own_path.resize(GetModuleFileNameW(nullptr, own_path.data(), UNICODE_STRING_MAX_CHARS));
    std::wstring command_line = GetCommandLineW();

    STARTUPINFOW startup { .cb = sizeof startup };
    PROCESS_INFORMATION started {};
    if (!CreateProcessW(
            own_path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return system_failure();
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return {};
}

void adopt_inherited_children()
{
    // Here a new program is a new process, and nobody has to wait for a child.
}

}
