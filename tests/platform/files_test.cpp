/*
 * Checks the file primitives that the profile store builds on, namely bounded reads, lock files
 * and replacement through a second file, and then the profiles lock on top of them. The lock tests
 * run real commands in a CommandQueue and record the order in which they get through. The order
 * list has no lock of its own, so it relies on the queue running one command at a time.
 */
#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "profiles/config_dir.hpp"
#include "profiles/store.hpp"
#include "support/home.hpp"
#include "support/latch.hpp"

#include <future>

namespace velto {

using Files = InHome;

TEST_F(Files, ReadNoMoreThanTheirLimit)
{
    auto const file = write("ten", "0123456789");
    // The limit is inclusive: ten bytes pass at 10. Above it the whole read fails and nothing is
    // cut short, unlike the tail, which returns the last four bytes.
    EXPECT_EQ(platform::read_file(file, 10).value(), "0123456789");
    EXPECT_EQ(sentence_of(platform::read_file(file, 9)), "the file is longer than 9 bytes");
    EXPECT_EQ(sentence_of(platform::read_text_file(file, 0)), "the file is longer than 0 bytes");
    EXPECT_EQ(platform::read_file_tail(file, 4).value(), "6789");
}

TEST_F(Files, AreLockedUntilTheHolderLetsGo)
{
    auto const lock = path("lock");
    auto const attempt = [&] { return platform::FileLock::try_acquire(lock); };
    // Lives outside the block so that the lock is released before the result is collected.
    // Declared after held inside it, its destructor would wait for the task while the lock was
    // still taken.
    std::future<bool> waiter;
    {
        auto const held = platform::FileLock::try_acquire(lock).value();
        ASSERT_TRUE(held);
        // A second attempt fails even within the same process, so the lock also keeps threads
        // apart.
        EXPECT_FALSE(platform::FileLock::try_acquire(lock).value());
        EXPECT_FALSE(platform::retry_while_held(attempt, std::chrono::milliseconds(50)).value());
        // The minute is only an upper bound; the wait should end as soon as held goes out of
        // scope. The lock won here is a temporary and is gone when the task returns, which lets
        // the last attempt below succeed.
        waiter = std::async(std::launch::async,
            [&] { return platform::retry_while_held(attempt, std::chrono::minutes(1)).value().has_value(); });
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    }
    EXPECT_TRUE(waiter.get());
    EXPECT_TRUE(platform::FileLock::try_acquire(lock).value());
}

TEST_F(Files, AreCreatedOnlyWhereThereIsNone)
{
    auto const file = path("file");
    EXPECT_TRUE(platform::Replacement::try_begin(file).value()->create("first").value());
    // An existing file makes create return false instead of failing, and the first content stays.
    EXPECT_FALSE(platform::Replacement::try_begin(file).value()->create("second").value());
    EXPECT_EQ(read("file"), "first");
    // Only the file itself may remain, so the losing attempt has to clean up whatever it wrote.
    EXPECT_EQ(platform::list_directory(home).value(), Strings { "file" });
}

TEST_F(Files, AreReplacedOnlyWhereTheConditionHoldsOnceTheNewContentIsWritten)
{
    auto const file = write("file", "old");
    auto const replace_if = [&](std::function<Result<bool>()> const& condition) {
        return platform::Replacement::try_begin(file).value()->replace_if("new", condition);
    };
    size_t names_meanwhile = 0;
    // While the condition runs, the folder holds both the old file and the new content under
    // another name. The condition is thus asked as late as possible, just before the swap.
    EXPECT_FALSE(replace_if([&]() -> Result<bool> {
        names_meanwhile = platform::list_directory(home).value().size();
        return false;
    }).value());
    EXPECT_EQ(names_meanwhile, 2U) << "the new content is not written yet";
    // An error from the condition is passed on as it is and, like a false, leaves the old file in
    // place with nothing beside it.
    EXPECT_EQ(sentence_of(replace_if([]() -> Result<bool> { return failure("cannot tell"); })), "cannot tell");
    EXPECT_EQ(read("file"), "old");
    EXPECT_EQ(platform::list_directory(home).value(), Strings { "file" });

    EXPECT_TRUE(replace_if([]() -> Result<bool> { return true; }).value());
    EXPECT_EQ(read("file"), "new");
    EXPECT_EQ(platform::list_directory(home).value(), Strings { "file" });
}

class ProfilesLockTest : public InHome {
protected:
    // Has to stay above held: members are initialized in order of declaration, so the config
    // folder is asked for before a lock file is opened in it.
    std::string const folder = app_config_dir(context).value();
    /// Another process, as far as the lock can tell.
    std::optional<platform::FileLock> held = platform::FileLock::try_acquire(path(config("profiles.lock"))).value();
};

TEST_F(ProfilesLockTest, LetsTheCommandsRunThatDoNotChangeTheProfilesWhileItWaits)
{
    std::vector<std::string> order;
    {
        CommandQueue commands;
        Context const in_queue { home, commands };
        Latch finished(3);
        commands.submit([&] {
            auto const lock = lock_profiles(in_queue);
            order.emplace_back(lock ? "locked" : lock.error());
            // The first lock is still held here, so the same command must be able to take it again
            // without waiting for itself; the write that follows runs under it as well.
            auto const again = lock_profiles(in_queue);
            order.emplace_back(again ? "again" : again.error());
            auto const written = write_profiles(in_queue, { profile_with() });
            order.emplace_back(written ? "written" : written.error());
            finished.count_down();
        });
        commands.submit([&] {
            // As a command that only needs the changes before it done before it reads.
            std::ignore = PlaceAmongChanges::take(in_queue);
            // Sees one profile because its place in the order of changes lies behind the first
            // command, which writes that profile.
            auto const profiles = read_profiles(in_queue);
            order.emplace_back(profiles ? fmt::format("read {}", profiles->size()) : profiles.error());
            finished.count_down();
        });
        // Releases the lock that the first command waits for. It can run only if that wait does
        // not block the queue, which is why bystander comes first although it was submitted last.
        commands.submit([&] {
            order.emplace_back("bystander");
            held.reset();
            finished.count_down();
        });
        finished.wait();
    }
    EXPECT_THAT(order, testing::ElementsAre("bystander", "locked", "again", "written", "read 1"));
}

TEST_F(ProfilesLockTest, IsTakenInTheOrderOfThePlacesThatTheCommandsTookAtTheirStart)
{
    // Nothing outside holds the lock in this test; only the places decide the order.
    held.reset();
    std::vector<std::string> order;
    {
        CommandQueue commands;
        Context const in_queue { home, commands };
        Latch second_started(1);
        Latch finished(2);
        commands.submit([&] {
            // Taken before stepping aside and handed to lock_profiles afterwards. Were the place
            // taken only when locking, the second command, which runs in the meantime, would get
            // ahead.
            auto place = PlaceAmongChanges::take(in_queue);
            // As a command that waits for something else before it locks.
            commands.step_aside([&] { second_started.wait(); });
            auto const lock = lock_profiles(in_queue, std::move(place));
            order.emplace_back(lock ? "first" : lock.error());
            finished.count_down();
        });
        commands.submit([&] {
            // Lets the first command go on. This one then asks for the lock without a place taken
            // earlier, so it stands behind the first.
            second_started.count_down();
            auto const lock = lock_profiles(in_queue);
            order.emplace_back(lock ? "second" : lock.error());
            finished.count_down();
        });
        finished.wait();
    }
    EXPECT_THAT(order, testing::ElementsAre("first", "second"));
}

TEST_F(ProfilesLockTest, IsWaitedForOnlySoLong)
{
    CommandQueue commands;
    // The fixture keeps the lock throughout, so the wait can only end by this limit of 50 ms and
    // with the message that names the lock file.
    Context const in_queue { home, commands, { .lock = std::chrono::milliseconds(50) } };
    std::promise<std::string> outcome;
    commands.submit([&] {
        auto const lock = lock_profiles(in_queue);
        outcome.set_value(lock ? "locked" : lock.error());
    });
    EXPECT_EQ(outcome.get_future().get(),
        fmt::format("'{}' is held by another program; try again in a moment.", path(config("profiles.lock"))));
}

}
