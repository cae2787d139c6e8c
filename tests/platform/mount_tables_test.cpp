/*
 * Feeds captured text of net use and of the kernel's mountinfo to their parsers and checks which
 * rows survive and how their fields are split and decoded. No command is run and no mount is
 * needed.
 */
#include "platform/mountinfo.hpp"
#include "platform/net_use.hpp"

#include <gmock/gmock.h>

namespace velto::platform {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

TEST(NetUse, KeepsOnlyRowsWithALocalAndARemoteName)
{
    auto const table = parse_net_use({
        .standard_output = "New connections will be remembered.\r\n\r\n"
                           "Status       Local     Remote                    Network\r\n"
                           "-----------------------------------------------------------\r\n"
                           "OK           Z:        \\\\server\\share  Microsoft  Windows Network \r\n"
                           "Unavailable  *         \\\\server\\a-very-long-name\r\n"
                           "                                       Microsoft Windows Network\r\n"
                           "             Y:        \\\\server\\volume  WinFsp.Np\r\n"
                           "OK                     \\\\server\\IPC$    Microsoft Windows Network\r\n"
                           "OK           W:        /server/share\r\n"
                           "The command completed successfully.\r\n",
        .code = 0,
    });
    // The row for Y: has a blank status, IPC$ has no local name and W: has no remote name that
    // starts with two backslashes, so all three are dropped. The long name has its network on the
    // next line, which is not joined to it, and "smb" stands in.
    EXPECT_THAT(table.value(),
        ElementsAre(FieldsAre(R"(\\server\share)", "Z:", "Microsoft Windows Network",
                        R"(OK           Z:        \\server\share  Microsoft  Windows Network )"),
            FieldsAre(R"(\\server\a-very-long-name)", "*", "smb", testing::_)));
}

TEST(NetUse, TellsAnEmptyListFromAFailure)
{
    // Both calls have code 2, so the text has to tell them apart.
    EXPECT_THAT(parse_net_use({ "There are no entries in the list.", "", 2 }).value(), IsEmpty());
    EXPECT_EQ(parse_net_use({ "noise", " System error 5\r\n", 2 }).error(), "mount command failed: System error 5");
}

TEST(Mountinfo, ListsFuseAndNetworkMountsWithEscapesDecoded)
{
    auto const table
        = parse_mountinfo("22 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
                          "30 22 0:5 / /sys/fs/fuse/connections rw - fusectl fusectl rw\n"
                          "41 22 0:9 / /mnt/a\\040b\\134\\012 rw shared:7 master:2 - fuse.rclone r:x\\011y rw\n"
                          "42 22 0:8 / /srv rw - nfs4 host:/export rw\n"
                          "cut short -\n");
    // The number of fields before the lone hyphen varies: row 41 has two optional ones and row 42
    // none. \040 becomes a space, \134 a backslash, \012 a line feed and \011 a tab. fusectl is no
    // FUSE mount despite its prefix.
    EXPECT_THAT(table,
        ElementsAre(FieldsAre("r:x\ty", "/mnt/a b\\\n", "fuse.rclone", testing::StartsWith("41 22")),
            FieldsAre("host:/export", "/srv", "nfs4", testing::_)));
}

}
