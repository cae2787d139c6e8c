#include "shell/win32/native_window.hpp"

namespace velto::shell {

NativeWindow::~NativeWindow()
{
    if (m_handle == nullptr)
        return;
    SetWindowLongPtrW(m_handle, GWLP_USERDATA, 0);
    DestroyWindow(m_handle);
}

Result<> NativeWindow::create(wchar_t const* class_name, std::string_view title, DWORD style, HBRUSH background)
{
    WNDCLASSW const window_class {
        .lpfnWndProc = dispatch,
        .hInstance = GetModuleHandleW(nullptr),
        .hCursor = LoadCursorW(nullptr, IDC_ARROW),
        .hbrBackground = background != nullptr ? background : GetSysColorBrush(COLOR_WINDOW),
        .lpszClassName = class_name,
    };
    if (RegisterClassW(&window_class) == 0)
        return platform::system_failure();

    auto const wide_title = platform::to_wide(title);
    m_handle = CreateWindowExW(0, class_name, wide_title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, nullptr, nullptr, window_class.hInstance, nullptr);
    if (m_handle == nullptr)
        return platform::system_failure();
    SetWindowLongPtrW(m_handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return {};
}

LRESULT NativeWindow::dispatch(HWND window, UINT id, WPARAM wparam, LPARAM lparam) noexcept
{
    auto const* const self = reinterpret_cast<NativeWindow const*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->m_handler({ id, wparam, lparam }))
        return 0;
    return DefWindowProcW(window, id, wparam, lparam);
}

}
