#include "shell/win32/instance.hpp"

#include <chrono>
#include <thread>

namespace velto::shell {

namespace {

using namespace std::chrono_literals;

/// The first instance holds the mutex before it has a window, so a start at nearly the same time has to wait.
constexpr auto time_for_window = 10s;
constexpr auto poll = 100ms;

Result<> ask_to_show(std::string_view identifier, wchar_t const* window_class)
{
    for (auto waited = 0ms; waited < time_for_window; waited += poll) {
        if (auto* const window = FindWindowW(window_class, nullptr)) {
            // This process has the user's start, and with it the right to pass the foreground on.
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            AllowSetForegroundWindow(process);
            if (!PostMessageW(window, show_window_message(identifier), 0, 0))
                return platform::system_failure();
            return {};
        }
        std::this_thread::sleep_for(poll);
    }
    return failure("its window did not appear");
}

}

UINT show_window_message(std::string_view identifier)
{
    return RegisterWindowMessageW(platform::to_wide(fmt::format("{}.show-window", identifier)).c_str());
}

Result<std::optional<InstanceClaim>> InstanceClaim::claim(std::string_view identifier, wchar_t const* window_class)
{
    // "Local" is the namespace of the session, so each user who is signed in has an instance of their own.
    auto const name = platform::to_wide(fmt::format("Local\\{}", identifier));
    auto const create_failure = [](DWORD error) {
        return failure(
            "Failed to create the mutex of the single instance: {}", platform::system_failure(error).error());
    };

    // An instance with more rights, one run as an administrator, holds a mutex that this one may only open, and only
    // to wait on. That instance may end meanwhile, and leave the mutex to be created after all.
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        auto* const mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        auto const error = GetLastError();
        if (mutex != nullptr && error != ERROR_ALREADY_EXISTS)
            return InstanceClaim(TRY(platform::own(mutex)));
        if (mutex != nullptr)
            CloseHandle(mutex);
        else if (error != ERROR_ACCESS_DENIED)
            return create_failure(error);
        else if (auto const opened = platform::own(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str())); !opened) {
            auto const open_error = GetLastError();
            if (open_error == ERROR_FILE_NOT_FOUND && attempt < attempts)
                continue;
            return create_failure(open_error == ERROR_FILE_NOT_FOUND ? error : open_error);
        }
        break;
    }

    TRY(ask_to_show(identifier, window_class).or_explain("Velto is already running, but did not answer: {}"));
    return std::nullopt;
}

}
