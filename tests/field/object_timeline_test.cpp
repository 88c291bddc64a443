// Object timelines: curves from the running base, fired keys once, the end key,
// motions and saved states, and records of objects that are gone.
#include "field/object_timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "field/field_object.h"
#include "tests/graphics/graphics_fixture.h"

namespace object_timeline_test {

// As a curve's target component, NaN means the curve leaves that component alone: {10, kNaN, 0, 0}
// moves x and z and lets y keep its base value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
namespace key = mirabek::timeline_key;

// Records what the timeline asks of it.
class Puppet : public mirabek::CObject {
public:
    void ResetMotion() override { calls.push_back("reset"); }
    void PlayMotion(const char* name, bool loop, double start) override {
        calls.push_back(std::string(name) + (loop ? " loop " : " once ") + std::to_string(start));
    }
    void SaveState() override { saved = position_; }
    void RestoreState() override { position_ = saved; }
    std::vector<std::string> calls;
    mirabek::Vector3 saved;
};

class ObjectTimelineTest : public ::testing::Test {
protected:
    // A record left here would still be listed when the next test runs and would break its checks
    // of the list's size.
    void TearDown() override { mirabek::ObjectTimelines().clear(); }

    // The list holds the record after this returns, so the reference is good only until the record
    // is removed. The base y of 3 differs from 0, which makes an untouched y visible.
    mirabek::TimelineRecord& Timeline(const std::shared_ptr<mirabek::CObject>& object) {
        auto record = std::make_shared<mirabek::TimelineRecord>();
        record->object = object;
        record->base.position = {0, 3, 0};
        mirabek::ObjectTimelines().push_back(record);
        return *record;
    }
    static mirabek::TimelineKey Key(int32_t kind, double start, double duration = 0) {
        mirabek::TimelineKey k;
        k.kind = kind;
        k.start = start;
        k.duration = duration;
        return k;
    }
    static mirabek::TimelineKey Curve(int32_t kind, double start, double duration,
                                      std::array<float, 4> target) {
        mirabek::TimelineKey k = Key(kind, start, duration);
        k.target = target;
        return k;
    }
    std::shared_ptr<Puppet> puppet = std::make_shared<Puppet>();
};

TEST_F(ObjectTimelineTest, ACurveMovesTheChannelsItNames) {
    mirabek::TimelineRecord& t = Timeline(puppet);
    t.keys.push_back(Curve(key::kPosition, 0, 2, {10, kNaN, 0, 0}));
    // A second key of the channel starts where the first ends.
    t.keys.push_back(Curve(key::kPosition, 3, 1, {20, kNaN, kNaN, 0}));
    t.keys.push_back(Curve(key::kColor, 0, 1, {kNaN, kNaN, kNaN, 0}));
    // Half of the curve of length 2: x = 0 + 10 * 1 / 2 = 5, while y stays at the base's 3. The
    // colour curve is complete, with alpha 0 and red still 1.
    puppet->Update(1.0);
    EXPECT_FLOAT_EQ(puppet->GetPosition().x, 5);
    EXPECT_FLOAT_EQ(puppet->GetPosition().y, 3);
    EXPECT_FLOAT_EQ(puppet->GetColor()[3], 0);
    EXPECT_FLOAT_EQ(puppet->GetColor()[0], 1);
    EXPECT_FLOAT_EQ(puppet->GetScale().x, 1);  // the base's scale is applied too
    // Elapsed 3.5 lies half way through the second key, which runs from the 10 the first one
    // reached: 10 + (20 - 10) * 0.5 = 15.
    puppet->Update(2.5);
    EXPECT_FLOAT_EQ(puppet->GetPosition().x, 15);
    // The step is scaled by the object's time scale.
    puppet->SetTimeScale(0.25);
    puppet->Update(2.0);
    EXPECT_FLOAT_EQ(puppet->GetPosition().x, 20);
    EXPECT_DOUBLE_EQ(t.elapsed, 4.0);
    // A negative or resting update leaves the timeline where it is.
    puppet->Update(-1);
    puppet->flags = 0;
    puppet->Update(1);
    EXPECT_DOUBLE_EQ(t.elapsed, 4.0);
}

TEST_F(ObjectTimelineTest, AnEasingShapesTheCurve) {
    mirabek::TimelineRecord& t = Timeline(puppet);
    mirabek::TimelineKey k = Curve(key::kRotation, 0, 1, {0, 4, 0, 0});
    // At progress 0.5 the easing gives 0.25, and 0.25 of the way from 0 to 4 is 1; a straight
    // curve would give 2.
    k.easing = [](double u) { return static_cast<float>(u * u); };
    t.keys.push_back(k);
    puppet->Update(0.5);
    EXPECT_FLOAT_EQ(puppet->GetRotation().y, 1);
    EXPECT_FLOAT_EQ(mirabek::EaseByScript("", 0.3), 0.3f);
    EXPECT_FLOAT_EQ(mirabek::EaseByScript("no_engine_here", 0.3), 0.3f);
}

// All keys share the start 0.5, and the updates take elapsed to 0.4, 0.8 and 1.2, so only the
// middle one crosses it.
TEST_F(ObjectTimelineTest, FiredKeysActOnceAsTheirStartIsPassed) {
    mirabek::TimelineRecord& t = Timeline(puppet);
    mirabek::TimelineKey scale = Key(key::kTimeScale, 0.5);
    scale.time_scale = 2;
    t.keys.push_back(scale);
    mirabek::TimelineKey hide = Key(key::kDrawFlag, 0.5);
    hide.byte = 2;  // only bit 0 counts: cleared
    t.keys.push_back(hide);
    mirabek::TimelineKey remove = Key(key::kRemoveFlag, 0.5);
    remove.byte = 1;
    t.keys.push_back(remove);
    mirabek::TimelineKey value = Key(key::kUserValue, 0.5);
    value.index = 2;
    value.value = 9;
    t.keys.push_back(value);
    mirabek::TimelineKey wild = Key(key::kUserValue, 0.5);  // an index from data beyond the cap
    // Growing the value list to this index would ask for over a billion entries; the key is
    // dropped and the list keeps the three that index 2 needs.
    wild.index = 1 << 30;
    t.keys.push_back(wild);
    mirabek::TimelineKey motion = Key(key::kMotion, 0.5);
    // snprintf turns %% into %, so the stored name is RUN_%d. It must reach PlayMotion as plain
    // text and not be used as a format again.
    std::snprintf(motion.motion, sizeof motion.motion, "RUN_%%d");
    motion.loop = true;
    t.keys.push_back(motion);

    puppet->Update(0.4);
    EXPECT_EQ(puppet->GetTimeScale(), 1);
    puppet->Update(0.4);  // passes 0.5
    EXPECT_EQ(puppet->GetTimeScale(), 2);
    EXPECT_EQ(puppet->flags, mirabek::object_flag::kUpdate | mirabek::object_flag::kRemove);
    EXPECT_EQ(puppet->user_values(), (std::vector<int32_t>{0, 0, 9}));
    // The motion is reset before it is played, and it starts 0.3 in because the update ended at
    // 0.8, that far past the key's 0.5.
    EXPECT_EQ(puppet->calls, (std::vector<std::string>{"reset", "RUN_%d loop 0.300000"}));
    puppet->SetTimeScale(1);
    puppet->flags = mirabek::object_flag::kUpdate;
    puppet->Update(0.4);
    EXPECT_EQ(puppet->GetTimeScale(), 1);
    EXPECT_EQ(puppet->flags, mirabek::object_flag::kUpdate);
    EXPECT_EQ(puppet->calls.size(), 2u);
}

TEST_F(ObjectTimelineTest, TheEndKeyRemovesTheTimelineAfterItsUpdate) {
    mirabek::TimelineRecord& t = Timeline(puppet);
    t.keys.push_back(Curve(key::kPosition, 0, 4, {8, kNaN, 0, 0}));
    t.keys.push_back(Key(key::kEnd, 3));
    puppet->Update(3.0);  // the end key's start is not passed yet
    EXPECT_NE(mirabek::FindTimeline(puppet.get()), nullptr);
    // Elapsed 3.5 passes the end key. The curve is still applied first, 8 * 3.5 / 4 = 7, and then
    // the record leaves the list, so t must not be used below.
    puppet->Update(0.5);
    EXPECT_FLOAT_EQ(puppet->GetPosition().x, 7);
    EXPECT_EQ(mirabek::FindTimeline(puppet.get()), nullptr);
    EXPECT_FALSE(mirabek::RunTimeline(*puppet, 0.5));
    puppet->Update(0.5);
    EXPECT_FLOAT_EQ(puppet->GetPosition().x, 7);

    // A record without keys goes at its first run.
    Timeline(puppet);
    // True means a timeline was found and run, even though this run also removes it; above, with
    // none in the list, the result is false.
    EXPECT_TRUE(mirabek::RunTimeline(*puppet, 0.1));
    EXPECT_TRUE(mirabek::ObjectTimelines().empty());
}

TEST_F(ObjectTimelineTest, ARestoredStateBecomesTheBaseOfLaterKeys) {
    mirabek::TimelineRecord& t = Timeline(puppet);
    puppet->SetPosition(4, 0, 0);
    t.base.position = {4, 0, 0};
    t.keys.push_back(Key(key::kSaveState, 0));
    t.keys.push_back(Key(key::kRestoreState, 1));
    t.keys.push_back(Curve(key::kPosition, 1, 1, {kNaN, 10, kNaN, 0}));
    puppet->Update(0.5);
    puppet->SetPosition(-1, -1, -1);
    EXPECT_FLOAT_EQ(puppet->saved.x, 4);
    // Elapsed goes to 1.5 and passes the restore key at 1. The curve then rises from the restored
    // y of 0: 10 * 0.5 = 5, with x left at 4.
    puppet->Update(1.0);
    EXPECT_FLOAT_EQ(puppet->GetPosition().x, 4);
    EXPECT_FLOAT_EQ(puppet->GetPosition().y, 5);
}

TEST_F(ObjectTimelineTest, RecordsOfDestroyedObjectsNeverMatch) {
    auto gone = std::make_shared<mirabek::CObject>();
    const mirabek::CObject* address = gone.get();
    Timeline(gone).keys.push_back(Key(key::kEnd, 0));
    Timeline(puppet).keys.push_back(Key(key::kEnd, 0));
    gone.reset();
    EXPECT_EQ(mirabek::FindTimeline(address), nullptr);
    EXPECT_FALSE(mirabek::RemoveTimeline(address));
    EXPECT_TRUE(mirabek::RemoveTimeline(puppet.get()));
    // The dead object's record is still listed: neither lookup nor removal by its old address
    // touches it.
    EXPECT_EQ(mirabek::ObjectTimelines().size(), 1u);
}

// Easing by a global script function, with the engine's own sandbox.
class ScriptEasingTest : public graphics_test::GraphicsTest {
protected:
    void TearDown() override {
        StopScriptEngine();
        GraphicsTest::TearDown();
    }
};

TEST_F(ScriptEasingTest, TheScriptFunctionShapesTheProgress) {
    sandbox_.WriteFile("program/script/_global.lua",
                       "function ease_half(u) return u * 0.5 end\n"
                       "function ease_text(u) return 'fast' end\n"
                       "function ease_broken(u) error('no curve') end\n");
    ResetScriptInitFlagForTests();
    ASSERT_TRUE(StartScriptEngine());
    EXPECT_FLOAT_EQ(mirabek::EaseByScript("ease_half", 0.5), 0.25f);
    // A result that is not a number counts as 0, whereas an error or an unknown function falls
    // back to the plain progress.
    EXPECT_FLOAT_EQ(mirabek::EaseByScript("ease_text", 0.5), 0.0f);
    EXPECT_FLOAT_EQ(mirabek::EaseByScript("ease_broken", 0.5), 0.5f);
    EXPECT_FLOAT_EQ(mirabek::EaseByScript("ease_missing", 0.5), 0.5f);
    EXPECT_FLOAT_EQ(mirabek::EaseByScript("", 0.5), 0.5f);

    auto object = std::make_shared<mirabek::CObject>();
    auto record = std::make_shared<mirabek::TimelineRecord>();
    record->object = object;
    mirabek::TimelineKey k;
    k.kind = mirabek::timeline_key::kOffset;
    k.duration = 1;
    k.target = {0, 0, 8, 0};
    k.easing_script = "ease_half";
    record->keys.push_back(k);
    mirabek::ObjectTimelines().push_back(record);
    // Progress is 1 here, yet the end is eased too: ease_half(1) = 0.5, so z is 8 * 0.5 = 4 and
    // not the target.
    object->Update(1.0);
    EXPECT_FLOAT_EQ(object->GetOffset().z, 4);
    // This fixture's TearDown does not clear the shared list, so the test does it.
    mirabek::ObjectTimelines().clear();
}

}  // namespace object_timeline_test
