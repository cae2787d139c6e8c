/*
 * Declares WebView2's COM interfaces by hand, as thin structs whose methods name a slot in the
 * interface's function table. Slots count from zero, and IUnknown's three come first, so an
 * interface's own methods begin at 3. A wrong slot or parameter list still compiles, but calls
 * another function or corrupts its arguments. WebView starts from an Environment, which gives a
 * Controller, which gives the View; results and events come back through the Callback types.
 */
#pragma once

#include "shell/win32/com.hpp"

#include <eventtoken.h>

// As much of WebView2 as the shell uses. Methods have the names under which Microsoft documents them.
namespace velto::shell::webview2 {

// These enumerations cross the interface as 32-bit integers, so their underlying type and values
// must stay as they are.
enum class ResourceContext : int { All = 0 };
enum class FocusReason : int { Programmatic = 0 };
// A kind without a name here can still arrive, since the type holds any int.
// `WebView::on_process_failed` therefore compares with these two and leaves the others alone.
enum class FailureKind : int { BrowserExited = 0, RendererExited = 1 }; ///< There are more.

/// ICoreWebView2WebResourceRequest
struct Request : ForeignInterface {
    HRESULT get_Uri(LPWSTR* address) { return call<3>(address); }
};

/// ICoreWebView2WebResourceResponse
struct Response : ForeignInterface { };

/// ICoreWebView2WebResourceRequestedEventArgs
struct ResourceEvent : ForeignInterface {
    // By COM's rules an interface returned through a pointer comes with a reference that the
    // caller must release, and a returned string is the caller's to free. Hence the `out()` of
    // Reference and ComText at the calls.
    HRESULT get_Request(Request** request) { return call<3>(request); }
    // Slot 4, the getter of the response, is passed over.
    HRESULT put_Response(Response* response) { return call<5>(response); }
};

/// ICoreWebView2WebMessageReceivedEventArgs
struct MessageEvent : ForeignInterface {
    HRESULT get_Source(LPWSTR* address) { return call<3>(address); }
    // Fails when the page posted something other than a string. The start script wraps its text in
    // `String()`, so messages sent through `veltoPost` do arrive.
    HRESULT TryGetWebMessageAsString(LPWSTR* text) { return call<5>(text); }
};

/// ICoreWebView2NavigationStartingEventArgs
struct NavigationEvent : ForeignInterface {
    HRESULT get_Uri(LPWSTR* address) { return call<3>(address); }
    HRESULT put_Cancel(BOOL cancel) { return call<8>(cancel); }
};

/// ICoreWebView2NewWindowRequestedEventArgs
struct NewWindowEvent : ForeignInterface {
    HRESULT get_Uri(LPWSTR* address) { return call<3>(address); }
    // TRUE tells WebView2 that the host has dealt with the request, so that it opens no window of
    // its own.
    HRESULT put_Handled(BOOL handled) { return call<6>(handled); }
};

/// ICoreWebView2ProcessFailedEventArgs
struct FailureEvent : ForeignInterface {
    HRESULT get_ProcessFailedKind(FailureKind* kind) { return call<3>(kind); }
};

/// ICoreWebView2Settings
struct Settings : ForeignInterface {
    // A property here takes two slots, the getter before the setter: this one has 5 and 6, the
    // status bar 9 and 10. Only setters are declared.
    HRESULT put_IsWebMessageEnabled(BOOL enabled) { return call<6>(enabled); }
    HRESULT put_IsStatusBarEnabled(BOOL enabled) { return call<10>(enabled); }
    HRESULT put_AreDevToolsEnabled(BOOL enabled) { return call<12>(enabled); }
};

// The callback types below name these interfaces, whose methods in turn take those callbacks, so
// the names have to come first.
struct View;
struct Controller;
struct Environment;

// The identifiers of the handler interfaces that the host implements. WebView2 knows a handler by
// its identifier, so each must match the signature given to Callback with it below.
inline constexpr GUID environment_created_id { 0x4e8a3389, 0xc9d8, 0x4bd2,
    { 0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d } };
inline constexpr GUID controller_created_id { 0x6c4819f3, 0xc9b7, 0x4260,
    { 0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c } };
inline constexpr GUID script_added_id { 0xb99369f3, 0x9b11, 0x47b5,
    { 0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17 } };
inline constexpr GUID message_received_id { 0x57213f19, 0x00e6, 0x49fa,
    { 0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2 } };
inline constexpr GUID resource_requested_id { 0xab00b74c, 0x15f1, 0x4646,
    { 0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71 } };
inline constexpr GUID navigation_starting_id { 0x9adbe429, 0xf36d, 0x432b,
    { 0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3 } };
inline constexpr GUID new_window_requested_id { 0xd4c185fe, 0xc81c, 0x4989,
    { 0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51 } };
inline constexpr GUID process_failed_id { 0x79e0aea4, 0x990b, 0x42d9,
    { 0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1 } };

using EnvironmentCreated = Callback<environment_created_id, HRESULT, Environment*>;
using ControllerCreated = Callback<controller_created_id, HRESULT, Controller*>;
using ScriptAdded = Callback<script_added_id, HRESULT, LPCWSTR>;
using MessageReceived = Callback<message_received_id, View*, MessageEvent*>;
using ResourceRequested = Callback<resource_requested_id, View*, ResourceEvent*>;
using NavigationStarting = Callback<navigation_starting_id, View*, NavigationEvent*>;
using NewWindowRequested = Callback<new_window_requested_id, View*, NewWindowEvent*>;
using ProcessFailed = Callback<process_failed_id, View*, FailureEvent*>;

/// ICoreWebView2
struct View : ForeignInterface {
    using Token = EventRegistrationToken;

    HRESULT get_Settings(Settings** settings) { return call<3>(settings); }
    HRESULT Navigate(LPCWSTR address) { return call<5>(address); }
    HRESULT add_NavigationStarting(NavigationStarting* handler, Token* token) { return call<7>(handler, token); }
    HRESULT add_ProcessFailed(ProcessFailed* handler, Token* token) { return call<25>(handler, token); }
    // Affects only documents created after the script is registered, which is complete when `done`
    // is called. WebView therefore waits for that before it navigates to the first page.
    HRESULT AddScriptToExecuteOnDocumentCreated(LPCWSTR script, ScriptAdded* done) { return call<27>(script, done); }
    HRESULT Reload() { return call<31>(); }
    // Takes JSON, not plain text: `WebView::send` encodes its text as a JSON string first, and the
    // page receives the string again as `event.data`.
    HRESULT PostWebMessageAsJson(LPCWSTR json) { return call<32>(json); }
    HRESULT add_WebMessageReceived(MessageReceived* handler, Token* token) { return call<34>(handler, token); }
    HRESULT add_NewWindowRequested(NewWindowRequested* handler, Token* token) { return call<44>(handler, token); }
    HRESULT add_WebResourceRequested(ResourceRequested* handler, Token* token) { return call<55>(handler, token); }
    // The handler of `add_WebResourceRequested` hears only of addresses that match a filter, so
    // one without the other serves nothing.
    HRESULT AddWebResourceRequestedFilter(LPCWSTR glob, ResourceContext context) { return call<57>(glob, context); }
};

/// COREWEBVIEW2_COLOR
struct Colour {
    // Passed by value, so the order and size of the members are part of the call.
    BYTE alpha;
    BYTE red;
    BYTE green;
    BYTE blue;
};

/// ICoreWebView2Controller
struct Controller : ForeignInterface {
    HRESULT put_IsVisible(BOOL visible) { return call<4>(visible); }
    // The view does not follow its parent's size by itself. `WebView::fill_window` has to pass the
    // new client area.
    HRESULT put_Bounds(RECT bounds) { return call<6>(bounds); }
    HRESULT MoveFocus(FocusReason reason) { return call<12>(reason); }
    HRESULT NotifyParentWindowPositionChanged() { return call<23>(); }
    HRESULT Close() { return call<24>(); }
    HRESULT get_CoreWebView2(View** view) { return call<25>(view); }
};

/// ICoreWebView2Controller2, which follows on from the first.
struct Controller2 : Controller {
    static constexpr GUID id { 0xc979903e, 0xd4ca, 0x4228, { 0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab } };

    // The table goes on from Controller's last slot, 25: the getter has 26 and this setter 27.
    // Call it only on a pointer that QueryInterface gave for `id`, because an older runtime's
    // table ends sooner.
    HRESULT put_DefaultBackgroundColor(Colour colour) { return call<27>(colour); }
};

/// ICoreWebView2Environment
struct Environment : ForeignInterface {
    HRESULT CreateCoreWebView2Controller(HWND parent, ControllerCreated* done) { return call<3>(parent, done); }
    HRESULT CreateWebResourceResponse(IStream* body, int status, LPCWSTR reason, LPCWSTR headers, Response** response)
    {
        return call<4>(body, status, reason, headers, response);
    }
};

// The exports of WebView2Loader.dll.
using CreateEnvironment
    = HRESULT(STDAPICALLTYPE*)(LPCWSTR browser_folder, LPCWSTR data_folder, IUnknown* options, EnvironmentCreated*);
using GetBrowserVersion = HRESULT(STDAPICALLTYPE*)(LPCWSTR browser_folder, LPWSTR* version);

}
