#pragma once

#include "shell/shell.hpp"
#include "shell/win32/native_window.hpp"

#include <shellapi.h>

namespace velto::shell {

/// The icon in the notification area. Its menu runs a message loop of its own, from which any method may be called.
class Tray {
public:
    using ItemChosen = std::function<void(std::string_view id)>;

    explicit Tray(ItemChosen);
    Tray(Tray const&) = delete;
    Tray& operator=(Tray const&) = delete;
    ~Tray() { remove(); }

    /// The name is for screen readers and the taskbar's settings. It is not shown as a tooltip.
    Result<> add(std::string_view name, HICON);
    void remove();

    /// Shows a balloon from the icon, which newer versions of Windows turn into a notification.
    void notify(DWORD icon, std::string_view title, std::string_view body);

    /// Whether the notification area took the icon, the last time that it was offered.
    bool is_shown() const { return m_is_shown; }

    /// A menu that is open stays as it is.
    void set_menu(std::vector<MenuItem> items) { m_items = std::move(items); }

private:
    bool handle_message(Message const&);
    bool add_to_taskbar();
    void open_menu(POINT anchor);

    ItemChosen m_item_chosen;
    std::vector<MenuItem> m_items;
    NOTIFYICONDATAW m_icon {};
    UINT m_taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    bool m_is_wanted = false;
    bool m_is_shown = false;
    bool m_is_menu_open = false;

    /// Not the main window, which would come to the front with the menu; and not a message-only one, which would not
    /// hear of a new taskbar.
    NativeWindow m_window;
};

}
