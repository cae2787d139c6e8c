/*
 * Gathers what starting WebView2 takes: two exports of its loader, an installed runtime and a
 * folder for its data. `find` looks for them in that order and stops at the first that is missing.
 * No browser is started here: the result only keeps the creating export and the folder for
 * `create_environment`.
 */
#include "shell/win32/web_view_runtime.hpp"

#include "platform/environment.hpp"
#include "platform/system_library.hpp"

#include <shlobj.h>

namespace velto::shell {

namespace {

/// By its whole path, so that no file of that name in the current folder or on PATH can stand in. It stays loaded.
HMODULE load_from_beside_executable(std::wstring_view name)
{
    std::wstring path(UNICODE_STRING_MAX_CHARS, L'\0');
    // The call returns the length without the terminating null, so this leaves just the path. From
    // `C:\App\velto.exe` the next line keeps `C:\App\` and adds the name.
    path.resize(GetModuleFileNameW(nullptr, path.data(), UNICODE_STRING_MAX_CHARS));
    path.erase(path.rfind(L'\\') + 1).append(name);
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

template<typename Function>
Function find_export(HMODULE library, char const* name)
{
    // A missing library thus looks like a missing export, and `find` can test for both at once.
    if (library == nullptr)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<platform::AnyFunction>(GetProcAddress(library, name)));
}

/// Left to itself, WebView2 would write beside the executable.
Result<std::string> data_folder(std::string_view identifier)
{
    ComText local_data;
    TRY(check(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, local_data.out())));
    return platform::paths.join(local_data.utf8(), identifier, "WebView2");
}

}

Result<WebViewRuntime> WebViewRuntime::find(std::string_view identifier)
{
    auto* const loader = load_from_beside_executable(L"WebView2Loader.dll");
    auto const create = find_export<webview2::CreateEnvironment>(loader, "CreateCoreWebView2EnvironmentWithOptions");
    auto const get_version
        = find_export<webview2::GetBrowserVersion>(loader, "GetAvailableCoreWebView2BrowserVersionString");
    if (create == nullptr || get_version == nullptr)
        return failure("WebView2Loader.dll is missing from the program's folder, or damaged. Install Velto again.");

    ComText version;
    // The null folder asks for the installed runtime, as the null in `create_environment` does
    // later, so both mean the same one.
    if (FAILED(get_version(nullptr, version.out())) || version.utf8().empty()) {
        return failure(
            "The Microsoft Edge WebView2 Runtime is missing. "
            "Install it from https://developer.microsoft.com/microsoft-edge/webview2/ and start Velto again.");
    }

    auto const folder = TRY(data_folder(identifier).or_explain("Failed to find the local application data folder: {}"));
    return WebViewRuntime(create, platform::to_wide(folder));
}

}
