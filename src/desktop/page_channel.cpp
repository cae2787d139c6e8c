/*
 * Carries messages between the page and the application. `receive` splits off the ID, and `accept`
 * checks the permission, then either subscribes or dispatches; an error it returns becomes the
 * reply. A dispatched command answers later through a callback that holds `this`, so the channel
 * must outlive its pending calls.
 */
#include "desktop/page_channel.hpp"

#include "base/json.hpp"

namespace velto {

PageChannel::PageChannel(PermissionTable permissions, Dispatch dispatch, Send send)
    : m_permissions(std::move(permissions))
    , m_dispatch(std::move(dispatch))
    , m_send(std::move(send))
{
}

std::string PageChannel::start_script()
{
    return {
#include "desktop/page_channel_script.inc"
    };
}

void PageChannel::receive(Caller caller, std::string_view message)
{
    // Without a space there is no ID to answer to, so the message is dropped.
    auto const parts = split_once(message, ' ');
    if (!parts)
        return;
    auto const [id, call] = *parts;
    if (auto const accepted = accept(caller, std::string(id), call); !accepted)
        reply(id, "error", accepted.error());
}

void PageChannel::emit(std::string const& event, std::string_view payload)
{
    // Only the latest payload of an event is kept, even when nobody has subscribed yet.
    m_last_payload_by_event[event] = payload;
    for (auto const& id : m_subscribers_by_event[event])
        reply(id, "payload", payload);
}

Result<> PageChannel::accept(Caller caller, std::string const& id, std::string_view call)
{
    auto const json = TRY(parse_json(call).or_explain("Failed to read the call: {}"));
    auto command = TRY(read_text(member(json, "command")).or_explain("Failed to read the call: {}"));
    // The check comes before the branch, so subscribing needs a permission as well.
    TRY(m_permissions.check(command, caller));

    auto const& arguments = member(json, "arguments");
    if (command == listen_command) {
        auto event = read_text(member(arguments, "event"));
        subscribe(id, TRY(std::move(event).or_explain("invalid args `event` for command `{}`: {}", command)));
        return {};
    }

    m_dispatch(std::move(command), arguments, [this, id](Result<Json> const& outcome) {
        if (outcome)
            reply(id, "value", *outcome);
        else
            reply(id, "error", outcome.error());
    });
    return {};
}

void PageChannel::subscribe(std::string const& id, std::string const& event)
{
    // The subscription is confirmed before a missed payload follows under the same ID.
    m_subscribers_by_event[event].push_back(id);
    reply(id, "value", nullptr);
    if (auto const missed = m_last_payload_by_event.find(event); missed != m_last_payload_by_event.end())
        reply(id, "payload", missed->second);
}

void PageChannel::reply(std::string_view id, std::string_view key, Json const& content) const
{
    // Doubled braces print as single ones. The key goes in unescaped, so it must be a plain word:
    // ID "7" gives {"id":"7","value":null}.
    m_send(fmt::format(R"({{"id":{},"{}":{}}})", compact_json(id), key, compact_json(content)));
}

}
