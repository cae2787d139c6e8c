/*
 * Checks how rows of the kernel's TCP tables become owners of listeners and connections, using
 * fixed text and values so that no socket or root is needed. Rows are first parsed into address,
 * port and user. A connection is then looked up by the server's end of it: an accepted one is
 * judged by its own user, one still waiting by the listeners that could take it, and a closed one
 * not at all. User 1000 plays this user throughout.
 */
#include "platform/tcp_listeners.hpp"

#include <gmock/gmock.h>

namespace velto::platform {

using testing::ElementsAre;
using testing::FieldsAre;

namespace {

IpAddress const ipv6_loopback { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };

}

// The tables are those of a little-endian machine, as every one that Velto is built for is.
TEST(TcpListeners, KeepsTheListeningSocketsWithTheirAddressPortAndUser)
{
    // Each row is cut short after its inode.
    auto const ipv4 = parse_proc_net_tcp(
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:DAF3 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 41234\n"
        "   1: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1235\n"
        "   2: 0100007F:DAF3 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 0\n"
        "   3: 0200007F:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000 65534        0 41235\n"
        "   4: 0100007F:DAF3 00000000:0000 0A cut short\n");
    EXPECT_THAT(ipv4,
        ElementsAre(FieldsAre(ipv4_address({ 127, 0, 0, 1 }), 56051, 1000),
            FieldsAre(ipv4_address({ 0, 0, 0, 0 }), 22, 0), FieldsAre(ipv4_address({ 127, 0, 0, 2 }), 80, 65534)));

    auto const ipv6 = parse_proc_net_tcp(
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode\n"
        "   0: 00000000000000000000000000000000:DAF3 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000 65534        0 5 1 0 100 0 0 10 0\n"
        "   1: 0000000000000000FFFF00000100007F:1F90 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000     0        0 6 1 0 100 0 0 10 0\n"
        "   2: 00000000000000000000000001000000:0277 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000     0        0 7 1 0 100 0 0 10 0\n"
        "   3: 0000000000000000FFFF0000:1F90 00000000000000000000000000000000:0000 0A 00000000:00000000 "
        "00:00000000 00000000     0        0 8 1 0 100 0 0 10 0\n");
    EXPECT_THAT(ipv6,
        ElementsAre(FieldsAre(IpAddress {}, 56051, 65534), FieldsAre(ipv4_address({ 127, 0, 0, 1 }), 8080, 0),
            FieldsAre(ipv6_loopback, 631, 0)));
}

TEST(TcpConnections, AreFoundByTheEndThatASocketHoldsAndJudgedByTheUserOfThatSocket)
{
    auto const loopback = ipv4_address({ 127, 0, 0, 1 });
    TcpEnd const server { loopback, 56051 };
    // 40000 is 9C40 in the rows below, as 56051 is DAF3.
    TcpEnd const client { loopback, 40000 };
    auto const header
        = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    // Listeners of the server's port, of this user's, 1000, and of another's.
    auto const ours
        = "   0: 0100007F:DAF3 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 41234\n";
    auto const theirs
        = "   0: 00000000:DAF3 00000000:0000 0A 00000000:00000000 00:00000000 00000000 65534        0 4\n";
    // The client's own row of the same connection, with the ends the other way round. It must not
    // be taken for the server's, or this user would seem to hold both ends.
    auto const own_end
        = "   1: 0100007F:9C40 0100007F:DAF3 01 00000000:00000000 00:00000000 00000000  1000        0 5\n";
    // The last number is the inode. Here it is not 0, so a program has accepted the connection and
    // the row's user counts; the rows with 0 below have no such holder.
    auto const taken = "   2: 0100007F:DAF3 0100007F:9C40 01 00000000:00000000 00:00000000 00000000 65534        0 6\n";
    auto const taken_by_us
        = "   2: 0100007F:DAF3 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000   0 7\n";
    // Not accepted yet, as older kernels such as 6.1 print it, with user 0, and as newer ones do, with the listener's.
    auto const waiting_old
        = "   3: 0100007F:DAF3 0100007F:9C40 01 00000000:00000000 00:00000000 00000000     0   0 0\n";
    auto const waiting_new
        = "   3: 0100007F:DAF3 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000   0 0\n";
    auto const waiting_for_theirs
        = "   3: 0100007F:DAF3 0100007F:9C40 01 00000000:00000000 00:00000000 00000000 65534   0 0\n";
    auto const handshake = "   3: 0100007F:DAF3 0100007F:9C40 03 00000000:00000000 01:00000064 00000000     0   0 0\n";
    auto const closed = "   4: 0100007F:DAF3 0100007F:9C40 04 00000000:00000000 01:00000014 00000000  1000   0 0\n";
    auto const ended = "   4: 0100007F:DAF3 0100007F:9C40 06 00000000:00000000 03:00001770 00000000     0   0 0\n";
    using enum ListenerOwner;
    // No value means that no live row for the server's end was found, whereas Nobody means that a
    // connection waits but no listener is left to take it. One foreign listener among several is
    // enough for Another, as in the row with both theirs and ours. An ended row does not stop the
    // search: the row taken_by_us after it still gives ThisUser.
    for (auto const& [rows, owner] : std::initializer_list<std::pair<std::string, std::optional<ListenerOwner>>> {
             { std::string(ours) + own_end, std::nullopt },
             { std::string(ours) + own_end + taken, Another },
             { std::string(ours) + own_end + taken_by_us, ThisUser },
             { std::string(ours) + waiting_old, ThisUser },
             { std::string(ours) + waiting_new, ThisUser },
             { std::string(ours) + handshake, ThisUser },
             { std::string(theirs) + waiting_for_theirs, Another },
             { std::string(theirs) + waiting_old, Another },
             { std::string(theirs) + ours + waiting_old, Another },
             // Its listener has gone, and took it along.
             { std::string(waiting_old), Nobody },
             { std::string(ours) + closed, std::nullopt },
             { std::string(ended) + ours + taken_by_us, ThisUser },
             { std::string(ended), std::nullopt },
         })
        EXPECT_EQ(connection_owner(header + rows, server, client, 1000), owner) << rows;

    // A socket of IPv6 that took a connection of IPv4 holds it as the addresses that map them, and one that it has not
    // accepted yet is judged by its listener, which may be in either table.
    auto const ipv6
        = std::string("   0: 0000000000000000FFFF00000100007F:DAF3 0000000000000000FFFF00000100007F:9C40 01 ")
        + "00000000:00000000 00:00000000 00000000  1000        0 7 1 0 100 0 0 10 0\n";
    EXPECT_EQ(connection_owner(ipv6, server, client, 1000), ThisUser);
    // With the ends swapped nothing matches, since the table holds the server's side only.
    EXPECT_EQ(connection_owner(ipv6, client, server, 1000), std::nullopt);
    auto const ipv6_waiting
        = std::string("   0: 00000000000000000000000000000000:DAF3 00000000000000000000000000000000:0000 0A ")
        + "00000000:00000000 00:00000000 00000000  1000        0 8 1 0 100 0 0 10 0\n"
        + "   1: 0000000000000000FFFF00000100007F:DAF3 0000000000000000FFFF00000100007F:9C40 01 "
        + "00000000:00000000 00:00000000 00000000     0        0 0 1 0 100 0 0 10 0\n";
    // The waiting row is IPv6, but the foreign listener in the IPv4 rows could take the connection
    // as well, so the own IPv6 listener does not suffice. Without the foreign one, the next check
    // gives ThisUser.
    EXPECT_EQ(connection_owner(header + std::string(theirs) + ipv6_waiting, server, client, 1000), Another);
    EXPECT_EQ(connection_owner(header + ipv6_waiting, server, client, 1000), ThisUser);
}

// The state is looked at first: 4, 6, 7 and 10 give Gone whatever the inode. For the others the
// inode decides and not the user: { 1, 0, 7 } is judged by its user although that is 0, and { 1,
// 1000, 0 } by its listener although a user is given.
TEST(TcpConnections, AreJudgedByTheirUserOnlyOnceAcceptedAndNotAtAllOnceClosed)
{
    using enum TcpEndJudgement;
    // State, user and inode, as the kernel's diagnostics give them.
    for (auto const& [socket, judgement] : std::initializer_list<std::pair<TcpSocket, TcpEndJudgement>> {
             { { 1, 1000, 7 }, ByItsUser },
             { { 1, 0, 7 }, ByItsUser },
             // Not accepted yet, with user 0 as older kernels give it, or with the listener's, as newer ones do.
             { { 1, 0, 0 }, ByItsListener },
             { { 1, 1000, 0 }, ByItsListener },
             { { 3, 0, 0 }, ByItsListener },
             { { 12, 0, 0 }, ByItsListener },
             // Closed on that side, or ended, even while a program still holds its file.
             { { 4, 1000, 0 }, Gone },
             { { 4, 1000, 7 }, Gone },
             { { 6, 0, 0 }, Gone },
             { { 7, 1000, 7 }, Gone },
             { { 10, 1000, 7 }, Gone },
         })
        EXPECT_EQ(judgement_of(socket), judgement) << int(socket.state) << " " << socket.user << " " << socket.inode;
}

TEST(TcpListeners, TakeConnectionsToTheLoopbackAddressOnlyOnItOrOnAWildcard)
{
    for (auto const& [address, takes] : std::initializer_list<std::pair<IpAddress, bool>> {
             { ipv4_address({ 127, 0, 0, 1 }), true },
             { ipv4_address({ 0, 0, 0, 0 }), true },
             { IpAddress {}, true },
             { ipv4_address({ 127, 0, 0, 2 }), false },
             { ipv4_address({ 192, 168, 1, 1 }), false },
             { ipv6_loopback, false },
         })
        EXPECT_EQ(takes_loopback_connections(address), takes) << int(address[12]) << '.' << int(address[15]);
}

TEST(TcpListeners, BelongToThisUserOnlyWhenEverySocketThatTakesTheConnectionIsItsOwn)
{
    auto const loopback = ipv4_address({ 127, 0, 0, 1 });
    auto const wildcard = ipv4_address({ 0, 0, 0, 0 });
    using enum ListenerOwner;
    // The first Nobody has no listeners at all. In the second, two have the wrong port, and two
    // have port 56051 but addresses that do not take the connection. A foreign wildcard beside an
    // own exact address gives Another, and user 0 is as foreign as any other.
    for (auto const& [listeners, owner] : std::initializer_list<std::pair<std::vector<TcpListener>, ListenerOwner>> {
             { {}, Nobody },
             { { { loopback, 80, 1000 }, { wildcard, 8080, 0 }, { ipv6_loopback, 56051, 0 },
                   { ipv4_address({ 127, 0, 0, 2 }), 56051, 0 } },
                 Nobody },
             { { { loopback, 56051, 1000 } }, ThisUser },
             { { { IpAddress {}, 56051, 1000 }, { loopback, 56051, 1000 } }, ThisUser },
             { { { loopback, 56051, 1000 }, { wildcard, 56051, 65534 } }, Another },
             { { { IpAddress {}, 56051, 0 } }, Another },
         })
        EXPECT_EQ(loopback_listener_owner(listeners, 56051, 1000), owner) << listeners.size();
}

}
