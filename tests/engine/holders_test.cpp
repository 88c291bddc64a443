// Holders that keep objects alive in a core, and the banded mapping.
#include "engine/holders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core.h"
#include "tests/engine/fakes.h"

namespace quenlow {
namespace holders_test {

class HoldersTest : public ::testing::Test {
protected:
    void SetUp() override { core = make_pre_shared<core::core_t>(); }
    // Runs one frame's pass of the core's advancers. Holders count time only through this call, so
    // each call stands for one frame and nothing is released between calls.
    void advance(double step, bool running = true) {
        inputter::state_t state;
        state.step = step;
        state.running = running;
        core->advancers.for_each(state);
    }
    std::shared_ptr<core::core_t> core;
};

TEST_F(HoldersTest, UnsellReleasesWhenTheRunningStepsReachItsTime) {
    auto object = std::make_shared<int>(1);
    std::weak_ptr<int> watch = object;
    // The move leaves `object` empty, so after this statement only the holder can keep the int
    // alive, and `watch` expiring proves the release.
    std::weak_ptr<general::unsell_t> holder = general::make_unsell(*core, 1.0, {std::move(object)});
    const std::size_t owned = core->nodes.size();
    // The running steps are 0.5 + 0.5, exactly 1.0 in binary, so release is expected on reaching
    // the time, not on passing it. If the idle 5.0 counted, the object would already be gone at
    // the first check.
    advance(0.5);
    advance(5.0, false);  // not running: does not count
    EXPECT_FALSE(watch.expired());
    advance(0.5);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(holder.expired());
    // The holder took one entry in the core's nodes, and its own removal must give back exactly
    // that one.
    EXPECT_EQ(core->nodes.size(), owned - 1);
}

TEST_F(HoldersTest, WatcherReleasesOnceTheWatchedObjectIsGone) {
    auto watched = std::make_shared<int>(0);
    auto object = std::make_shared<int>(1);
    std::weak_ptr<int> watch = object;
    general::make_watcher(*core, watched, {std::move(object)});
    advance(0.1);
    EXPECT_FALSE(watch.expired());
    watched.reset();
    // The watched object is already gone here, yet a frame that is not running must not release
    // anything.
    advance(0.1, false);
    EXPECT_FALSE(watch.expired());
    advance(0.1);
    EXPECT_TRUE(watch.expired());
}

struct counting_holder : core::TAKE_ALONG_HOLDER::take_along_holder_t<void> {
    // The counter is taken by reference because the holder is destroyed during the test, while the
    // count is still read afterwards.
    counting_holder(std::weak_ptr<void> carried_object, int& updates, int done_after)
        : take_along_holder_t(std::move(carried_object)), updates_(updates), done_after_(done_after) {}
    // With `done_after` 1 the first advance finds 0 updates, runs the update, and is done at 1.
    bool done() override { return updates_ >= done_after_ || carried.expired(); }
    void update() override { ++updates_; }
    int& updates_;
    int done_after_;
};

TEST_F(HoldersTest, TakeAlongUpdatesThenRemovesItselfWhenDone) {
    int updates = 0;
    auto carried = std::make_shared<int>(0);
    auto holder = std::make_shared<counting_holder>(carried, updates, 1);
    std::weak_ptr<core::TAKE_ALONG_HOLDER::holder_i> watch = holder;
    auto implement = core::TAKE_ALONG_HOLDER::make_take_along(*core, std::move(holder));
    EXPECT_TRUE(implement->attached());
    advance(0.1);
    EXPECT_EQ(updates, 1);  // updated once before it removed itself
    EXPECT_FALSE(implement->attached());
    EXPECT_TRUE(watch.expired());  // released although the caller keeps the implement
    advance(0.1);
    EXPECT_EQ(updates, 1);
}

}  // namespace holders_test
}  // namespace quenlow
