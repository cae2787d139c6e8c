#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "support/home.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace velto {

using LinuxFiles = InHome;

TEST_F(LinuxFiles, AreNeitherWaitedForNorReplacedWhenTheyAreNoRegularFiles)
{
    auto const fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto const folder = path("folder");
    ASSERT_TRUE(platform::create_directory(folder, platform::Access::Default));

    for (auto const& place : { fifo, folder, std::string("/dev/zero") }) {
        auto const link = path("link");
        std::ignore = platform::remove_file(link);
        ASSERT_EQ(symlink(place.c_str(), link.c_str()), 0);
        EXPECT_EQ(sentence_of(platform::read_file(place)), "it is not a regular file") << place;
        EXPECT_EQ(sentence_of(platform::replace_file(link, "x")), "it is not a regular file") << place;
        EXPECT_FALSE(platform::exists_as(platform::FileKind::Regular, place)) << place;
    }
    EXPECT_TRUE(platform::list_directory(folder).value().empty());
}

TEST_F(LinuxFiles, AreReplacedWhereALinkLeads)
{
    auto const file = write("file", "old");
    auto const link = path("link");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_TRUE(platform::replace_file(link, "new"));
    EXPECT_EQ(read("file"), "new");

    struct stat status {};
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

}
