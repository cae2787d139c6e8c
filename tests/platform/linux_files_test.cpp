/*
 * Tries reading, replacing, locking and listing on places that a plain open mishandles on Linux: a
 * FIFO, a folder, a device, symbolic links, and a folder that another opener has locked. The
 * places lie under the home of the InHome fixture. Failures are compared by their sentence, so
 * rewording an error breaks these tests too.
 */
#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "support/home.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

using LinuxFiles = InHome;

TEST_F(LinuxFiles, AreNeitherWaitedForNorReplacedWhenTheyAreNoRegularFiles)
{
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test rather
    // than fail it.
    auto const fifo = path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto const folder = path("folder");
    ASSERT_TRUE(platform::create_directory(folder, platform::Access::Default));

    for (auto const& place : { fifo, folder, std::string("/dev/zero") }) {
        auto const link = path("link");
        // The first round has no link to remove, so the result is ignored; later, symlink would
        // fail while the old link stood.
        std::ignore = platform::remove_file(link);
        ASSERT_EQ(symlink(place.c_str(), link.c_str()), 0);
        EXPECT_EQ(sentence_of(platform::read_file(place)), "it is not a regular file") << place;
        EXPECT_EQ(sentence_of(platform::replace_file(link, "x")), "it is not a regular file") << place;
        EXPECT_EQ(sentence_of(platform::FileLock::try_acquire(link)), "it is not a regular file") << place;
        EXPECT_FALSE(platform::exists_as(platform::FileKind::Regular, place)) << place;
    }
    EXPECT_TRUE(platform::list_directory(folder).value().empty());
}

TEST_F(LinuxFiles, LockNoLinkEvenToARegularFile)
{
    auto const file = write("file", "");
    auto const link = path("link");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    EXPECT_EQ(sentence_of(platform::FileLock::try_acquire(link)), "it is not a regular file");
    // An open that creates files and follows links would make the target here, which the last
    // check looks for.
    ASSERT_EQ(symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);
    EXPECT_EQ(sentence_of(platform::FileLock::try_acquire(path("dangling"))), "it is not a regular file");
    EXPECT_TRUE(platform::is_missing(path("nowhere")));
}

TEST_F(LinuxFiles, AreReplacedOnlyWhileNoOtherProcessReplacesOneInTheFolder)
{
    auto const file = write("file", "old");
    {
        // Another process, as far as the lock can tell.
        platform::Handle const folder(open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // flock belongs to the open file description, so a second open of the folder conflicts
        // even within one process. The lock goes when the handle closes at the end of this block.
        ASSERT_EQ(flock(folder.get(), LOCK_EX), 0);
        EXPECT_FALSE(platform::Replacement::try_begin(file).value());
        EXPECT_EQ(sentence_of(platform::replace_file(file, "new", std::chrono::milliseconds(50))),
            "another program is replacing a file in the same folder");
        EXPECT_EQ(read("file"), "old");
    }
    ASSERT_TRUE(platform::replace_file(file, "new", std::chrono::milliseconds(50)));
    EXPECT_EQ(read("file"), "new");
}

TEST_F(LinuxFiles, AreReplacedWhereALinkLeads)
{
    auto const file = write("file", "old");
    auto const link = path("link");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    ASSERT_TRUE(platform::replace_file(link, "new"));
    EXPECT_EQ(read("file"), "new");

    struct stat status {};
    // stat would follow the link and report its target; lstat shows whether the link itself
    // survived.
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(LinuxFiles, ReplaceALinkItselfWhenAskedTo)
{
    auto const file = write("file", "theirs");
    ASSERT_TRUE(platform::create_directory(path("folder"), platform::Access::Default));
    // The link is replaced whether it leads to a file, a folder or nowhere, and the checks after
    // the loop show the targets untouched.
    for (auto const& place : { file, path("folder"), path("nowhere") }) {
        auto const link = path("link");
        std::ignore = platform::remove_file(link);
        ASSERT_EQ(symlink(place.c_str(), link.c_str()), 0);
        ASSERT_TRUE(platform::Replacement::try_begin(link, platform::Links::Replace).value()->replace("ours")) << place;

        struct stat status {};
        ASSERT_EQ(lstat(link.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << place;
        EXPECT_EQ(read("link"), "ours");
    }
    EXPECT_EQ(read("file"), "theirs");
    EXPECT_TRUE(platform::is_missing(path("nowhere")));
    EXPECT_TRUE(platform::list_directory(path("folder")).value().empty());
    EXPECT_EQ(sentence_of(platform::Replacement::try_begin(path("folder"), platform::Links::Replace)),
        "it is not a regular file");
}

}
