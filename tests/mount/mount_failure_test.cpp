/*
 * Checks which rclone complaints are turned into an explanation for the user and which are left
 * alone. Each log goes through last_complaint first, so the recognizer sees the shortened line it
 * would get from a real log, and a change to the shortening can fail these tests too.
 */
#include "mount/mount_failure.hpp"
#include "mount/mount_log.hpp"
#include "support/home.hpp"

namespace velto {

using testing::Optional;
using testing::StartsWith;

namespace {

// The logs and the expected sentence spell this number out, so they have to change with it.
constexpr uint16_t port = 57080;

std::optional<std::string> known_in_log(std::string_view log)
{
    return known_mount_failure(last_complaint(log), port);
}

}

// The logs are as rclone 1.60 writes them, on Linux, and with Windows' words for the same failure.
TEST(MountFailure, SaysThatAnotherProgramHoldsTheProfilesPort)
{
    // The wording after bind: comes from the operating system, so both forms have to lead to the
    // same explanation.
    for (auto const* const log : {
             "2027/01/03 13:55:48 Failed to start remote control: start server failed: listen tcp 127.0.0.1:57080: "
             "bind: address already in use\n",
             "2027/01/03 13:55:48 Failed to start remote control: start server failed: listen tcp 127.0.0.1:57080: "
             "bind: Only one usage of each socket address (protocol/network address/port) is normally permitted.\n",
         })
        EXPECT_THAT(known_in_log(log),
            Optional(StartsWith("Another program holds port 57080 on 127.0.0.1, which this profile's mount needs")))
            << log;
}

TEST(MountFailure, SaysWhatADeviceThatCannotBeOpenedMeans)
{
    // The telling line is the second; the last one only says that mounting failed. Recognizing it
    // depends on last_complaint keeping more than the final line.
    auto const log = "2027/01/03 13:55:54 NOTICE: Serving remote control on http://127.0.0.1:57080/\n"
                     "2027/01/03 13:55:54 mount helper error: fusermount: failed to open /dev/fuse: Permission denied\n"
                     "2027/01/03 13:55:54 Fatal error: failed to mount FUSE fs: fusermount: exit status 1\n";
    EXPECT_THAT(known_in_log(log), Optional(StartsWith("This user may not open /dev/fuse, which every mount needs.")));
}

TEST(MountFailure, LeavesWhatItDoesNotKnowAsItIs)
{
    // 570800 begins with the digits of 57080, so the port has to be matched as a whole number and
    // not as a prefix. An empty log gives nothing to recognize.
    for (auto const* const log : {
             // Another port than the profile's is not the remote control's.
             "2027/01/03 13:55:48 Failed to start remote control: start server failed: listen tcp 127.0.0.1:57081: "
             "bind: address already in use\n",
             "2027/01/03 13:55:48 Failed to start remote control: start server failed: listen tcp 127.0.0.1:570800: "
             "bind: address already in use\n",
             "2027/01/03 13:55:54 mount helper error: fusermount3: fuse device not found, try 'modprobe fuse' first\n",
             "2027/01/03 13:55:54 Fatal error: unknown flag: --no-such-flag\n",
             "",
         })
        EXPECT_EQ(known_in_log(log), std::nullopt) << log;
}

}
