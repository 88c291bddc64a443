// The process stack, the frame's update and draw, and the process bodies.
#include "engine/process.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/process_body.h"
#include "tests/engine/fakes.h"

namespace quenlow {
namespace process_test {

// Kept outside the processes, because some are destroyed during their own update while their log
// lines are still to be compared.
std::vector<std::string> g_log;

// Logs its updates and draws; an update may run an action.
class test_process : public CProcess {
public:
    explicit test_process(std::string name, int32_t result = 1)
        : CProcess(std::move(name)), result_(result) {}
    int32_t Update(double step) override {
        g_log.push_back(name + "@" + std::to_string(step));
        // The result and the action are moved to locals before the action runs. The action may
        // destroy this process, so no member may be touched after it, and the running closure must
        // not live inside the object being destroyed.
        const int32_t result = result_;
        if (auto action = std::move(on_update)) action();  // may destroy this process
        return result;
    }
    int32_t Draw() override {
        g_log.push_back("draw " + name);
        return 1;
    }
    std::function<void()> on_update;

private:
    int32_t result_;
};

// Lists the stack bottom first, so the last name is the top process.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (CProcess* p : ProcessStack()) out.push_back(p ? p->name : "(null)");
    return out;
}

class ProcessStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // All tests share the one process stack. A leftover entry would change which process is on
        // top, so the test stops at once.
        ASSERT_TRUE(ProcessStack().empty());
        g_log.clear();
    }
    // Runs after the locals of the test body are gone, so processes declared there have already
    // left the stack.
    void TearDown() override { EXPECT_TRUE(ProcessStack().empty()); }
};

TEST_F(ProcessStackTest, ConstructionPushesAndDestructionRemovesTheLowestOccurrence) {
    auto a = std::make_unique<test_process>("A");
    auto b = std::make_unique<test_process>("B");
    ProcessStack().push_back(a.get());  // a second occurrence above B
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(GetTopProcess(), a.get());
    // Removes only the lowest entry: A, B, A becomes B, A.
    a.reset();
    // The lowest entry went; the upper one is a stale address that tests must not use.
    ASSERT_EQ(ProcessStack().size(), 2u);
    EXPECT_EQ(ProcessStack()[0], b.get());
    // Drops the stale address by hand, since A's destructor has already run and will not remove a
    // second entry.
    ProcessStack().pop_back();
}

TEST_F(ProcessStackTest, LookupsSearchFromTheTop) {
    EXPECT_EQ(GetTopProcess(), nullptr);
    EXPECT_EQ(FindProcessByName("Script"), nullptr);
    EXPECT_FALSE(IsTopProcess("Script"));
    // Each constructor pushes its process, so the order of declaration is the order from bottom to
    // top, and the destructors take them off in reverse.
    test_process low("Script"), camp("Camp"), high("Script");
    EXPECT_EQ(FindProcessByName("Script"), &high);
    EXPECT_EQ(FindProcessByName("script"), nullptr);  // case-sensitive
    EXPECT_TRUE(IsTopProcess("Script"));
    EXPECT_EQ(TopProcessName(), "Script");
}

TEST_F(ProcessStackTest, BringToTopRotatesKeepingTheOthersOrder) {
    test_process a("A"), b("B"), c("C");
    // A, B, C becomes B, C, A: the entries above the process each move down one place.
    EXPECT_EQ(BringProcessToTop(&a), &a);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(BringProcessToTop(nullptr), nullptr);
    test_process* outside = nullptr;
    {
        auto temp = std::make_unique<test_process>("T");
        outside = temp.get();
        ProcessStack().pop_back();  // leaves the stack without being destroyed
        // A process that is alive but not on the stack is refused with null, not pushed.
        EXPECT_EQ(BringProcessToTop(outside), nullptr);
        // Puts the entry back so that the destructor of `temp`, run at the end of this block,
        // finds it to remove.
        ProcessStack().push_back(outside);
    }
}

struct update_case {
    std::vector<std::string> stack;  // bottom first
    // Only the system menu's result decides something in these cases: 1 lets the process beneath
    // run, 0 holds it back.
    std::vector<int32_t> results;    // Update results by position
    std::vector<uint8_t> active;
    std::vector<std::string> expected;
};

TEST_F(ProcessStackTest, UpdatePassFollowsTheSystemMenuRule) {
    // In the fifth case the menu returns 1 but Camp's flag is 0, so Camp stays still: the process
    // beneath needs both. In the seventh, the process second from the top is the menu itself,
    // which must not run twice. In the last, nothing lies beneath.
    const update_case cases[] = {
        // Without a system menu only the active top runs.
        {{"Script", "Camp"}, {1, 1}, {1, 1}, {"Camp@0.500000"}},
        {{"Script", "Camp"}, {1, 1}, {1, 0}, {}},
        // The system menu runs whatever its flag says, then lets the process beneath run.
        {{"Camp", "SystemMenu"}, {1, 1}, {1, 0}, {"SystemMenu@0.500000", "Camp@0.500000"}},
        {{"Camp", "SystemMenu"}, {1, 0}, {1, 1}, {"SystemMenu@0.500000"}},
        {{"Camp", "SystemMenu"}, {1, 1}, {0, 1}, {"SystemMenu@0.500000"}},
        // Not on top: the process second from the top runs instead of the top.
        {{"SystemMenu", "Camp", "Script"}, {1, 1, 1}, {1, 1, 1}, {"SystemMenu@0.500000", "Camp@0.500000"}},
        {{"Camp", "SystemMenu", "Script"}, {1, 1, 1}, {1, 1, 1}, {"SystemMenu@0.500000"}},
        {{"SystemMenu"}, {1}, {1}, {"SystemMenu@0.500000"}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        std::vector<std::unique_ptr<test_process>> stack;
        for (std::size_t i = 0; i < c.stack.size(); ++i) {
            // The constructor pushes onto the process stack, so filling this vector bottom first
            // builds the stack that the case describes.
            stack.push_back(std::make_unique<test_process>(c.stack[i], c.results[i]));
            stack.back()->active = c.active[i];
        }
        // Passing the present top's name leaves no difference for the update to find, so each case
        // shows a single pass.
        UpdateProcessStack(0.5, TopProcessName());
        EXPECT_EQ(g_log, c.expected) << c.stack.back();
        while (!stack.empty()) stack.pop_back();
    }
    UpdateProcessStack(0.5, "");  // an empty stack is fine
}

TEST_F(ProcessStackTest, ANewTopIsUpdatedAgainWithStepZeroPassAfterPass) {
    test_process script("Script");
    std::unique_ptr<test_process> camp, menu;
    script.on_update = [&] {
        camp = std::make_unique<test_process>("Camp");
        camp->on_update = [&] { menu = std::make_unique<test_process>("Title"); };
    };
    // After each pass the top's name is compared with the one before. Script to Camp and Camp to
    // Title are changes and bring another pass. Title adds nothing, so the loop ends. The step is
    // spent in the first pass, and the later ones get 0 so that time is not counted twice.
    UpdateProcessStack(0.25, "Script");
    EXPECT_EQ(g_log, (std::vector<std::string>{"Script@0.250000", "Camp@0.000000", "Title@0.000000"}));
    menu.reset();
    camp.reset();
}

TEST_F(ProcessStackTest, AProcessReplacedByOneOfTheSameNameIsNotUpdatedAgain) {
    auto first = std::make_unique<test_process>("Script");
    std::unique_ptr<test_process> second;
    first->on_update = [&] {
        second = std::make_unique<test_process>("Script");
        // Destroys the process whose `Update` is still running. This works because `Update` has
        // moved the action and the result into locals.
        first.reset();
    };
    // The comparison is by name, not by address, so Script replaced by another Script looks
    // unchanged and the new one waits for the next frame.
    UpdateProcessStack(0.25, "Script");
    EXPECT_EQ(g_log, (std::vector<std::string>{"Script@0.250000"}));
    second.reset();
}

TEST_F(ProcessStackTest, TheRememberedNameIsTheFramesStartingPoint) {
    test_process camp("Camp");
    // The top changed between the frame's start and its update (a draw released a body).
    UpdateProcessStack(0.25, "Battle");
    // Camp gets the real step first. Its name then differs from the remembered Battle, so it runs
    // again with 0, and the second comparison, Camp with Camp, ends the loop.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Camp@0.250000", "Camp@0.000000"}));
}

TEST_F(ProcessStackTest, DrawDrawsOnlyAVisibleTopOrClearsWithoutScriptFrames) {
    testing::FakeDevice device;
    test_process beneath("Script"), top("Camp");
    // Script is visible too but lies beneath, so it is not drawn.
    DrawTopProcess(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw Camp"}));
    top.visible = 0;
    g_log.clear();
    // With the argument true, a hidden top means that nothing is drawn and the device is left
    // alone.
    DrawTopProcess(true);
    EXPECT_TRUE(g_log.empty());
    DrawTopProcess(false);
    EXPECT_TRUE(g_log.empty());
    // One device call after three draws: only the last, with the argument false and a hidden top,
    // cleared the screen.
    ASSERT_EQ(device.log.size(), 1u);
    EXPECT_EQ(device.log[0], "clear flags=3 color=4278190080 z=1.000000");
}

// ---- bodies -------------------------------------------------------------------------------

class test_core : public core::core_t {
public:
    // Passes `self` on to the base, which needs the shared pointer while the core is still being
    // constructed.
    test_core(const std::shared_ptr<core::core_t>& self) : core::core_t(self) {}
    // Alive while `token` lives.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    // Ties the core's life to `token`: the test ends the core by dropping the token.
    void keep() { keep_alive(token); }
};

class test_stepping_core : public core::stepping::core_t {
public:
    using core::stepping::core_t::core_t;
    // Counts the call and then runs the base behaviour, so the body's run is the real one.
    void on_run() override {
        ++runs;
        core::stepping::core_t::on_run();
    }
    // Replaces the base behaviour and only counts.
    void on_suspend() override { ++suspends; }
    int runs = 0, suspends = 0;
};

TEST_F(ProcessStackTest, ImmediateBodyStartsOnceAndIsReleasedWhenItsCoreIsFinished) {
    process::immediate::process_t owner("Camp");
    std::shared_ptr<test_core> made;
    ASSERT_EQ(owner.start([&] {
        // The second reference in `made` lets the test reach the token after the body has taken
        // the core.
        made = make_pre_shared<test_core>();
        made->keep();
        return made;
    }),
              1);
    ASSERT_TRUE(owner.body);
    EXPECT_EQ(names(), (std::vector<std::string>{"Camp"}));
    EXPECT_EQ(owner.body->active, 1);
    EXPECT_EQ(owner.body->visible, 1);
    EXPECT_EQ(owner.body->run_state, 1);
    // -1 means that a body already exists. The factory's core is not taken, and the first body
    // goes on, as the next draw shows.
    EXPECT_EQ(owner.start([] { return make_pre_shared<test_core>(); }), -1);

    EXPECT_EQ(GetTopProcess()->Draw(), 1);  // alive
    made->token.reset();
    // The body is destroyed inside its own `Draw`, so the process must be looked up anew each time
    // and its pointer not used after a 0.
    EXPECT_EQ(GetTopProcess()->Draw(), 0);  // finished: released within the draw
    EXPECT_FALSE(owner.body);
    EXPECT_TRUE(ProcessStack().empty());
    EXPECT_EQ(owner.start([&] { return make_pre_shared<test_core>(); }), 1);  // a new one can start
    // Releases by hand, because no draw follows that would end this body.
    owner.release();
}

TEST_F(ProcessStackTest, FailingStartsKeepNoBody) {
    process::immediate::process_t owner("Camp");
    // An empty factory, a throwing one and one that gives null all end in 0, apart from the -1 for
    // a body that already runs. The exception must not reach the caller.
    EXPECT_EQ(owner.start({}), 0);
    EXPECT_EQ(owner.start([]() -> std::shared_ptr<core::core_t> { throw std::runtime_error("no"); }), 0);
    EXPECT_EQ(owner.start([] { return std::shared_ptr<core::core_t>(); }), 0);
    EXPECT_FALSE(owner.body);
    EXPECT_TRUE(ProcessStack().empty());
}

TEST_F(ProcessStackTest, SteppingBodyIsLoweredAboveTheNearestScriptAndRunOnce) {
    test_process bottom("Title"), script("Script"), camp("Camp"), menu("Shop");
    process::stepping::process_t owner("Battle");
    std::shared_ptr<test_stepping_core> made;
    ASSERT_EQ(owner.start([&] {
        made = make_pre_shared<test_stepping_core>();
        return made;
    }),
              1);
    // The new body is pushed on top and then lowered to the place just above Script, so Camp and
    // Shop keep running over it while it waits.
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Script", "Battle", "Camp", "Shop"}));
    EXPECT_EQ(owner.body->active, 0);
    EXPECT_EQ(owner.body->visible, 0);
    EXPECT_EQ(owner.body->run_state, 0);

    owner.run();
    // The second call finds the body already running and does nothing, so `runs` stays at 1.
    owner.run();
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Script", "Camp", "Shop", "Battle"}));
    EXPECT_EQ(made->runs, 1);
    EXPECT_TRUE(owner.ran);
    EXPECT_EQ(owner.body->active, 1);
    EXPECT_EQ(owner.body->run_state, 1);

    // Its core has no keep-alive entry: the draw suspends it.
    EXPECT_EQ(owner.body->Draw(), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Script", "Battle", "Camp", "Shop"}));
    EXPECT_FALSE(owner.ran);
    EXPECT_EQ(owner.body->active, 0);
    EXPECT_EQ(owner.body->run_state, 0);
    EXPECT_EQ(made->suspends, 1);
    owner.release();
}

TEST_F(ProcessStackTest, AnEndedBodyOnTopGivesTheTopToTheScriptThatRanIt) {
    test_process bottom("Title"), script("Script");
    process::stepping::process_t owner("Battle");
    ASSERT_EQ(owner.start([] { return make_pre_shared<test_stepping_core>(); }), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Script", "Battle"}));
    owner.run();
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Script", "Battle"}));

    // The script beneath must be stepped again to see the battle stopped.
    EXPECT_EQ(owner.body->Draw(), 1);
    // Lowering Battle to just above Script would leave it on top, as it already stands there. The
    // two change places instead. In the test before, Camp and Shop lay above it, so no change was
    // needed.
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Battle", "Script"}));
    EXPECT_EQ(owner.body->active, 0);

    // Run again, it comes back on top.
    owner.run();
    EXPECT_EQ(names(), (std::vector<std::string>{"Title", "Script", "Battle"}));
    EXPECT_EQ(owner.body->active, 1);
    owner.release();
}

TEST_F(ProcessStackTest, SuspendWithoutScriptMovesTheBodyToTheBottom) {
    test_process camp("Camp"), shop("Shop");
    process::stepping::process_t owner("Battle");
    ASSERT_EQ(owner.start([] { return make_pre_shared<test_stepping_core>(); }), 1);
    // With no Script to stand above, the body goes below all the others, to position 0.
    EXPECT_EQ(names(), (std::vector<std::string>{"Battle", "Camp", "Shop"}));
    owner.release();
}

TEST_F(ProcessStackTest, BodyPassesWindowMessagesToItsCoreWithoutConsuming) {
    process::immediate::process_t owner("Camp");
    ASSERT_EQ(owner.start([] { return make_pre_shared<test_core>(); }), 1);
    // The result 1 lets the message go on to its normal handling, so a body must not answer 0 for
    // messages that its core merely hears.
    EXPECT_EQ(GetTopProcess()->OnWindowMessage(nullptr, 0x1234, 0, 0), 1);
    owner.release();
}

}  // namespace
}  // namespace quenlow
