// The command chain: followers, joins, dummies, idling.
#include "engine/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quenlow {
namespace driver_test {

std::vector<std::string> g_log;

// A command: logs its start and end; finishes when told.
class command_t : public driver::node_t {
public:
    explicit command_t(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

protected:
    void on_start() override { g_log.push_back("start " + name_); }
    void on_end() override { g_log.push_back("end " + name_); }

private:
    std::string name_;
};

// A drivable command that counts its drives and finishes after `drives` of them.
class wait_t : public command_t, public driver::has_on_drive_t {
public:
    wait_t(std::string name, int drives) : command_t(std::move(name)), left_(drives) {}
    bool on_drive() override {
        g_log.push_back("drive " + name());
        if (--left_ <= 0) finish();
        return true;
    }

private:
    int left_;
};

std::shared_ptr<command_t> cmd(const std::string& name) {
    return make_pre_shared<command_t>(name);
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        container = driver::make_driver_container(advancers, 0);
    }
    void drive() { advancers.for_each(inputter::state_t{}); }

    advancer::container_t advancers;
    std::shared_ptr<driver::container_t> container;
};

TEST_F(DriverTest, FollowerStartsWhenItsPredecessorEndsOrAtOnceAfterwards) {
    auto a = container->push(cmd("a"));
    auto b = a->push(cmd("b"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"start a"}));
    EXPECT_FALSE(b->started());
    a->finish();
    EXPECT_EQ(g_log, (std::vector<std::string>{"start a", "end a", "start b"}));
    auto c = a->push(cmd("c"));  // a has ended: c starts at once
    EXPECT_TRUE(c->started());
    EXPECT_EQ(g_log.back(), "start c");
}

TEST_F(DriverTest, NullFollowerBecomesADummyThatEndsAtTheNextDrive) {
    auto a = container->push(cmd("a"));
    auto dummy = a->push(nullptr);
    ASSERT_TRUE(dummy);
    a->finish();
    EXPECT_TRUE(dummy->started());
    EXPECT_FALSE(dummy->ended());
    drive();
    EXPECT_TRUE(dummy->ended());
}

TEST_F(DriverTest, JoinWatchesTheTailsOfTheFollowerTree) {
    // A node without followers: the stopper watches the node itself.
    auto lone = container->push(cmd("lone"));
    auto stop_lone = std::dynamic_pointer_cast<driver::stopper_t>(lone->join());
    ASSERT_TRUE(stop_lone);
    EXPECT_EQ(stop_lone->watched_count(), 1u);

    // A -> B, C (and B -> D): the tails are D and C.
    auto a = container->push(cmd("a"));
    auto b = a->push(cmd("b"));
    auto c = a->push(cmd("c"));
    auto d = b->push(cmd("d"));
    auto join = std::dynamic_pointer_cast<driver::stopper_t>(a->join());
    ASSERT_TRUE(join);
    EXPECT_EQ(join->watched_count(), 2u);
    EXPECT_EQ(c->followers().front(), join);
    EXPECT_EQ(d->followers().front(), join);
    EXPECT_TRUE(b->followers().size() == 1u);  // only d, the stopper is behind the tails
}

TEST_F(DriverTest, StopperEndsOnlyWhenEveryWatchedTailIsDestroyed) {
    auto a = container->push(cmd("a"));
    auto b = container->push(cmd("b"));
    std::shared_ptr<driver::stopper_t> stopper;
    a->join_into(stopper);
    b->join_into(stopper);
    auto after = stopper->push(cmd("after"));
    a->finish();
    b->finish();
    drive();
    EXPECT_FALSE(after->started());  // the test still holds a and b
    a.reset();
    drive();
    EXPECT_FALSE(after->started());
    b.reset();
    drive();
    EXPECT_TRUE(after->started());
}

TEST_F(DriverTest, StopperWhoseTailsAreGoneEndsAtItsStartAndStartsItsFollowers) {
    auto stopper = make_pre_shared<driver::stopper_t>();
    stopper->watch(cmd("gone"));  // destroyed at once
    auto after = stopper->push(cmd("after"));
    container->push(stopper);
    EXPECT_TRUE(stopper->ended());
    EXPECT_TRUE(after->started());
}

TEST_F(DriverTest, PredicateJoinCountsOnlyLeavesBelowAcceptedNodes) {
    auto a = container->push(cmd("a"));
    auto b = a->push(cmd("b"));
    auto c = a->push(cmd("c"));
    auto d = c->push(cmd("d"));
    int asked_below_c = 0;
    auto join = std::dynamic_pointer_cast<driver::stopper_t>(a->join_if([&](driver::node_t& n) {
        const auto& name = static_cast<command_t&>(n).name();
        if (name == "d") ++asked_below_c;
        return name == "c";
    }));
    ASSERT_TRUE(join);
    EXPECT_EQ(join->watched_count(), 1u);  // d only: b is a leaf of no accepted node
    EXPECT_EQ(asked_below_c, 0);           // not asked again below an accepted node
    EXPECT_TRUE(b->followers().empty());

    // Nothing accepted: a dummy follower of the node.
    auto none = a->join_if([](driver::node_t&) { return false; });
    EXPECT_EQ(a->followers().back(), none);
    EXPECT_FALSE(std::dynamic_pointer_cast<driver::stopper_t>(none));
}

TEST_F(DriverTest, AfterAllOnAnEmptyContainerGivesADummyEndingAtTheNextDrive) {
    auto dummy = container->after_all();
    EXPECT_TRUE(dummy->started());
    EXPECT_FALSE(std::dynamic_pointer_cast<driver::stopper_t>(dummy));
    drive();
    EXPECT_TRUE(dummy->ended());
}

TEST_F(DriverTest, AfterAllIntoOnAnEmptyContainerWatchesADummyOfItsOwn) {
    std::shared_ptr<driver::stopper_t> stopper;
    container->after_all_into(stopper);
    ASSERT_TRUE(stopper);
    EXPECT_EQ(stopper->watched_count(), 1u);
    auto after = stopper->push(cmd("after"));
    drive();  // the dummy ends; the stopper waits until the dummy is gone
    EXPECT_FALSE(after->started());
    drive();
    EXPECT_TRUE(stopper->ended());
    EXPECT_TRUE(after->started());
}

TEST_F(DriverTest, AfterAllWatchesEveryRunningChain) {
    auto a = container->push(cmd("a"));
    auto b = container->push(cmd("b"));
    auto b2 = b->push(cmd("b2"));
    auto join = std::dynamic_pointer_cast<driver::stopper_t>(container->after_all());
    ASSERT_TRUE(join);
    EXPECT_EQ(join->watched_count(), 2u);  // a and b2
}

TEST_F(DriverTest, ChainOfDummiesCollapsesWithinOneDrivePass) {
    auto first = container->push(nullptr);
    auto tail = first;
    for (int i = 0; i < 5; ++i) tail = tail->push(nullptr);
    auto after = tail->push(cmd("after"));
    drive();
    EXPECT_TRUE(tail->ended());
    EXPECT_TRUE(after->started());
}

TEST_F(DriverTest, FinishedCommandsFollowersAreDrivenByTheDrivePass) {
    auto w = container->push(make_pre_shared<wait_t>("w", 1));
    auto next = w->push(make_pre_shared<wait_t>("next", 2));
    drive();
    // A finished command's followers start at once but are first driven by the next pass.
    EXPECT_EQ(g_log, (std::vector<std::string>{"start w", "drive w", "end w", "start next"}));
    drive();
    EXPECT_EQ(g_log.back(), "drive next");
}

TEST_F(DriverTest, IdleIsCalledAtTheNextAdvanceOnlyWhenNothingRuns) {
    int idles = 0;
    container->on_idle = [&] { ++idles; };
    auto a = container->push(cmd("a"));
    a->finish();
    EXPECT_EQ(idles, 0);
    drive();
    EXPECT_EQ(idles, 1);
    drive();
    EXPECT_EQ(idles, 1);

    auto b = container->push(cmd("b"));
    b->finish();
    auto c = container->push(cmd("c"));  // started in the meantime
    drive();
    EXPECT_EQ(idles, 1);
    EXPECT_FALSE(container->detail->empty());
    c->finish();
    EXPECT_TRUE(container->detail->empty());
    drive();
    EXPECT_EQ(idles, 2);
}

TEST_F(DriverTest, DroppedNodeThatNeverStartedEndsItselfAndDropsItsFollowersUnstarted) {
    // a -> b -> c, none started: the handle, then each predecessor, releases the last
    // reference, so every command runs its own end hook once and none starts.
    auto a = cmd("a");
    auto b = a->push(cmd("b"));
    std::weak_ptr<driver::node_t> c = b->push(cmd("c"));
    std::weak_ptr<driver::node_t> watch_b = b;
    b.reset();
    driver::release(std::move(a));
    EXPECT_TRUE(watch_b.expired());
    EXPECT_TRUE(c.expired());
    EXPECT_EQ(g_log, (std::vector<std::string>{"end a", "end b", "end c"}));
}

TEST_F(DriverTest, NodeDroppedFromAPlainHandleEndsWithItsOwnHookOnce) {
    {
        auto a = cmd("a");
        a->push(cmd("b"));
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"end a", "end b"}));
    g_log.clear();
    {
        auto done = container->push(cmd("done"));
        done->finish();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"start done", "end done"}));
}

TEST_F(DriverTest, ReleasingEndsOnlyTheLastReferenceToANodeNotYetEnded) {
    struct release_case {
        const char* what;
        bool finish_first;  // the node ended before it is released
        bool keep_other;    // another reference outlives the release
        std::vector<std::string> log;
    };
    const release_case cases[] = {
        {"last reference", false, false, {"start a", "end a"}},
        {"already ended", true, false, {"start a", "end a"}},
        {"kept elsewhere", false, true, {"start a"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        g_log.clear();
        auto kept = container->push(cmd("a"));
        if (tc.finish_first) kept->finish();
        // The handle plays the owner; the container's own reference goes first.
        container.reset();
        auto other = tc.keep_other ? kept : nullptr;
        driver::release(std::move(kept));
        EXPECT_EQ(g_log, tc.log);
        container = driver::make_driver_container(advancers, 0);
    }
}

TEST_F(DriverTest, DestroyedContainerEndsItsRunningCommandsAndDropsTheirFollowersUnstarted) {
    int idles = 0;
    container->on_idle = [&] { ++idles; };
    container->push(cmd("a"))->push(cmd("a2"));
    container->push(cmd("b"));
    auto held = container->push(cmd("held"));  // kept by the test: not dropped yet
    container.reset();
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"start a", "start b", "start held", "end a", "end a2", "end b"}));
    EXPECT_FALSE(held->ended());
    drive();
    EXPECT_EQ(idles, 0);
}

TEST_F(DriverTest, JoinBehindUnstartedTailsEndsWithTheLastOfThem) {
    auto t1 = cmd("t1");
    auto t2 = cmd("t2");
    std::shared_ptr<driver::stopper_t> stopper;
    t1->join_into(stopper);
    t2->join_into(stopper);
    std::weak_ptr<driver::node_t> after = stopper->push(cmd("after"));
    std::weak_ptr<driver::stopper_t> join = stopper;
    stopper.reset();
    driver::release(std::move(t1));
    EXPECT_FALSE(join.expired());  // t2 still holds it
    EXPECT_FALSE(join.lock()->ended());
    EXPECT_EQ(g_log, (std::vector<std::string>{"end t1"}));
    driver::release(std::move(t2));
    EXPECT_TRUE(join.expired());
    EXPECT_TRUE(after.expired());
    EXPECT_EQ(g_log, (std::vector<std::string>{"end t1", "end t2", "end after"}));
}

TEST_F(DriverTest, TheContainerLetsGoOfAnEndedNode) {
    auto a = container->push(cmd("a"));
    auto b = a->push(cmd("b"));
    // The container owns a running node: ending it lets it go.
    a->finish();
    std::weak_ptr<driver::node_t> watch = a;
    a.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(b->started());
}

TEST_F(DriverTest, PushingBehindANodeOfADestroyedContainerLeavesTheFollowerUnstarted) {
    auto a = container->push(cmd("a"));
    a->finish();
    container.reset();
    advancers.clear();
    auto b = a->push(cmd("b"));
    EXPECT_FALSE(b->started());
}

TEST_F(DriverTest, StartInADestroyedContainerThrows) {
    std::weak_ptr<driver::detail::container_t> gone;
    {
        auto other = driver::make_driver_container(advancers, 0);
        gone = other->detail;
    }
    auto a = cmd("a");
    EXPECT_THROW(a->start(gone), std::bad_weak_ptr);
}

TEST_F(DriverTest, DriveOnceRunsChainsOutsideTheCore) {
    auto w = container->push(make_pre_shared<wait_t>("w", 2));
    EXPECT_TRUE(container->detail->drive_once(0.1));
    EXPECT_FALSE(container->detail->drive_once(0.1));
}

}  // namespace
}  // namespace quenlow
