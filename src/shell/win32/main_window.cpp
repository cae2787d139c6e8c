#include "shell/win32/main_window.hpp"

#include "shell/win32/instance.hpp"

#include <algorithm>

namespace velto::shell {

namespace {

constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

SIZE size_of(RECT const& area)
{
    return { area.right - area.left, area.bottom - area.top };
}

}

MainWindow::MainWindow(Events events)
    : m_events(std::move(events))
    , m_window(std::bind_front(&MainWindow::handle_message, this))
{
}

Result<> MainWindow::create(WindowOptions const& options, HICON icon)
{
    m_minimum_page = { options.minimum_width, options.minimum_height };
    m_show_message = show_window_message(options.identifier);
    auto const [red, green, blue] = options.background;
    m_background.reset(CreateSolidBrush(RGB(red, green, blue)));
    TRY(m_window.create(class_name, options.title, style, m_background.get()));
    // A later start may run with less privilege than this one.
    ChangeWindowMessageFilterEx(handle(), m_show_message, MSGFLT_ALLOW, nullptr);
    for (WPARAM const size : { ICON_SMALL, ICON_BIG })
        SendMessageW(handle(), WM_SETICON, size, reinterpret_cast<LPARAM>(icon));
    open_at_size({ options.width, options.height });
    return {};
}

void MainWindow::show()
{
    // Restoring a window that is not minimised would take it out of its maximised state.
    ShowWindow(handle(), IsIconic(handle()) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(handle());
}

bool MainWindow::handle_message(Message const& message)
{
    if (message.id == m_show_message && m_show_message != 0) {
        m_events.started_again();
        return true;
    }
    switch (message.id) {
    case WM_SIZE:
        m_events.resized();
        return true;
    case WM_MOVE:
        m_events.moved();
        return true;
    case WM_SETFOCUS:
        m_events.focused();
        return true;
    case WM_CLOSE:
        m_events.close_requested();
        return true;
    case WM_GETMINMAXINFO: {
        auto const [width, height] = outer_size(m_minimum_page);
        message.structure<MINMAXINFO>().ptMinTrackSize = { width, height };
        return true;
    }
    case WM_DPICHANGED:
        move_to(message.structure<RECT>());
        return true;
    default:
        return false;
    }
}

/// Only now that Windows has chosen a monitor is the scale known. The place that it chose is kept as far as it fits.
void MainWindow::open_at_size(SIZE page)
{
    RECT chosen {};
    GetWindowRect(handle(), &chosen);
    auto const area = work_area();
    auto const [width, height] = outer_size(page);
    auto const left = std::clamp(chosen.left, area.left, area.right - width);
    auto const top = std::clamp(chosen.top, area.top, area.bottom - height);
    move_to({ left, top, left + width, top + height });
}

void MainWindow::move_to(RECT const& place)
{
    auto const [width, height] = size_of(place);
    SetWindowPos(handle(), nullptr, place.left, place.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT MainWindow::work_area() const
{
    MONITORINFO monitor { .cbSize = sizeof monitor };
    GetMonitorInfoW(MonitorFromWindow(handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

/// Never more than the monitor has room for. On a laptop at 150% even the minimum would reach below the screen.
SIZE MainWindow::outer_size(SIZE page) const
{
    auto const dpi = GetDpiForWindow(handle());
    auto const scaled = [dpi](LONG length) { return MulDiv(length, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); };
    RECT frame { 0, 0, scaled(page.cx), scaled(page.cy) };
    AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);

    auto const wanted = size_of(frame);
    auto const room = size_of(work_area());
    return { std::min(wanted.cx, room.cx), std::min(wanted.cy, room.cy) };
}

}
