#pragma once

#include "platform/windows/win32.hpp"

#include <functional>

namespace velto::shell {

struct Message {
    UINT id;
    WPARAM wparam;
    LPARAM lparam;

    /// For the messages whose `lparam` is a pointer.
    template<typename Structure>
    Structure& structure() const
    {
        return *reinterpret_cast<Structure*>(lparam);
    }
};

/// A top-level window, at first hidden, whose messages go to a function.
class NativeWindow {
public:
    /// Gives whether it has dealt with the message; if not, Windows does what it usually does. It gets none of the
    /// messages that creating and destroying the window send, which would find its owner half made.
    using Handler = std::function<bool(Message const&)>;

    explicit NativeWindow(Handler handler)
        : m_handler(std::move(handler))
    {
    }
    NativeWindow(NativeWindow const&) = delete;
    NativeWindow& operator=(NativeWindow const&) = delete;
    ~NativeWindow();

    /// Without a brush of its own, it is painted in the system's colour for windows until something covers it. The
    /// brush must outlive the window.
    Result<> create(wchar_t const* class_name, std::string_view title = {}, DWORD style = WS_OVERLAPPED,
        HBRUSH background = nullptr);

    HWND handle() const { return m_handle; }

private:
    static LRESULT CALLBACK dispatch(HWND, UINT, WPARAM, LPARAM) noexcept;

    Handler m_handler;
    HWND m_handle = nullptr;
};

}
