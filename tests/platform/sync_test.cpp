/*
 * Checks a waitable event in both of its modes, first on a single thread and then with waiters on
 * others. The first constructor argument picks manual reset, the second the initial state. Finite
 * waits cover the timeout result, and kWaitInfinite covers real blocking.
 */
#include "platform/os/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/os/clock.h"

namespace sync_test {

using platform::os::Event;
using platform::os::kWaitInfinite;

TEST(Event, ManualResetStaysSet) {
    Event event(true, false);
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(5));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(5));
    EXPECT_TRUE(event.IsSet());
}

TEST(Event, AutoResetIsClearedByTheWaitThatSeesIt) {
    Event event(false, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(5));
    event.Set();
    event.Set();  // setting twice still releases one wait
    EXPECT_TRUE(event.Wait(5));
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, WakesAWaiterOnAnotherThread) {
    Event event(false, false);
    std::thread setter([&] {
        // The pause makes it likely that the main thread already blocks in Wait, but the test
        // holds in either order: a Set that comes first stays pending.
        platform::os::SleepMilliseconds(5);
        event.Set();
    });
    EXPECT_TRUE(event.Wait(kWaitInfinite));
    setter.join();
}

TEST(Event, AutoResetReleasesOneWaiterPerSet) {
    Event event(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            event.Wait(kWaitInfinite);
            ++released;
        });
    event.Set();
    while (released.load() == 0) std::this_thread::yield();
    platform::os::SleepMilliseconds(20);  // give a wrongly released second waiter time to show
    EXPECT_EQ(released.load(), 1);
    // This Set must follow the first release. Two in a row could merge into one, and the second
    // waiter would then block join for good.
    event.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(Event, ManualResetReleasesEveryWaiter) {
    Event event(true, false);
    std::vector<std::thread> waiters;
    std::atomic<int> released{0};
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            // Counts only waits that report the event, so a failed wait would show up as a total
            // below 3.
            if (event.Wait(kWaitInfinite)) ++released;
        });
    event.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(released.load(), 3);
}

}  // namespace sync_test
