// A WebView2Loader.dll that plays the web view, since Wine has none. It shares no declaration with the shell, and holds
// the shell to WebView2's rules on threads, references and order.
//
// It prints what the shell does as lines of JSON: {"event": NAME, "value": ...}. The test writes requests to standard
// input, {"id": N, "do": NAME, ...}, and each is carried out on the window's thread and answered with {"id", "value"}.
// VELTO_TEST_WEB_VIEW can be "missing" (no runtime is installed) or "broken" (it fails to start).

#include "base/json.hpp"
#include "platform/environment.hpp"
#include "platform/windows/win32.hpp"
#include "scripted_object.hpp"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

namespace velto::test {

namespace {

using platform::to_utf8;
using platform::to_wide;
using Task = std::function<void()>;

// Each value is the number of the view's method that subscribes to the event. It also serves as
// the key in the map of handlers and as the token handed back to the shell.
enum Event : size_t { Navigation = 7, Failure = 25, Message = 34, NewWindow = 44, Resource = 55 };

// The view is held with the reference that it was created with, until close_view gives it up. The
// controller is only remembered: complete_later releases its first reference, so it lives as long
// as the shell holds it. Each handler is kept with a reference of its own.
struct {
    HWND mailbox = nullptr;
    HWND parent = nullptr;
    ScriptedObject* view = nullptr;
    ScriptedObject* controller = nullptr;
    std::map<Event, IUnknown*> handlers;
    bool has_script = false;
    bool is_in_callback = false;
    Json response;
} state;

void print(Json const& line)
{
    std::fputs((compact_json(line) + "\n").c_str(), stdout);
    // Output to a pipe is buffered, so without the flush the test could wait for a line that has
    // not been sent.
    std::fflush(stdout);
}

void report(std::string const& event, Json const& value = nullptr)
{
    print({ { "event", event }, { "value", value } });
}

void later(Task task)
{
    // The task travels as a bare pointer in the message, and run_task takes ownership of it.
    // Because it is posted, it runs on the window's thread, and only after the current call has
    // returned to the message loop.
    PostMessageW(state.mailbox, WM_APP, 0, reinterpret_cast<LPARAM>(new Task(std::move(task))));
}

LRESULT CALLBACK run_task(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != WM_APP)
        return DefWindowProcW(window, message, wparam, lparam);
    // The flag is set while invoke is on the stack, so a task that arrives then means that the
    // shell is handling messages inside its callback.
    if (state.is_in_callback)
        complain("a message loop runs inside a callback");
    // Owned from here on, so the task is freed even if it throws.
    std::unique_ptr<Task> const task(Argument(lparam).pointer<Task>());
    (*task)();
    return 0;
}

std::string text_of(Argument text)
{
    return to_utf8(text.pointer<wchar_t>());
}

auto giving_text(std::string const& text)
{
    return [wide = to_wide(text)](Arguments const& arguments) {
        // The caller frees the text with CoTaskMemFree, as COM requires, so it must come from the
        // matching allocator. The extra character is the terminating zero.
        auto* const copy = static_cast<wchar_t*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
        *arguments[0].pointer<wchar_t*>() = lstrcpyW(copy, wide.c_str());
    };
}

auto giving_new(std::string const& name, ScriptedObject::Methods const& methods)
{
    // Every call makes a new object and passes its one reference to the caller. If the shell
    // forgets to release it, it stays in the list of live objects.
    return [=](Arguments const& arguments) { *arguments[0].pointer<void*>() = ScriptedObject::create(name, methods); };
}

auto reporting_number(std::string const& event)
{
    return [=](Arguments const& arguments) { report(event, arguments[0].number()); };
}

IUnknown* keep_callback(IUnknown* callback, wchar_t const* interface_id)
{
    // QueryInterface both proves that the callback has the expected interface and adds the
    // reference that keeps it alive after the shell's call returns. Whoever receives the pointer
    // has to release it.
    GUID id {};
    IIDFromString(interface_id, &id);
    void* kept = nullptr;
    if (FAILED(callback->QueryInterface(id, &kept)))
        complain("a callback does not offer " + to_utf8(interface_id));
    return static_cast<IUnknown*>(kept);
}

template<typename First>
void invoke(IUnknown* callback, First first, void const* second)
{
    using Invoke = HRESULT (*)(IUnknown*, First, void const*);
    // The function at index 3 is the first after the three of IUnknown, and on these callbacks it
    // is Invoke. Its first argument is a result code when a call completes and the sender when an
    // event is raised, hence the template.
    state.is_in_callback = true;
    if (FAILED((*reinterpret_cast<Invoke**>(callback))[3](callback, first, second)))
        complain("a callback has failed");
    state.is_in_callback = false;
}

/// Ends an asynchronous call by lending its callback a new object, or with a failure if there is none.
void complete_later(IUnknown* callback, wchar_t const* interface_id, ScriptedObject* (*create)())
{
    // The callback is kept now, but the object is created only when the task runs, after the
    // asynchronous call has returned.
    later([done = keep_callback(callback, interface_id), create] {
        auto* const object = create();
        invoke(done, object != nullptr ? S_OK : E_ACCESSDENIED, object);
        done->Release();
        // The shell was only lent the object. If it did not retain it inside the callback, this is
        // the last release, and later use is reported as a fault.
        if (object != nullptr)
            object->release();
    });
}

void raise_event(Event event, ScriptedObject::Methods methods)
{
    // The arguments are valid only while the handler runs: after the release below, a call on them
    // is reported, unless the shell has retained them.
    auto* const arguments = ScriptedObject::create("event", std::move(methods));
    invoke(state.handlers.at(event), state.view, arguments);
    arguments->release();
}

ScriptedObject::Methods::value_type subscribing(Event event, wchar_t const* interface_id)
{
    // Gives a pair of method number and function, which fits straight into a table of methods.
    return { event, [=](Arguments const& arguments) {
                state.handlers[event] = keep_callback(arguments[0].pointer<IUnknown>(), interface_id);
                *arguments[1].pointer<int64_t>() = event;
            } };
}

void add_script(Arguments const& arguments)
{
    report("script", text_of(arguments[0]));
    // The script counts as in place only when this task runs, so a shell that navigates without
    // waiting for the callback is caught by navigate.
    later([done = keep_callback(arguments[1].pointer<IUnknown>(), L"{b99369f3-9b11-47b5-bc6f-8e7895fcea17}")] {
        state.has_script = true;
        invoke(done, S_OK, L"1");
        done->Release();
    });
}

void navigate(Arguments const& arguments)
{
    if (!state.has_script)
        complain("the page was loaded before the start script was in place");
    report("navigate", text_of(arguments[0]));
}

ScriptedObject* create_view()
{
    // The shell calls by position, so these numbers must match the real interface. A method that
    // is not listed is reported as unknown.
    ScriptedObject::Methods const settings {
        { 6, reporting_number("web messages") },
        { 10, reporting_number("status bar") },
        { 12, reporting_number("developer tools") },
    };
    return ScriptedObject::create("view",
        {
            { 3, giving_new("settings", settings) },
            { 5, navigate },
            { 27, add_script },
            { 31, [](Arguments const&) { report("reload"); } },
            { 32, [](Arguments const& arguments) { report("message", Json::parse(text_of(arguments[0]))); } },
            { 57,
                [](Arguments const& arguments) {
                    report("filter", { text_of(arguments[0]), arguments[1].number() });
                } },
            subscribing(Navigation, L"{9adbe429-f36d-432b-9ddc-f8881fbd76e3}"),
            subscribing(Failure, L"{79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1}"),
            subscribing(Message, L"{57213f19-00e6-49fa-8e07-898ea01ecbd2}"),
            subscribing(NewWindow, L"{d4c185fe-c81c-4989-97af-2d3fa7ab5651}"),
            subscribing(Resource, L"{ab00b74c-15f1-4646-80e8-e76341d25d71}"),
        });
}

void set_bounds(Arguments const& arguments)
{
    // A RECT is 16 bytes, too large for a register, so on x64 the caller passes the address of a
    // copy even though the method takes it by value.
    auto const [left, top, right, bottom] = *arguments[0].pointer<RECT>();
    report("bounds", { left, top, right, bottom });
}

void give_view(Arguments const& arguments)
{
    // The caller gets a reference of its own, which it must release; the one held in the state
    // stays.
    state.view->retain();
    *arguments[0].pointer<void*>() = state.view;
}

void close_view(Arguments const& /*none*/)
{
    // The map is emptied before the handlers are released, so a release that calls back in finds
    // no handler that is going away.
    for (auto const& [event, handler] : std::exchange(state.handlers, {}))
        handler->Release();
    // This gives up only the loader's own reference. If the shell still holds one, the view stays
    // in the list of live objects.
    std::exchange(state.view, nullptr)->release();
    // A later view starts without the script, so the shell must add it again before it navigates.
    state.has_script = false;
    report("close");
}

/// The controller is the second version of its interface too, which has the colour under the page.
void give_second_controller(Arguments const& arguments)
{
    // This stands for QueryInterface, method 0, which ScriptedObject does not handle itself,
    // unlike retaining and releasing.
    GUID second {};
    IIDFromString(L"{c979903e-d4ca-4228-92eb-47ee3fa96eab}", &second);
    if (*arguments[0].pointer<GUID>() != second)
        complain("the controller was asked for an interface that it does not offer");
    state.controller->retain();
    *arguments[1].pointer<void*>() = state.controller;
}

/// The colour travels as four bytes, alpha, red, green and blue, in one argument.
void report_background(Arguments const& arguments)
{
    // The first byte in memory is the lowest on x64, so 0x030201ff is reported as [255, 1, 2, 3]:
    // alpha 255, red 1, green 2 and blue 3.
    auto const bits = arguments[0].bits;
    report("background", { bits & 0xff, (bits >> 8) & 0xff, (bits >> 16) & 0xff, (bits >> 24) & 0xff });
}

ScriptedObject* create_controller()
{
    // Without an object, complete_later reports a failure to the callback, so the start fails
    // asynchronously and not in the call itself.
    if (platform::environment_variable("VELTO_TEST_WEB_VIEW") == "broken")
        return nullptr;
    state.view = create_view();
    state.controller = ScriptedObject::create("controller",
        {
            { 0, give_second_controller },
            { 4, reporting_number("visible") },
            { 6, set_bounds },
            { 12, reporting_number("focus") },
            { 23, [](Arguments const&) { report("moved"); } },
            { 24, close_view },
            { 25, give_view },
            { 27, report_background },
        });
    return state.controller;
}

void start_controller(Arguments const& arguments)
{
    // Remembered for "change monitor", which sends its message to this window.
    state.parent = arguments[0].pointer<HWND__>();
    complete_later(arguments[1].pointer<IUnknown>(), L"{6c4819f3-c9b7-4260-8127-c9f5bde7f68c}", create_controller);
}

void create_response(Arguments const& arguments)
{
    std::string body;
    std::array<char, 65536> piece {};
    ULONG size = 0;
    // A stream may give fewer bytes than asked for, so reading goes on until a read fails or gives
    // none.
    while (SUCCEEDED(arguments[0].pointer<IStream>()->Read(piece.data(), piece.size(), &size)) && size > 0)
        body.append(piece.data(), size);
    // Kept until the shell hands the response to the event's arguments, where carry_out takes it
    // as the answer.
    state.response = { { "status", arguments[1].number() }, { "headers", text_of(arguments[3]) }, { "body", body } };
    *arguments[4].pointer<void*>() = ScriptedObject::create("response", {});
}

ScriptedObject* create_environment()
{
    return ScriptedObject::create("environment", { { 3, start_controller }, { 4, create_response } });
}

/// The items of the menu that is open, as Windows holds them.
Json read_menu()
{
    auto items = Json::array();
    // #32768 is the window class of popup menus. An open menu runs its own message loop, which
    // still delivers the mailbox's messages, so this can run while the menu is shown. With no menu
    // open, the item count is -1 and the list stays empty.
    auto* const menu = Argument(SendMessageW(FindWindowW(L"#32768", nullptr), MN_GETHMENU, 0, 0)).pointer<HMENU__>();
    for (int index = 0; index < GetMenuItemCount(menu); ++index) {
        std::array<wchar_t, 256> text {};
        GetMenuStringW(menu, index, text.data(), text.size(), MF_BYPOSITION);
        auto const flags = GetMenuState(menu, index, MF_BYPOSITION);
        RECT place {};
        GetMenuItemRect(nullptr, menu, index, &place);
        // The middle is in screen coordinates: a left edge of 10 and a right edge of 110 give 60.
        items.push_back({
            { "text", (flags & MF_SEPARATOR) != 0 ? "-" : to_utf8(text.data()) },
            { "enabled", (flags & MF_GRAYED) == 0 },
            { "middle", { (place.left + place.right) / 2, (place.top + place.bottom) / 2 } },
        });
    }
    return items;
}

/// What the balloons on the screen say. The notification area shows them as tooltips, which give their text, but not
/// their title, to any process that asks.
Json read_balloons()
{
    auto texts = Json::array();
    // EnumWindows takes a plain function, so the lambda captures nothing and gets the list through
    // its parameter. It returns TRUE even for windows that it skips, since FALSE would end the
    // search.
    auto const add_text = [](HWND window, LPARAM list) -> BOOL {
        std::array<wchar_t, 64> name {};
        GetClassNameW(window, name.data(), name.size());
        if (!IsWindowVisible(window) || std::wstring_view(name.data()) != TOOLTIPS_CLASSW)
            return TRUE;
        std::array<wchar_t, 1024> text {};
        DWORD_PTR copied = 0;
        // The window may belong to another process, so the wait is limited to a second: one that
        // hangs must not stop the test.
        SendMessageTimeoutW(
            window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_BLOCK, 1000, &copied);
        reinterpret_cast<Json*>(list)->push_back(to_utf8(text.data()));
        return TRUE;
    };
    EnumWindows(add_text, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

/// What a program sees of Explorer restarting: its icon is gone, and a message says so.
bool restart_taskbar()
{
    NOTIFYICONDATAW icon { .cbSize = sizeof icon, .hWnd = FindWindowW(L"VeltoTray", nullptr) };
    // Fails if there was no icon to remove, which is how the test learns whether the program had
    // one.
    bool const had_icon = Shell_NotifyIconW(NIM_DELETE, &icon);
    // Unlike SendMessageW, this does not wait for windows of other threads to handle the
    // broadcast.
    SendNotifyMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    return had_icon;
}

/// What the notification area answers once it refuses the icon. Anything else reaches it as ever.
BOOL WINAPI refusing_notify_icon(DWORD message, PNOTIFYICONDATAW icon)
{
    if (message == NIM_ADD || message == NIM_MODIFY)
        return FALSE;
    return Shell_NotifyIconW(message, icon);
}

/// Points the program's import of Shell_NotifyIconW, which this library's own calls do not go through, at the one
/// above. Gives whether the import was found.
bool refuse_tray_icon()
{
    // A null name gives the program's own image and not this library, so only the program's
    // imports are changed.
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto const& headers
        = *reinterpret_cast<IMAGE_NT_HEADERS const*>(base + reinterpret_cast<IMAGE_DOS_HEADER const*>(base)->e_lfanew);
    auto const& imports = headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // After loading, the import slots hold resolved addresses, so the right one is found by
    // comparing addresses and not names.
    auto const real = reinterpret_cast<ULONG_PTR>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"shell32.dll"), "Shell_NotifyIconW")));
    // The list of libraries ends with an entry whose name is 0, and each library's list of
    // functions with a slot of 0.
    for (auto const* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR const*>(base + imports.VirtualAddress);
        library->Name != 0; ++library) {
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk); slot->u1.Function != 0;
            ++slot) {
            if (slot->u1.Function != real)
                continue;
            DWORD protection = 0;
            // The import table may be read-only once the program is loaded, so the slot is made
            // writable for the change and its old protection is put back after.
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(&refusing_notify_icon);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

Json live_objects()
{
    auto names = Json::array();
    // The list keeps released objects as well, so only those with references left are named.
    for (auto const& object : ScriptedObject::all) {
        if (object.is_alive())
            names.push_back(object.name());
    }
    return names;
}

Json carry_out(Json const& request)
{
    auto const action = request.at("do").get<std::string>();
    auto const address = giving_text(request.value("address", ""));
    Json answer;
    // The events below are raised and handled before carry_out returns, so the functions may
    // capture its locals by reference. If the shell sets no flag, the answer stays null.
    auto const answer_flag = [&](Arguments const& arguments) { answer = arguments[0].number() != 0; };

    if (action == "request") {
        auto const respond = [&](Arguments const&) { answer = state.response; };
        // The shell is expected to read the address through the request object, create a response,
        // which create_response stores, and then set it on the arguments. Only that last step
        // fills the answer, so null means that the shell gave no response.
        raise_event(Resource, { { 3, giving_new("request", { { 3, address } }) }, { 5, respond } });
    } else if (action == "post") {
        raise_event(Message, { { 3, address }, { 5, giving_text(request.value("text", "")) } });
    } else if (action == "navigate") {
        // The answer is true if the shell cancelled the navigation, and false or null if it let it
        // go on.
        raise_event(Navigation, { { 3, address }, { 8, answer_flag } });
    } else if (action == "open window") {
        raise_event(NewWindow, { { 3, address }, { 6, answer_flag } });
    } else if (action == "crash") {
        raise_event(
            Failure, { { 3, [&](Arguments const& kind) { *kind[0].pointer<int>() = request.value("kind", 0); } } });
    } else if (action == "change monitor") {
        RECT suggested { 40, 40, 1400, 900 };
        // 96 is the DPI of a display at 100%. SendMessageW returns only once the window has
        // handled the message, so the pointer to the local rectangle stays valid.
        SendMessageW(state.parent, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    } else if (action == "read menu") {
        answer = read_menu();
    } else if (action == "read balloons") {
        answer = read_balloons();
    } else if (action == "refuse tray icon") {
        answer = refuse_tray_icon();
    } else if (action == "restart taskbar") {
        answer = restart_taskbar();
    } else if (action == "list objects") {
        answer = live_objects();
    }
    return answer;
}

void start_listening()
{
    WNDCLASSW const mailbox { .lpfnWndProc = run_task, .lpszClassName = L"TestLoader" };
    RegisterClassW(&mailbox);
    // A message-only window is never shown and gets no broadcasts. It belongs to the thread that
    // creates it, the shell's window thread, and so every task runs there.
    state.mailbox = CreateWindowW(L"TestLoader", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Reading blocks, so it has a thread of its own, started only once the mailbox exists. It only
    // parses the lines; acting on a request is left to the window's thread, on which the scripted
    // objects insist. It is detached because it may wait for input until the process ends.
    std::thread([] {
        for (std::string line; std::getline(std::cin, line);)
            later([request = Json::parse(line)] {
                print({ { "id", request.at("id") }, { "value", carry_out(request) } });
            });
    }).detach();
}

}

void complain(std::string const& fault)
{
    // A fault is only printed, and the run goes on, so the test sees it among the events.
    report("fault", fault);
}

extern "C" __declspec(dllexport) HRESULT GetAvailableCoreWebView2BrowserVersionString(
    LPCWSTR /*folder*/, Argument version)
{
    if (platform::environment_variable("VELTO_TEST_WEB_VIEW") == "missing")
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    // The text is written at once by calling the function with version as its first argument. The
    // shell has to free it.
    giving_text("1.0.0.0")({ version });
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT CreateCoreWebView2EnvironmentWithOptions(
    LPCWSTR /*folder*/, LPCWSTR data_folder, IUnknown* /*options*/, IUnknown* done)
{
    APTTYPE apartment {};
    APTTYPEQUALIFIER qualifier {};
    // The web view needs a single-threaded apartment, so a thread that has not initialised COM or
    // is in the multithreaded apartment is refused.
    if (FAILED(CoGetApartmentType(&apartment, &qualifier)) || apartment == APTTYPE_MTA)
        return CO_E_NOTINITIALIZED;
    if (state.is_in_callback)
        complain("an environment was created inside a callback");
    // The mailbox and the reader are made once and serve later environments too; two readers would
    // take requests from each other.
    if (state.mailbox == nullptr)
        start_listening();
    report("data folder", to_utf8(data_folder));
    // The callback runs only after this function has returned, when the shell next handles
    // messages.
    complete_later(done, L"{4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d}", create_environment);
    return S_OK;
}

}
