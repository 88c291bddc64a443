/*
 * Puts named probe effects on the effect list and checks where each one lands, when it is stepped
 * and drawn, and when it goes. NewEffect gives a probe a slot, UpdateAll steps it, and DrawPass
 * draws it by category once it has had its first step. Probes write down the steps and draws they
 * get, and the tests compare these records with the list, its free slots and its category counts.
 * The list, the run mask and the pass category are shared by the whole process, so a case that
 * needs a known list starts from a reset.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/runtime/effect.h"
#include "tests/effects/recording_device.h"

namespace effects_test {
namespace effect_list_test {

namespace d3d = platform::d3d;

// An effect that records what the runtime does to it. Its layer mask is fixed at 1, and probes
// given the same log show the order in which they were drawn.
struct Probe : CEffect {
    Probe(std::string n, int32_t cat = 0, uint32_t group = kGroupWorld, double start = 0, int32_t mode = 3,
          std::vector<std::string>* log = nullptr)
        : CEffect(cat, group, 1, start, mode), name(std::move(n)), draw_log(log) {}
    bool Update(double dt) override {
        // Recorded before the callback runs, so the step in which a probe ends itself is on record
        // too.
        dts.push_back(dt);
        times.push_back(time);
        // Without a callback the probe never finishes by itself.
        return on_update ? on_update(*this, dt) : true;
    }
    bool Draw() override {
        if (draw_log) draw_log->push_back(name);
        return true;
    }
    std::string name;
    std::vector<std::string>* draw_log;
    std::function<bool(Probe&, double)> on_update;
    std::vector<double> dts, times;
};

class EffectListTest : public EffectTest {
protected:
    // Every registered effect sits in the slot its index names.
    void ExpectConsistent() {
        const auto& list = EffectList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].effect) {
                EXPECT_EQ(list[i].effect->index, static_cast<int32_t>(i));
            }
    }
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (const auto& slot : EffectList())
            names.push_back(slot.effect ? static_cast<Probe*>(slot.effect.get())->name : "-");
        return names;
    }
};

// What is expected after X is added with this mode and category. An index of -1 means X was not
// registered, and "-" in the order is a free slot.
struct ModeCase {
    int32_t mode, category, index;
    std::vector<std::string> order;
    std::vector<int32_t> free_after;
};

TEST_F(EffectListTest, RegistrationModesPlaceByModeAndCategory) {
    // X meets the list A, -, C, - with free slots {3, 1}, the one freed last at the back. Mode 1
    // reuses that slot, mode 2 goes to the front and moves the rest up by one, and mode 3 goes to
    // the end and leaves the gaps. For category 0, modes 4 and 5 act like 1; for category 1, mode
    // 4 acts like 2, and for category 2, mode 5 acts like 3. Modes 0 and 7 register nothing.
    const std::vector<ModeCase> cases = {
        {1, 0, 1, {"A", "X", "C", "-"}, {3}},          // the slot freed last
        {2, 0, 0, {"X", "A", "-", "C", "-"}, {4, 2}},  // moved entries and free slots shift
        {3, 0, 4, {"A", "-", "C", "-", "X"}, {3, 1}}, {4, 1, 0, {"X", "A", "-", "C", "-"}, {4, 2}},
        {4, 0, 1, {"A", "X", "C", "-"}, {3}},         {5, 2, 4, {"A", "-", "C", "-", "X"}, {3, 1}},
        {5, 0, 1, {"A", "X", "C", "-"}, {3}},         {0, 0, -1, {"A", "-", "C", "-"}, {3, 1}},
        {7, 0, -1, {"A", "-", "C", "-"}, {3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " category " + std::to_string(c.category));
        ResetEffectRuntime();
        auto a = NewEffect<Probe>("A");
        auto b = NewEffect<Probe>("B");
        auto cc = NewEffect<Probe>("C");
        auto d = NewEffect<Probe>("D");
        // The order matters: D goes first, so slot 1 is the one freed last and the one mode 1
        // takes.
        d->Unregister();
        b->Unregister();
        auto x = NewEffect<Probe>("X", c.category, CEffect::kGroupWorld, 0.0, c.mode);
        EXPECT_EQ(x->index, c.index);
        EXPECT_EQ(x->registered(), c.index >= 0);
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(EffectFreeSlots(), c.free_after);
        ExpectConsistent();
    }
}

TEST_F(EffectListTest, RegistrationDuringConstructionKeepsTheConstructorsPlace) {
    // A child made in its parent's constructor comes after the parent in the list.
    struct Parent : Probe {
        // No shared pointer to the parent exists yet while this constructor runs. Its slot must
        // still be taken before the child's and hold the parent once NewEffect returns.
        Parent() : Probe("P", 0, kGroupWorld, 0, 3) { child = NewEffect<Probe>("child"); }
        std::shared_ptr<Probe> child;
    };
    auto p = NewEffect<Parent>();
    EXPECT_EQ(Order(), (std::vector<std::string>{"P", "child"}));
    EXPECT_EQ(EffectList()[0].effect.get(), p.get());
}

TEST_F(EffectListTest, DelayedStartFirstUpdateAndTime) {
    std::vector<std::string> drawn;
    // A negative start time is a delay: after 0.3 the time is -0.2 and the effect is neither
    // stepped nor drawn, and after another 0.3 it would be 0.1. Mode 1 is used with no free slot,
    // and the effect still gets a place.
    auto e = NewEffect<Probe>("late", 0, CEffect::kGroupWorld, -0.5, 1, &drawn);
    CEffect::UpdateAll(0.3);
    CEffect::DrawPass(0, 0xFFFFFFFF);
    EXPECT_TRUE(e->dts.empty());
    EXPECT_TRUE(drawn.empty());
    CEffect::UpdateAll(0.3);  // the 0.1 s left over is dropped; the first step gets dt 0
    ASSERT_EQ(e->dts.size(), 1u);
    EXPECT_EQ(e->dts[0], 0.0);
    EXPECT_EQ(e->times[0], 0.0);
    CEffect::UpdateAll(0.25);
    EXPECT_EQ(e->dts.back(), 0.25);
    EXPECT_DOUBLE_EQ(e->time, 0.25);
    CEffect::DrawPass(0, 0xFFFFFFFF);
    EXPECT_EQ(drawn, std::vector<std::string>{"late"});
}

TEST_F(EffectListTest, RunMaskPausesGroupsButNotAlwaysRunningEffects) {
    auto world = NewEffect<Probe>("world", 0, CEffect::kGroupWorld);
    auto ui = NewEffect<Probe>("ui", 0, CEffect::kGroupInterface);
    auto always = NewEffect<Probe>("always", 0, CEffect::kGroupAlways);
    // Spends the first step, which has dt 0 anyway, so that a zero further on can only come from
    // the mask.
    CEffect::UpdateAll(0.1);  // first steps
    // Clears bit 1, the interface group. A paused effect is still stepped, but with dt 0, so its
    // time stands still.
    EffectRunMask = 0xFFFFFFFDu;
    CEffect::UpdateAll(0.1);
    // With only the top bit left both world and ui stand still, while always gets its 0.1.
    EffectRunMask = 0x80000000u;
    CEffect::UpdateAll(0.1);
    EXPECT_EQ(world->dts, (std::vector<double>{0, 0.1, 0}));
    EXPECT_EQ(ui->dts, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(always->dts, (std::vector<double>{0, 0.1, 0.1}));
    EXPECT_DOUBLE_EQ(world->time, 0.1);
    EXPECT_EQ(ui->time, 0.0);
}

TEST_F(EffectListTest, FinishedEffectsGoUnlessKeptByTheirOwner) {
    std::vector<std::string> drawn;
    // Held weakly, so the list is its only owner and it dies when the list drops it.
    std::weak_ptr<Probe> once = NewEffect<Probe>("once", 0, CEffect::kGroupWorld, 0, 1, &drawn);
    once.lock()->on_update = [](Probe&, double) { return false; };
    auto kept = NewEffect<Probe>("kept");
    // Finishing takes this effect off the list as well, but it stays alive through the test's
    // reference and remains marked as started.
    kept->flags |= CEffect::kKeptByOwner;
    kept->on_update = [](Probe&, double) { return false; };
    CEffect::UpdateAll(0.1);
    // The finished effect was dropped during the update, so the pass after it has nothing to draw.
    CEffect::DrawPass(0, 0xFFFFFFFF);
    EXPECT_TRUE(once.expired());
    EXPECT_TRUE(drawn.empty());
    EXPECT_FALSE(kept->registered());
    EXPECT_TRUE(kept->flags & CEffect::kStarted);
    EXPECT_EQ(kept->index, -1);
    EXPECT_EQ(EffectCategoryCount(0), 0);
    EXPECT_EQ(EffectFreeSlots(), (std::vector<int32_t>{0, 1}));
}

TEST_F(EffectListTest, EffectsMadeByAnInterfaceEffectJoinTheInterfaceGroup) {
    std::shared_ptr<Probe> child, later;
    auto parent = NewEffect<Probe>("parent", 0, CEffect::kGroupInterface);
    // The child asks for the default world group and gets the parent's, because it is made during
    // the step of an interface effect.
    parent->on_update = [&](Probe&, double) {
        if (!child) child = NewEffect<Probe>("child");
        return true;
    };
    // Steps after the parent in the same walk. Its own child stays in the world group, which shows
    // that the flag is cleared after each interface effect and not just at the end of the walk.
    auto after = NewEffect<Probe>("after");
    after->on_update = [&](Probe&, double) {
        if (!later) later = NewEffect<Probe>("later");
        return true;
    };
    CEffect::UpdateAll(0.1);
    ASSERT_TRUE(child && later);
    EXPECT_EQ(child->group_mask, CEffect::kGroupInterface);
    EXPECT_EQ(later->group_mask, CEffect::kGroupWorld);
    EXPECT_FALSE(InterfaceEffectFlag);
    // Appended during the walk: stepped from the next frame on.
    EXPECT_TRUE(child->dts.empty());
}

TEST_F(EffectListTest, PassesDrawTheirCategoriesWithTheirStates) {
    std::vector<std::string> drawn;
    // Registered out of category order on purpose: passes go by category first, so "fresh" is
    // drawn before "three" although it comes later in the list.
    auto three = NewEffect<Probe>("three", 3, CEffect::kGroupWorld, 0, 3, &drawn);
    auto five = NewEffect<Probe>("five", 5, CEffect::kGroupWorld, 0, 3, &drawn);
    auto one = NewEffect<Probe>("one", 1, CEffect::kGroupWorld, 0, 3, &drawn);
    auto fresh = NewEffect<Probe>("fresh", 2, CEffect::kGroupWorld, 0, 3, &drawn);
    CEffect::UpdateAll(0.1);
    // Made after the update and so never stepped. Its category belongs to pass 2, but it must not
    // be drawn there.
    auto unstarted = NewEffect<Probe>("unstarted", 2, CEffect::kGroupWorld, 0, 3, &drawn);
    // This state and the world matrix below are set to known values so that the checks after the
    // passes show both were put back.
    device_.stage_states[{0, d3d::tss::kColorOp}] = d3d::top::kModulate;
    const d3d::Matrix world = [] {
        d3d::Matrix m;
        d3d::MatrixTranslation(&m, 1, 2, 3);
        return m;
    }();
    device_.transforms[d3d::ts::kWorld] = world;
    device_.calls.clear();

    CEffect::DrawPass(2, 0xFFFFFFFF);  // category 2, then 3
    EXPECT_EQ(drawn, (std::vector<std::string>{"fresh", "three"}));
    drawn.clear();
    CEffect::DrawPass(1, 0xFFFFFFFF);
    // Pass 1 goes over its category twice, so one effect is drawn two times.
    EXPECT_EQ(drawn, (std::vector<std::string>{"one", "one"}));
    drawn.clear();
    CEffect::DrawPass(5, 0xFFFFFFFF);
    // Category 3 belongs to pass 5 as well as to pass 2, and is drawn after category 5.
    EXPECT_EQ(drawn, (std::vector<std::string>{"five", "three"}));
    EXPECT_EQ(device_.stage_states[std::make_pair(0u, d3d::tss::kColorOp)], d3d::top::kModulate);
    EXPECT_EQ(device_.transforms[d3d::ts::kWorld], world);
    EXPECT_EQ(EffectPassCategory, 5);
    drawn.clear();
    // The probes have layer mask 1, and 1 & 0x80000000 is 0, so none is chosen.
    CEffect::DrawPass(5, 0x80000000u);  // no effect in that layer mask
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(unstarted->dts.empty());  // and never drawn above
}

TEST_F(EffectListTest, PassZeroSetsAndRestoresItsAlphaStates) {
    // Reads the render states from inside Draw, since the pass has put them back by the time
    // DrawPass returns.
    struct Checker : Probe {
        explicit Checker(RecordingDevice* d) : Probe("c"), device(d) {}
        bool Draw() override {
            seen = {device->render_states[d3d::rs::kAlphaRef],
                    device->render_states[d3d::rs::kAlphaFunc],
                    device->render_states[d3d::rs::kAlphaTestEnable],
                    device->render_states[d3d::rs::kAlphaBlendEnable],
                    device->render_states[d3d::rs::kSrcBlend],
                    device->render_states[d3d::rs::kDestBlend]};
            return true;
        }
        RecordingDevice* device;
        std::vector<uint32_t> seen;
    };
    auto c = NewEffect<Checker>(&device_);
    CEffect::UpdateAll(0);
    // Differs from the 8 the pass sets, so a missing restore would show.
    device_.render_states[d3d::rs::kAlphaRef] = 0x40;
    CEffect::DrawPass(0, 0xFFFFFFFF);
    EXPECT_EQ(c->seen, (std::vector<uint32_t>{8, d3d::cmp::kGreaterEqual, 1, 1, d3d::blend::kSrcAlpha,
                                              d3d::blend::kInvSrcAlpha}));
    EXPECT_EQ(device_.render_states[d3d::rs::kAlphaRef], 0x40u);
}

TEST_F(EffectListTest, DestroyAllLetsGoOfEverythingButHeldKeptEffects) {
    std::weak_ptr<Probe> plain = NewEffect<Probe>("plain");
    auto kept = NewEffect<Probe>("kept");
    kept->flags |= CEffect::kKeptByOwner;
    // Already off the list when DestroyAll runs, so that call must cope with a kept effect that
    // has no slot.
    auto kept_off = NewEffect<Probe>("kept_off");
    kept_off->flags |= CEffect::kKeptByOwner;
    kept_off->Unregister();
    // Leaves a free slot behind, so the check for empty free slots has something to clear.
    NewEffect<Probe>("gap")->Unregister();
    // Drops the list's references. The plain effect dies with them, while the kept one survives
    // through the test's pointer but loses its place and its index.
    CEffect::DestroyAll();
    EXPECT_TRUE(plain.expired());
    EXPECT_FALSE(kept->registered());
    EXPECT_EQ(kept->index, -1);
    EXPECT_TRUE(EffectList().empty());
    EXPECT_TRUE(EffectFreeSlots().empty());
    EXPECT_EQ(EffectCategoryCount(0), 0);
    EXPECT_EQ(EffectSEVolume, 100);
}

}  // namespace effect_list_test
}  // namespace effects_test
