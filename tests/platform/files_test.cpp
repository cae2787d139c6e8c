#include "platform/files.hpp"
#include "platform/read_file.hpp"
#include "profiles/config_dir.hpp"
#include "support/home.hpp"

#include <future>
#include <latch>

namespace velto {

using Files = InHome;

TEST_F(Files, ReadNoMoreThanTheirLimit)
{
    auto const file = write("ten", "0123456789");
    EXPECT_EQ(platform::read_file(file, 10).value(), "0123456789");
    EXPECT_EQ(sentence_of(platform::read_file(file, 9)), "the file is longer than 9 bytes");
    EXPECT_EQ(sentence_of(platform::read_text_file(file, 0)), "the file is longer than 0 bytes");
    EXPECT_EQ(platform::read_file_tail(file, 4).value(), "6789");
}

TEST_F(Files, AreLockedUntilTheHolderLetsGo)
{
    auto const lock = path("lock");
    std::future<bool> waiter;
    {
        auto const held = platform::FileLock::acquire(lock).value();
        EXPECT_FALSE(platform::FileLock::try_acquire(lock).value());
        waiter = std::async(std::launch::async, [&] { return platform::FileLock::acquire(lock).has_value(); });
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    }
    EXPECT_TRUE(waiter.get());
    EXPECT_TRUE(platform::FileLock::try_acquire(lock).value());
}

TEST_F(Files, LockOfTheProfilesLetsTheOtherCommandsRunWhileItWaits)
{
    // Another process, as far as the lock can tell.
    ASSERT_TRUE(app_config_dir(context));
    std::optional held = platform::FileLock::acquire(path(config("profiles.lock"))).value();
    std::vector<std::string> order;
    {
        CommandQueue commands;
        Context const in_queue { home, commands };
        std::latch finished(1);
        commands.submit([&] {
            auto const lock = lock_profiles(in_queue);
            order.emplace_back(lock ? "locked" : lock.error());
            auto const again = lock_profiles(in_queue);
            order.emplace_back(again ? "again" : again.error());
            finished.count_down();
        });
        commands.submit([&] {
            order.emplace_back("bystander");
            held.reset();
        });
        finished.wait();
    }
    EXPECT_THAT(order, testing::ElementsAre("bystander", "locked", "again"));
}

}
