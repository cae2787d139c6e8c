#pragma once

#include "app/application.hpp"
#include "package/permissions.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace velto {

/// The native end of the page's calls and event subscriptions. Nothing gets through it without a permission.
///
///     a call          ID {"command": NAME, "arguments": {...}}
///     its answer      {"id": ID, "value": ...} or {"id": ID, "error": SENTENCE}
///     an event        {"id": ID, "payload": ...}, with the ID of the call that subscribed to it
///
/// A call's ID stands outside its JSON so that even a call that cannot be read gets an answer.
class PageChannel {
public:
    using Dispatch = std::function<void(std::string command, Json arguments, Application::Answer)>;
    using Send = std::function<void(std::string message)>; ///< Also called on whichever thread answers a call.

    PageChannel(PermissionTable, Dispatch, Send);

    /// The page's end, which defines `window.veltoShell`.
    static std::string start_script();

    void receive(Caller, std::string_view message);

    /// A page that subscribes later gets the event too: it may still be loading.
    void emit(std::string const& event, std::string_view payload);

private:
    Result<> accept(Caller, std::string const& id, std::string_view call);
    void subscribe(std::string const& id, std::string const& event);
    void reply(std::string_view id, std::string_view key, Json const& content) const;

    PermissionTable m_permissions;
    Dispatch m_dispatch;
    Send m_send;
    std::map<std::string, Strings> m_subscribers_by_event;
    std::map<std::string, std::string> m_last_payload_by_event;
};

}
