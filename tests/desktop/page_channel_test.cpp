/*
 * Posts raw messages to a page channel and compares the exact JSON that it sends back, then checks
 * the two address functions alone. A message is an id, a space and a call in JSON. The channel
 * answers under that id, or passes an allowed call to the application, here a lambda that echoes
 * the arguments.
 */
#include "desktop/page_channel.hpp"

#include "base/json.hpp"
#include "desktop/address.hpp"
#include "package/app_package.hpp"

#include <gmock/gmock.h>

namespace velto {

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

class PageChannelTest : public testing::Test {
protected:
    void post(std::string_view message, bool is_local = true)
    {
        channel.receive({ .window = "main", .is_local = is_local }, message);
    }

    Strings dispatched;
    Strings sent;
    // Both lambdas write to the vectors above, which are declared first so that they outlive the
    // channel. The permissions are those of the real package.
    PageChannel channel {
        create_app_package().permissions,
        [this](std::string const& command, Json const& arguments, Application::Answer const& answer) {
            dispatched.push_back(command);
            answer(arguments);
        },
        [this](std::string const& message) { sent.push_back(message); },
    };
};

TEST_F(PageChannelTest, RefusesBeforeTheApplicationSeesTheCall)
{
    post(R"(1 {"command":"load_dashboard"})", false);
    post(R"(2 {"command":"event.listen","arguments":{"event":"ready"}})", false);
    // The id is a lone quotation mark, which has to come back escaped for the answer to be valid
    // JSON.
    post(R"(" {"command":"updater.check"})");
    post(R"(4 {"command":"save_profile","arguments":"\ud800"})");
    post(R"(5 [])");
    // Without a space there is no id to answer to, so this message gets no reply: six posts, five
    // answers.
    post("nonsense");
    // Reaches nobody, since the only attempt to subscribe was refused.
    channel.emit("ready", "1.0.0");

    EXPECT_THAT(dispatched, IsEmpty());
    EXPECT_THAT(sent,
        ElementsAre(R"({"id":"1","error":"Command load_dashboard not allowed by ACL"})",
            R"({"id":"2","error":"Command event.listen not allowed by ACL"})",
            R"({"id":"\"","error":"Command updater.check not allowed by ACL"})",
            StartsWith(R"({"id":"4","error":"Failed to read the call: )"),
            StartsWith(R"({"id":"5","error":"Failed to read the call: )")));
}

TEST_F(PageChannelTest, DeliversAnEventToEarlyAndLateSubscribers)
{
    post(R"(early {"command":"event.listen","arguments":{"event":"ready"}})");
    post(R"(other {"command":"event.listen","arguments":{"event":"other"}})");
    channel.emit("ready", "1.0.0");
    // The event is already past, so the channel must have kept its payload. It follows the answer
    // to the subscription, never before it.
    post(R"(late {"command":"event.listen","arguments":{"event":"ready"}})");

    EXPECT_THAT(sent,
        ElementsAre(R"({"id":"early","value":null})", R"({"id":"other","value":null})",
            R"({"id":"early","payload":"1.0.0"})", R"({"id":"late","value":null})",
            R"({"id":"late","payload":"1.0.0"})"));
}

TEST(Address, HasAnOriginOnlyWhenAllOfItMatches)
{
    constexpr auto origin = "https://velto.localhost";
    for (auto const* own : { "https://velto.localhost", "https://velto.localhost/a?b", "https://velto.localhost#a" })
        EXPECT_TRUE(has_origin(own, origin)) << own;
    // Three of these begin with the whole origin but go on with ":", "." or "@", which makes
    // another host or port of it. Only the end, "/", "?" or "#" may follow.
    for (auto const* foreign : { "", "about:blank", "http://velto.localhost/", "https://velto.localhost:8443/",
             "https://velto.localhost.evil.example/", "https://velto.localhost@evil.example/",
             "https://evil.example/https://velto.localhost/", "blob:https://velto.localhost/1" })
        EXPECT_FALSE(has_origin(foreign, origin)) << foreign;
}

TEST(Address, GivesItsDecodedPath)
{
    EXPECT_EQ(path_of("velto://localhost"), "");
    EXPECT_EQ(path_of("velto://localhost/a%20b.js?x=/y#z"), "/a b.js");
    // The path is cut at "?" before it is decoded, so a decoded "?" stays in it. A "%" without two
    // hexadecimal digits after it is kept as it is.
    EXPECT_EQ(path_of("velto://localhost/%3F%zz%-1%4"), "/?%zz%-1%4");
}

}

}
