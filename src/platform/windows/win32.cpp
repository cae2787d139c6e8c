#include "platform/windows/win32.hpp"

#include "base/text.hpp"

#include <array>

namespace velto::platform {

std::wstring to_wide(std::string_view text)
{
    auto const size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size));
    return wide;
}

std::string to_utf8(std::wstring_view wide)
{
    auto const size = static_cast<int>(wide.size());
    std::string text(wide.size() * 3, '\0');
    text.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), size * 3, nullptr, nullptr));
    return text;
}

Result<std::wstring> to_system_text(std::string_view text)
{
    if (text.contains('\0'))
        return failure("the text holds a NUL character");
    return to_wide(text);
}

Failure system_failure(DWORD error)
{
    std::array<wchar_t, 1024> message {};
    auto const length
        = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
            nullptr, error, 0, message.data(), message.size(), nullptr);
    if (length == 0)
        return failure("system error {}", error);
    return failure("{}", trim(to_utf8({ message.data(), length })));
}

Result<Handle> own(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return system_failure();
    return Handle(handle);
}

void Handle::close(Native handle)
{
    CloseHandle(handle);
}

}
