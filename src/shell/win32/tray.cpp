#include "shell/win32/tray.hpp"

#include "base/scope_exit.hpp"
#include "base/text.hpp"

#include <windowsx.h>

namespace velto::shell {

namespace {

constexpr UINT icon_message = WM_APP;

/// In a menu, "&" marks an access key and a tab starts the column of shortcuts.
std::wstring literal_menu_text(std::string_view text)
{
    return platform::to_wide(replace_all(replace_all(text, "&", "&&"), "\t", " "));
}

/// Cuts the text to fit a fixed field with its NUL, never between the two halves of a character.
template<size_t size>
void copy_cut(std::string_view text, wchar_t (&field)[size])
{
    auto wide = platform::to_wide(text);
    if (wide.size() >= size) {
        wide.resize(size - 1);
        if (IS_HIGH_SURROGATE(wide.back()))
            wide.pop_back();
    }
    std::ranges::fill(field, L'\0');
    std::ranges::copy(wide, field);
}

/// Shows the menu until it is dismissed, and gives the item that was chosen, if any.
MenuItem const* choose(std::vector<MenuItem> const& items, HWND owner, POINT anchor)
{
    auto* const menu = CreatePopupMenu();
    ScopeExit const destroy([menu] { DestroyMenu(menu); });
    for (UINT_PTR number = 1; auto const& item : items) {
        UINT const kind = item.id.empty() ? MF_SEPARATOR : MF_STRING;
        AppendMenuW(
            menu, kind | (item.enabled ? MF_ENABLED : MF_GRAYED), number++, literal_menu_text(item.text).c_str());
    }

    // Unless its owner is in the foreground, a click elsewhere does not dismiss the menu; and unless the owner gets a
    // message afterwards, the next menu closes as soon as it opens.
    SetForegroundWindow(owner);
    UINT const side = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    auto const number = TrackPopupMenuEx(menu, side | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
        anchor.x, anchor.y, owner, nullptr);
    PostMessageW(owner, WM_NULL, 0, 0);
    return number > 0 ? &items[number - 1] : nullptr;
}

}

Tray::Tray(ItemChosen item_chosen)
    : m_item_chosen(std::move(item_chosen))
    , m_window(std::bind_front(&Tray::handle_message, this))
{
}

Result<> Tray::add(std::string_view name, HICON image)
{
    TRY(m_window.create(L"VeltoTray"));
    // Explorer's messages would not reach a program that was started as an administrator.
    for (auto const message : { m_taskbar_created, icon_message })
        ChangeWindowMessageFilterEx(m_window.handle(), message, MSGFLT_ALLOW, nullptr);

    m_icon.cbSize = sizeof m_icon;
    m_icon.hWnd = m_window.handle();
    m_icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    m_icon.uCallbackMessage = icon_message;
    m_icon.hIcon = image;
    m_icon.uVersion = NOTIFYICON_VERSION_4;
    platform::to_wide(name).copy(m_icon.szTip, std::size(m_icon.szTip) - 1);
    m_is_wanted = true;

    // Just after signing in there may be no taskbar yet. It will announce itself.
    if (!add_to_taskbar() && FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr)
        return failure("the taskbar refused it");
    return {};
}

void Tray::notify(DWORD icon, std::string_view title, std::string_view body)
{
    if (!m_is_wanted)
        return;
    auto balloon = m_icon;
    balloon.uFlags = NIF_INFO; // Nothing else of the icon changes.
    balloon.dwInfoFlags = icon;
    copy_cut(title, balloon.szInfoTitle);
    copy_cut(body, balloon.szInfo);
    Shell_NotifyIconW(NIM_MODIFY, &balloon);
}

void Tray::remove()
{
    if (m_is_menu_open)
        EndMenu();
    m_is_shown = false;
    if (std::exchange(m_is_wanted, false))
        Shell_NotifyIconW(NIM_DELETE, &m_icon);
}

bool Tray::handle_message(Message const& message)
{
    if (message.id == m_taskbar_created && m_is_wanted)
        add_to_taskbar();

    auto const event = LOWORD(message.lparam);
    if (message.id == icon_message && (event == NIN_SELECT || event == NIN_KEYSELECT || event == WM_CONTEXTMENU))
        open_menu({ GET_X_LPARAM(message.wparam), GET_Y_LPARAM(message.wparam) });

    // After the menu this window is the active one, and Alt+F4 would destroy it and the icon with it.
    return message.id == WM_CLOSE;
}

bool Tray::add_to_taskbar()
{
    // The icon may be there already: a busy taskbar adds it after the call has timed out, and one whose scale has
    // changed announces itself as new.
    m_is_shown = (Shell_NotifyIconW(NIM_ADD, &m_icon) || Shell_NotifyIconW(NIM_MODIFY, &m_icon))
        && Shell_NotifyIconW(NIM_SETVERSION, &m_icon);
    return m_is_shown;
}

void Tray::open_menu(POINT anchor)
{
    if (std::exchange(m_is_menu_open, true))
        return;
    auto const shown = m_items; // They may be replaced meanwhile, and a click means what the user was reading.
    auto const* const chosen = choose(shown, m_window.handle(), anchor);
    m_is_menu_open = false;
    if (chosen != nullptr)
        m_item_chosen(chosen->id);
}

}
