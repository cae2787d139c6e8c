#pragma once

#include "shell/shell.hpp"
#include "shell/win32/native_window.hpp"

#include <memory>
#include <type_traits>

namespace velto::shell {

/// The frame around the page. It keeps its size in device-independent pixels from one monitor to the next.
class MainWindow {
public:
    /// A later start of the application finds the window by it.
    static constexpr wchar_t const* class_name = L"VeltoWindow";

    struct Events {
        std::function<void()> resized;
        std::function<void()> moved;
        std::function<void()> focused;
        std::function<void()> close_requested;
        std::function<void()> started_again;
    };

    explicit MainWindow(Events);

    Result<> create(WindowOptions const&, HICON);

    void show();
    void hide() { ShowWindow(handle(), SW_HIDE); }
    bool is_visible() const { return IsWindowVisible(handle()); }
    HWND handle() const { return m_window.handle(); }

private:
    bool handle_message(Message const&);
    void open_at_size(SIZE page);
    void move_to(RECT const&);
    RECT work_area() const;
    SIZE outer_size(SIZE page) const;

    struct BrushDeleter {
        void operator()(HBRUSH brush) const { DeleteObject(brush); }
    };

    Events m_events;
    /// The page's background, which the window shows until the web view has drawn the page. It outlives the window.
    std::unique_ptr<std::remove_pointer_t<HBRUSH>, BrushDeleter> m_background;
    SIZE m_minimum_page {};
    UINT m_show_message = 0;
    NativeWindow m_window;
};

}
