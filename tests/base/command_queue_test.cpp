/*
 * Checks the queue's order, its claims and its way of quitting. The first two tests keep the queue
 * in an inner block: its destructor has to run what was submitted, and only then are the lists
 * read.
 */
#include "base/command_queue.hpp"
#include "support/latch.hpp"

#include <gmock/gmock.h>

#include <thread>

namespace velto {

using testing::ElementsAre;

// The lists in these tests have no lock of their own: having the turn is what guards them.

TEST(CommandQueue, RunsCommandsOneAtATimeInOrderOfArrival)
{
    std::vector<int> order;
    {
        CommandQueue queue;
        for (int number = 0; number < 300; ++number) {
            queue.submit([&order, number] {
                // Gives another thread the chance to overtake, which would show up as a wrong
                // order.
                std::this_thread::yield();
                order.push_back(number);
            });
        }
    }
    EXPECT_EQ(order.size(), 300);
    EXPECT_TRUE(std::ranges::is_sorted(order));
}

TEST(CommandQueue, LetsOthersRunWhileOneWaitsButKeepsItsClaim)
{
    std::vector<std::string> order;
    Latch bystander_ran(1);
    {
        CommandQueue queue;
        queue.submit([&] {
            auto const claim = queue.claim("disk");
            // Only the bystander, submitted last, ends this wait, so a queue that let nobody pass
            // would hang here. The rivals arrive earlier but need the claim, and so come after the
            // holder.
            queue.step_aside_if_slow([&] { bystander_ran.wait(); });
            order.emplace_back("holder");
        });
        for (auto const* rival : { "first rival", "second rival" }) {
            queue.submit([&, rival] {
                auto const claim = queue.claim("disk");
                order.emplace_back(rival);
            });
        }
        queue.submit([&] {
            bystander_ran.count_down();
            order.emplace_back("bystander");
        });
    }
    EXPECT_THAT(order, ElementsAre("bystander", "holder", "first rival", "second rival"));
}

TEST(CommandQueue, QuittingDoesNotWaitForACommandThatIsStuck)
{
    // Declared before the queue, so that it outlives the command waiting on it.
    Latch stuck(1);
    CommandQueue queue;
    queue.submit([&] { queue.step_aside([&] { stuck.wait(); }); });

    // The command cannot end before the count_down below, so this returns only because the time
    // runs out.
    queue.quit(std::chrono::milliseconds(10));
    EXPECT_TRUE(queue.quitting().stop_requested());
    stuck.count_down();
}

}
