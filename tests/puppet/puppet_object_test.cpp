// The puppet object over a recording part: standing passives, passive requests and
// ties, active plays with follow-ups, events during a start, and 3D sub-steps.
#include <gtest/gtest.h>

#include "engine/core.h"
#include "olib/file_ids.h"
#include "puppet/core_scene.h"
#include "tests/puppet/puppet_fakes.h"
#include "tests/puppet/tagged_doc.h"
#include "tests/support/sandbox.h"

namespace puppet_test {
namespace puppet_object_test {

using namespace quenlow::puppet;

// A locater at a fixed point for every name the part knows as a frame.
class LocatingPart : public FakePart {
public:
    using FakePart::FakePart;
    std::unique_ptr<locater_t> make_locater(const std::weak_ptr<implement_t>&, const char* name) override {
        struct at_t : locater_t {
            d3d::Vector3 p;
            d3d::Vector3 position() override { return p; }
        };
        if (std::string(name) != "Head") return nullptr;
        auto l = std::make_unique<at_t>();
        l->p = {3, 4, 5};
        return l;
    }
};

class PuppetTest : public ::testing::Test {
protected:
    void SetUp() override { InstallFileIdTables(); }
    void WriteTable(const Doc& root) {
        const auto bytes = Bytes(root);
        sandbox_.WriteFile("program/data/btPuppet.dat", std::string(bytes.begin(), bytes.end()));
    }
    // A puppet "U" under letter S on a recording part that knows these animations.
    puppet_t Make(std::map<std::string, double> animations, bool three_d = false) {
        auto part = std::make_unique<LocatingPart>(std::move(animations), three_d);
        part_ = part.get();
        calls_ = part->calls;
        steps_ = part->steps;
        return implement_t::create(&handle_, scene_, 'S', N("U"), 1.0f, false, false, std::move(part));
    }
    std::string LastPlay() const {
        for (auto it = calls_->rbegin(); it != calls_->rend(); ++it)
            if (it->what != "stop") return it->what + " " + it->name;
        return "";
    }

    testing_support::Sandbox sandbox_;
    std::shared_ptr<FakeScene> scene_ = std::make_shared<FakeScene>();
    puppet_t handle_;
    FakePart* part_ = nullptr;
    std::shared_ptr<std::vector<FakePart::call_t>> calls_;
    std::shared_ptr<std::vector<double>> steps_;
};

TEST_F(PuppetTest, StandOutranksBasicAndAMissingStandKeepsBasic) {
    WriteTable(Obj({}));
    {
        puppet_t p = Make({{"STAND", 1.0}, {"BASIC", 1.0}});
        EXPECT_EQ(LastPlay(), "play STAND");
        EXPECT_TRUE(calls_->back().random);
        EXPECT_EQ(p->current_passive()->name.to_std_string(), "STAND");
        EXPECT_EQ(scene_->renders.size(), 1u);
        EXPECT_EQ(scene_->steps.size(), 1u);
    }
    scene_ = std::make_shared<FakeScene>();
    puppet_t p = Make({{"BASIC", 1.0}});
    // STAND fails after it replaced BASIC's state; BASIC is started again.
    ASSERT_GE(calls_->size(), 3u);
    EXPECT_EQ((*calls_)[1].what, "play!");
    EXPECT_EQ(LastPlay(), "play BASIC");
    EXPECT_EQ(p->current_passive()->name.to_std_string(), "BASIC");
    ASSERT_NE(p->state(), nullptr);
    EXPECT_EQ(p->state()->passive, p->current_passive());
}

TEST_F(PuppetTest, PassiveRequestsAreSharedByKeyAndTheNewestWinsATie) {
    WriteTable(Obj({}));
    puppet_t p = Make({{"STAND", 1.0}, {"BASIC", 1.0}, {"RUN", 1.0}, {"WALK", 1.0}});
    auto run = p->request_passive(N("Run"), 5, false);
    EXPECT_EQ(p->request_passive(N("RUN"), 5, false), run);
    auto run6 = p->request_passive(N("RUN"), 6, false);
    EXPECT_NE(run6, run);  // a second passive
    EXPECT_EQ(LastPlay(), "play RUN");

    auto walk = p->request_passive(N("WALK"), 6, false);
    EXPECT_EQ(p->current_passive(), walk);  // requested later, same priority
    walk.reset();
    p->step(0.01);
    EXPECT_EQ(p->current_passive()->name.to_std_string(), "WALK");  // its state keeps it while it plays
    p->play(N("BASIC"), false, 0);                                  // replaces the state: WALK is gone
    p->step(1.0);
    EXPECT_EQ(p->current_passive()->name.to_std_string(), "RUN");
    EXPECT_EQ(p->current_passive()->priority, 6);
    EXPECT_EQ(p->request_passive(N(""), 9, true)->priority, 0);  // a dummy, not in the list
    EXPECT_EQ(p->current_passive()->priority, 6);
}

TEST_F(PuppetTest, AnActiveAnimationHandsOverToItsFollowUpForATenthOfASecond) {
    // ATK plays SWING for 0.5 s and names RECOVER as its follow-up; a callback at 0
    // fires before the first part is applied.
    WriteTable(Obj({{"S", Obj({{"U", Obj({{"ATK", Obj({{".A", Arr({Arr({9, 0.5, "SWING"})})},
                                                       {".V", "recover"},
                                                       {".E", Arr({Arr({1, 0.0, 7, 2.5})})}})}})}})}}));
    puppet_t p = Make({{"STAND", 1.0}, {"BASIC", 1.0}, {"SWING", 1.0}, {"RECOVER", 1.0}});
    size_t calls_at_event = 99;
    std::vector<std::pair<int, double>> sunk;
    p->event_sink = [&](puppet_t* context, const int& number, const double& value) {
        EXPECT_EQ(context, &handle_);
        calls_at_event = calls_->size();
        sunk.emplace_back(number, value);
    };
    const size_t before = calls_->size();
    const auto [started, record] = p->play(N("atk"), false, 0);
    EXPECT_TRUE(started);
    EXPECT_DOUBLE_EQ(record->length, 0.5);
    EXPECT_EQ(calls_at_event, before);
    EXPECT_EQ(sunk, (std::vector<std::pair<int, double>>{{7, 2.5}}));
    EXPECT_EQ(LastPlay(), "play SWING");
    EXPECT_TRUE(p->active_playing());
    EXPECT_EQ(p->current_passive(), nullptr);

    p->step(0.5);  // the end: the follow-up (priority 0) outranks STAND
    EXPECT_FALSE(p->active_playing());
    EXPECT_EQ(LastPlay(), "play RECOVER");
    EXPECT_TRUE(p->has_follow_hold());
    p->step(0.06);
    EXPECT_TRUE(p->has_follow_hold());
    p->step(0.05);  // 0.1 s after: the hold goes, but the playing state keeps RECOVER
    EXPECT_FALSE(p->has_follow_hold());
    p->step(0.01);
    EXPECT_EQ(LastPlay(), "play RECOVER");

    // A play the part lacks fails; its state replaced RECOVER's, so STAND takes over.
    EXPECT_FALSE(p->play(N("NOTHING"), false, 0).first);
    EXPECT_EQ(LastPlay(), "play STAND");
}

TEST_F(PuppetTest, SoundSmokeAndEmptyLocaterEventsFireInTimeOrder) {
    WriteTable(Obj(
        {{"S", Obj({{"U", Obj({{".l", Arr({"Head"})},
                               {"HIT",
                                Obj({{".A", Arr({Arr({1, 1.0})})},
                                     {".E", Arr({Arr({2, 0.2, 0, 2.0, true}), Arr({0, 0.1, "se_hit"}),
                                                 Arr({2, 0.3, -1, 1.0}), Arr({2, 0.3, 5, 1.0})})}})}})}})}}));
    FakeEffects effects;
    std::vector<std::pair<std::string, float>> sounds;
    auto saved = play_event_sound;
    play_event_sound = [&](const char* name, float volume) { sounds.emplace_back(name, volume); };
    puppet_t p = Make({{"STAND", 1.0}});
    p->scale = 2;
    p->horizontal_scale = 1.5f;
    p->play(N("HIT"), false, 0);
    p->step(0.15);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], (std::pair<std::string, float>{"se_hit", 1.0f}));
    EXPECT_TRUE(effects.smoke.empty());
    p->step(0.2);  // the smoke at the head; the bad indexes do nothing
    ASSERT_EQ(effects.smoke.size(), 1u);
    EXPECT_EQ(effects.smoke[0], (std::array<float, 3>{3, 6, 1}));
    play_event_sound = saved;
}

TEST_F(PuppetTest, A3dPartStepsInSubStepsOfAtMostAFiftiethOfASecond) {
    WriteTable(Obj({}));
    puppet_t p = Make({{"STAND", 1.0}}, true);
    steps_->clear();
    p->step(0.05);
    ASSERT_EQ(steps_->size(), 3u);
    for (double dt : *steps_) EXPECT_DOUBLE_EQ(dt, 0.05 / 3);
    steps_->clear();
    p->step(0.02);
    EXPECT_EQ(steps_->size(), 1u);
}

TEST_F(PuppetTest, AScenesCoreStepsItsPuppetsWhileTheirHandlesLive) {
    WriteTable(Obj({}));
    auto core = quenlow::make_pre_shared<quenlow::core::core_t>();
    auto scene = core_scene_t::attach(*core);
    auto part = std::make_unique<FakePart>(std::map<std::string, double>{{"STAND", 1.0}});
    auto steps = part->steps;
    puppet_t handle;
    handle = implement_t::create(&handle, scene, 'S', N("U"), 1.0f, false, false, std::move(part));
    quenlow::inputter::state_t state;
    state.running = 1;
    state.step = 0.25;
    core->advancers.for_each(state);
    EXPECT_EQ(*steps, std::vector<double>{0.25});
    state.running = 0;
    core->advancers.for_each(state);  // not a running step
    EXPECT_EQ(steps->size(), 1u);
    EXPECT_EQ(scene->list().size(), 1u);
    std::weak_ptr<implement_t> gone = handle.shared;
    handle = {};
    EXPECT_TRUE(gone.expired());  // the lists do not keep it
    scene->render();
    EXPECT_EQ(scene->list().size(), 0u);
}

}  // namespace
}  // namespace puppet_test
