// The camera follow, look-at, view and perspective requests, the fading lights and
// the music modes over the core's 3D layer; the voices and the speaker queue with a
// recording sound service and a hand-set clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "battle/actors/camera.h"
#include "battle/actors/voices.h"
#include "field/subset_draw.h"
#include "tests/battle/actors_fixture.h"

namespace quenlow::battle_testing {
namespace camera_voices_test {

// Compares each part within the few units in the last place that EXPECT_FLOAT_EQ allows. A failure
// is reported at these lines and not at the caller's.
void ExpectSame(const platform::d3d::Vector3& a, const platform::d3d::Vector3& b) {
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
}

using Interface::vec3;

class CameraTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        Records({ActorRecordSpec{}});
        // The defaults differ from one another so that a test can tell which one was used: look-at
        // speeds of 10 are the far ones and 4 the near ones, and the last three far speeds belong
        // to the view values, so camera_follow[3] becomes 11.
        auto& d = facade->implement->camera.defaults;
        d.known = true;
        d.yaw = 1.0f, d.pitch = 0.5f, d.distance = 100.0f, d.fov = 0.8f, d.aspect = 1.5f;
        d.far_speeds = {10, 10, 10, 11, 12, 13};
        d.near_speeds = {4, 4, 4};
        d.perspective_speeds = {7, 8};
    }
    core::has_3d_t::implement_t& Layer() { return layer3d->layer(); }
    void Run(Interface::node_ptr n) { Main(std::move(n)); }
    // The point that was asked for, not the one the camera is at. Tests place the camera through
    // view.camera.at and read the outcome here, so target_camera must be set by then.
    const vec3& Requested() { return Layer().target_camera->at; }
    std::array<float, 3> Speeds() {
        const float* f = Layer().view.camera_follow;
        return {f[0], f[1], f[2]};
    }
};

// A regard_state of 1 means locked and -1 still travelling. The camera starts exactly on the
// actor, so the first regard locks at once, and a locked update asks for the actor's position with
// all three speeds 0.
TEST_F(CameraTest, ARegardLocksOnAnActorUnderTheCameraAndKeepsTheLockWhenStartedAgain) {
    auto a = Add(7);
    Layer().view.camera.at = a->drawn_position;
    Run(facade->regard(7));
    EXPECT_EQ(facade->implement->camera.regard_state, 1);
    facade->implement->update_regard();
    ExpectSame(Requested(), a->drawn_position);
    EXPECT_EQ(Speeds(), (std::array<float, 3>{0, 0, 0}));

    // Moved away by another request: the lock stays, also through a second regard.
    Layer().view.camera.at = a->drawn_position + vec3{30, 0, 0};
    // At 30 units away a fresh regard would travel and give -1, so a state of 1 shows that the
    // second request for the same unit kept the old lock.
    Run(facade->regard(7));
    EXPECT_EQ(facade->implement->camera.regard_state, 1);
    Run(facade->end_regard());
    EXPECT_FALSE(facade->implement->is_regarding());
    // A unit without an actor ends any regard.
    Run(facade->regard(7));
    Run(facade->regard(99));
    EXPECT_FALSE(facade->implement->is_regarding());
}

TEST_F(CameraTest, ATravellingRegardSlowsWithTheSquareRootOfTheDistanceButNotBelowAQuarter) {
    struct Case {
        float distance;
        std::array<float, 3> speeds;
    };
    // The results fit the near speed 4 times the square root of distance / 5: 1.25 gives 4 * 0.5 =
    // 2, while 0.1 gives about 0.57 and is raised to a quarter of 4, which is 1. At 20 the far
    // speeds of 10 apply, and at 0.0005 the camera is close enough to lock, with speeds 0.
    const Case cases[] = {{1.25f, {2, 2, 2}}, {0.1f, {1, 1, 1}}, {20.0f, {10, 10, 10}}, {0.0005f, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        auto a = Add(7);
        Layer().view.camera.at = a->drawn_position + vec3{c.distance, 0, 0};
        // Without this the regard of the case before would still be held, and a lock on the same
        // unit survives a new request, so the state would not be worked out from the new distance.
        facade->implement->camera.regard_target.reset();
        Run(facade->regard(7));
        if (c.distance > 0.001f) {
            EXPECT_EQ(facade->implement->camera.regard_state, -1);
        }
        facade->implement->update_regard();
        ExpectSame(Requested(), a->drawn_position);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Speeds()[i], c.speeds[i]);
    }
}

TEST_F(CameraTest, AWalkingActorIsLedAlongItsLastHorizontalMoveUntilItStops) {
    auto a = Add(7);
    Layer().view.camera.at = a->drawn_position + vec3{40, 0, 0};
    Run(facade->regard(7));
    auto token = std::make_shared<int>(0);
    // The actor counts as walking while this token lives. The list must not keep it alive, as the
    // reset further down is what ends the walk.
    a->moving_tokens.push_back(token);
    const vec3 start = a->drawn_position;
    a->drawn_position = start + vec3{0, 0, 1};
    facade->implement->update_regard();
    // The move since the last update was (0, 0, 1), so the lead of 2.5 points along z and is added
    // to the position already reached: start.z + 1 + 2.5. With no sideways move, x gets no lead.
    EXPECT_FLOAT_EQ(Requested().z, start.z + 1 + 2.5f);
    EXPECT_FLOAT_EQ(Requested().x, start.x);
    // Standing still while the token lives keeps the lead.
    Layer().view.camera.at = start + vec3{40, 0, 0};
    facade->implement->update_regard();
    // The actor has not moved since the last update, so there is no new direction to read; the
    // remembered one must still give the same point.
    EXPECT_FLOAT_EQ(Requested().z, start.z + 1 + 2.5f);
    token.reset();
    Layer().view.camera.at = start + vec3{40, 0, 0};
    facade->implement->update_regard();
    // With the token gone the request falls back to the actor's own position, and the lead is
    // cleared so that it cannot carry over into a later walk.
    ExpectSame(Requested(), a->drawn_position);
    EXPECT_FALSE(facade->implement->camera.lead_active);
}

// The walls fade for the feet of the figure the camera follows and of the party's
// figures (the player's marker kind 13, a companion's 12), not for the look-at point
// alone; a foe's feet are not kept, and the list goes with the battle's actors.
TEST_F(CameraTest, TheFollowedAndThePartysFiguresAreHandedToTheWallsFade) {
    const auto add = [&](int32_t unit, int32_t marker_kind, stratum::cell_t cell) {
        Interface::unit_actor_init_t init;
        init.unit = unit;
        init.record_key = 1;
        init.cell = cell;
        init.direction = 0;
        init.marker_kind = marker_kind;
        return facade->implement->add_actor(&init);
    };
    // The foe and the followed figure share marker kind 7, so only the regard on unit 4 can bring
    // the latter into the list.
    const auto player = add(1, 13, {2, 3}), companion = add(2, 12, {3, 3}), foe = add(3, 7, {5, 5}),
               followed = add(4, 7, {6, 6});
    Run(facade->regard(4));
    // The list is filled by the per-frame step, so neither adding the actors nor the regard is
    // enough on its own.
    Step(1.0 / 60.0);
    std::vector<vec3> figures = field::FadeFigures();
    // Exact comparison is right here, as the list should hold the drawn positions themselves.
    // Counting also catches a figure listed twice, for example one that is both followed and in
    // the party.
    const auto listed = [&figures](const vec3& p) {
        return std::count_if(figures.begin(), figures.end(),
                             [&p](const vec3& f) { return f.x == p.x && f.y == p.y && f.z == p.z; });
    };
    EXPECT_EQ(figures.size(), 3u);
    EXPECT_EQ(listed(player->drawn_position), 1);
    EXPECT_EQ(listed(companion->drawn_position), 1);
    EXPECT_EQ(listed(followed->drawn_position), 1);
    EXPECT_EQ(listed(foe->drawn_position), 0);
    // The companion walks on: her feet are followed from the next frame.
    companion->drawn_position = companion->drawn_position + vec3{0, 0, 2.5f};
    Step(1.0 / 60.0);
    figures = field::FadeFigures();
    EXPECT_EQ(listed(companion->drawn_position), 1);
    // The list belongs to the field code and outlives the facade, so the facade's end has to empty
    // it; otherwise walls would go on fading for figures that are gone.
    facade.reset();
    EXPECT_TRUE(field::FadeFigures().empty()) << "the battle's figures outlived it";
}

TEST_F(CameraTest, LookAtRequestsTakeTheirPointAndIgnoreMissingCoordinates) {
    Layer().writable_camera().at = {1, 2, 3};
    // One unset coordinate voids the whole request: the valid 4 is not used either, and the point
    // set above stays.
    Run(facade->look_at3(0, {stratum::kUnsetCoord, 4}, 1.0f, 3.0f));
    ExpectSame(Requested(), (vec3{1, 2, 3}));
    Run(facade->look_at_world(0, {5, 6, 7}, 3.0f));
    ExpectSame(Requested(), (vec3{5, 6, 7}));
    EXPECT_EQ(Speeds(), (std::array<float, 3>{3, 3, 3}));
    // Fractional cell (4.5, 2) on a 10 × 10 floor; NaN height is 0; far speeds.
    Run(facade->look_at(0, {4.5f, 2.0f}, kNaNf));
    // The floor is centred on the origin with cells 5 units wide, and rows run against z. Cell
    // (4.5, 2) gives x = (4.5 - 5) * 5 = -2.5 and z = (7 - 5) * 5 = 10.
    EXPECT_FLOAT_EQ(Requested().x, (4.5f - 5.0f) * 5.0f);
    EXPECT_FLOAT_EQ(Requested().y, 0.0f);
    EXPECT_FLOAT_EQ(Requested().z, ((10 - 1 - 2.0f) - 5.0f) * 5.0f);
    EXPECT_EQ(Speeds(), (std::array<float, 3>{10, 10, 10}));
}

TEST_F(CameraTest, ANaNViewValueRestoresItsDefaultOnceAfterASetValue) {
    Run(facade->set_view(0.1f, 0.2f, 50.0f, 2.0f));
    const auto& cam = *Layer().target_camera;
    EXPECT_FLOAT_EQ(cam.yaw, 0.1f);
    EXPECT_FLOAT_EQ(Layer().view.camera_follow[5], 2.0f);
    // Yaw and distance were set by the call before, so NaN brings back 1.0 and 100. A NaN speed
    // takes the far speeds instead, which puts 11 in slot 3.
    Run(facade->set_view(kNaNf, 0.3f, kNaNf, kNaNf));
    EXPECT_FLOAT_EQ(Layer().target_camera->yaw, 1.0f);
    EXPECT_FLOAT_EQ(Layer().target_camera->pitch, 0.3f);
    EXPECT_FLOAT_EQ(Layer().target_camera->distance, 100.0f);
    EXPECT_FLOAT_EQ(Layer().view.camera_follow[3], 11.0f);
    // Stands for a yaw changed by other code after the default was restored. A NaN that restored
    // every time would pull it back to 1.0.
    Layer().writable_camera().yaw = 2.5f;
    Run(facade->set_view(kNaNf, 0.3f, kNaNf, kNaNf));
    EXPECT_FLOAT_EQ(Layer().target_camera->yaw, 2.5f);  // left alone the second time

    // The perspective follows the same rule: a NaN speed takes the default 7, and the NaN field of
    // view in the next call restores 0.8 because 0.6 had been set.
    Run(facade->set_camera(0.6f, kNaNf, kNaNf));
    EXPECT_FLOAT_EQ(Layer().target_perspective->fov_y, 0.6f);
    EXPECT_FLOAT_EQ(Layer().view.perspective_follow[0], 7.0f);
    Run(facade->set_camera(kNaNf, kNaNf, 1.0f));
    EXPECT_FLOAT_EQ(Layer().target_perspective->fov_y, 0.8f);
}

TEST_F(CameraTest, LightsFadeWithTheirOwnersAndFreeTheirSlots) {
    // Frees every slot first, so that the lights below land in slot 0 and then in slot 1.
    for (auto& slot : Layer().view.lights) slot.enabled = 0;
    platform::d3d::Light l;
    l.type = platform::d3d::LightType::Point;
    l.diffuse = {1, 0.5f, 0.25f, 1};
    l.position = {std::nanf(""), 2, 3};

    // At full strength at once; a NaN position part becomes 0.
    auto steady = std::make_shared<int>(0);
    Run(facade->light(steady, l, 0.0, 0.0));
    EXPECT_EQ(Layer().view.lights[0].enabled, 1);
    EXPECT_FLOAT_EQ(Layer().view.lights[0].light.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(Layer().view.lights[0].light.position.x, 0.0f);

    // The owner dies half-way through the fade-in: the fade-out starts at half.
    auto owner = std::make_shared<int>(0);
    // The last two arguments are the fade-in and fade-out times in seconds. With a fade-in of 1
    // the light holds its slot at once but starts black.
    Run(facade->light(owner, l, 1.0, 1.0));
    EXPECT_FLOAT_EQ(Layer().view.lights[1].light.diffuse.r, 0.0f);
    Step(0.5);
    EXPECT_FLOAT_EQ(Layer().view.lights[1].light.diffuse.r, 0.5f);
    owner.reset();
    Step(0.5);
    // The fade-out takes its full second from whatever strength it starts at: half of it leaves
    // 0.5 * 0.5 = 0.25. Running the fade-in backwards would already have reached 0 here.
    EXPECT_FLOAT_EQ(Layer().view.lights[1].light.diffuse.r, 0.25f);
    Step(0.6);
    EXPECT_EQ(Layer().view.lights[1].enabled, 0);

    // Fade-out 0: gone on the first running step after the owner died.
    steady.reset();
    // A paused step must not end the light, although its owner is already dead.
    Step(0.0, false);
    EXPECT_EQ(Layer().view.lights[0].enabled, 1);
    Step(0.01);
    EXPECT_EQ(Layer().view.lights[0].enabled, 0);

    // Every slot in use: nothing is lit and the owner is not watched.
    for (auto& slot : Layer().view.lights) slot.enabled = 1;
    auto late = std::make_shared<int>(0);
    // Watching an owner takes a node in the core, so an unchanged count shows that no watch was
    // started.
    const size_t nodes = core->nodes.size();
    Run(facade->light(late, l, 0.0, 0.0));
    EXPECT_EQ(core->nodes.size(), nodes);
    Run(facade->light(nullptr, l, 0.0, 0.0));
    EXPECT_EQ(core->nodes.size(), nodes);
}

class FakeMusic : public Interface::music_service_i {
public:
    int32_t music_variable() override { return variable; }
    bool saved_music(int32_t& n) override {
        n = saved;
        return has_section;
    }
    void store_saved_music(int32_t n) override { saved = n; }
    void fade_music_volume(int32_t percent, double seconds) override {
        // Keeps three characters of the six-decimal text, so 0.3 is logged as "0.3". This cuts and
        // does not round.
        calls.push_back("fade " + std::to_string(percent) + " " + std::to_string(seconds).substr(0, 3));
    }
    void stop_scenario_music() override { calls.push_back("stop"); }
    void play_music_number(int32_t n, int32_t a, int32_t b) override {
        calls.push_back("play " + std::to_string(n) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    int32_t variable = 0, saved = 0;
    bool has_section = true;
    std::vector<std::string> calls;
};

TEST_F(CameraTest, MusicModesPauseAndBringBackTheSavedPiece) {
    FakeMusic music;
    Interface::music_service() = &music;
    music.saved = 12;
    Run(facade->music_control(0));  // "MusicNo" 0 keeps the saved number
    EXPECT_EQ(music.saved, 12);
    music.variable = 5;
    // A non-zero variable replaces the saved number, so 5 takes the place of 12.
    Run(facade->music_control(0));
    EXPECT_EQ(music.saved, 5);
    Run(facade->music_control(2));
    Run(facade->music_control(1));
    Run(facade->music_control(9));
    music.has_section = false;
    Run(facade->music_control(2));
    // One list holds the calls of all six requests in order, so an extra call anywhere fails the
    // test. The only play carries 5, the number stored by the second request.
    EXPECT_EQ(music.calls,
              (std::vector<std::string>{"fade 0 0.3", "fade 0 0.3", "stop", "play 5 2 100", "stop", "stop"}));
    // The slot outlives this test while music is a local, so it must be cleared before the
    // function returns.
    Interface::music_service() = nullptr;
}

// ---- voices ------------------------------------------------------------------------------------

class FakeVoices : public Interface::voice_sound_i {
public:
    bool muted() override { return is_muted; }
    bool play_exact(const sound::voice_t& v) override {
        if (!known(v)) return false;
        played.push_back(v);
        return true;
    }
    // Takes the first playable candidate in list order, which keeps the results predictable. When
    // none can play, chosen is left untouched.
    bool play_one(const std::vector<sound::voice_t>& candidates, sound::voice_t& chosen) override {
        for (const auto& v : candidates)
            if (known(v)) {
                chosen = v;
                played.push_back(v);
                return true;
            }
        return false;
    }
    void play_effect(const char* name) override { effects.emplace_back(name); }
    // The set lists what is missing, so with an empty set every voice can play.
    bool known(const sound::voice_t& v) const { return !records.count({v.line, v.category}); }

    std::set<std::pair<int32_t, int32_t>> records;  // speaker and category WITHOUT a record
    std::vector<sound::voice_t> played;
    std::vector<std::string> effects;
    bool is_muted = false;
};

class VoiceTest : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        Interface::voice_sound_slot() = &sound;
        saved_clock = Interface::voice_clock();
        // The clock captures this fixture, and like the sound slot and the busy times it is shared
        // state; TearDown must undo all three before the fixture is destroyed.
        Interface::voice_clock() = [this] { return now; };
        Interface::speak_t::busy_until().clear();
    }
    void TearDown() override {
        Interface::voice_clock() = saved_clock;
        Interface::voice_sound_slot() = nullptr;
        Interface::speak_t::busy_until().clear();
        ActorsTest::TearDown();
    }
    void Voice(int32_t speaker, int32_t category, Interface::follow_ups_t f = {}) {
        Main(facade->voice(speaker, category, f));
    }
    std::vector<std::pair<int32_t, int32_t>> Played() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& v : sound.played) out.emplace_back(v.line, v.category);
        return out;
    }
    // One per-frame pass after the clock moved (paused: the queue runs by real time).
    void Pass(double seconds) {
        now += seconds;
        Step(0.0, false);
    }
    FakeVoices sound;
    // Starts well above 0, because a speaker without an entry in busy_until reads as 0 and has to
    // count as free.
    double now = 100.0;
    std::function<double()> saved_clock;
};

TEST_F(VoiceTest, ThrottledVoicesOfOneSpeakerWaitForItsBusyTimeInOrder) {
    Voice(1, 2);
    Voice(1, 20);
    Voice(2, 2);  // another speaker: at once
    EXPECT_EQ(Played(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 2}}));
    // Speaker 1 is still busy after 0.2 seconds and free after 0.25 in all, so category 20 starts
    // only on the second pass.
    Pass(0.2);
    EXPECT_EQ(sound.played.size(), 2u);
    Voice(1, 0);  // category 0: nothing
    Pass(0.05);
    EXPECT_EQ(Played().back(), std::make_pair(1, 20));
    // An immediate voice starts for a busy speaker and never shortens its busy time.
    Interface::speak_t::busy_until()[1] = now + 5.0;
    // Category 3 is immediate and ignores the busy time. Its own, shorter busy time must not
    // overwrite the 5 seconds set above, or waiting voices would start too early.
    Voice(1, 3);
    EXPECT_EQ(Played().back(), std::make_pair(1, 3));
    EXPECT_DOUBLE_EQ(Interface::speak_t::busy_until()[1], now + 5.0);
    // The queue node goes once nothing waits; a later throttled request makes a new one.
    Pass(0.0);
    EXPECT_EQ(Interface::speak_t::current(), nullptr);
}

TEST_F(VoiceTest, AVoiceForAFreeSpeakerWithWaitingEntriesQueuesBehindThem) {
    Voice(1, 2);
    Voice(1, 21);
    Pass(0.3);  // 21 starts
    Voice(1, 22);
    Voice(1, 23);
    Interface::speak_t::busy_until()[1] = 0;  // free, but 23 waits behind 22
    // The speaker is free at this moment, so a check of the busy time alone would start 24 ahead
    // of 22 and 23.
    Voice(1, 24);
    // Starts 22 at once, as the busy time was cleared. That makes the speaker busy again, so 23
    // and 24 need a pass of 0.3 seconds each.
    Pass(0.0);
    Pass(0.3);
    Pass(0.3);
    EXPECT_EQ(Played(),
              (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 21}, {1, 22}, {1, 23}, {1, 24}}));
}

TEST_F(VoiceTest, CandidateListsPlayOneImmediateVoiceAndOneThrottledVoicePerSpeaker) {
    // Categories 3 and 4 are immediate, 2, 15 and 16 throttled. Speaker 3 appears twice among the
    // throttled ones but may speak only once.
    auto list = std::make_shared<std::vector<sound::voice_t>>(
        std::vector<sound::voice_t>{{1, 0, 3}, {2, 0, 4}, {3, 0, 2}, {4, 0, 15}, {3, 0, 16}});
    Main(facade->speak(list, {}));
    auto played = Played();
    const auto immediate = std::count_if(played.begin(), played.end(),
                                         [](const auto& p) { return !Interface::voice_throttled(p.second); });
    EXPECT_EQ(immediate, 1);
    EXPECT_EQ(played.size(), 3u);  // one immediate, one of speaker 3, one of speaker 4
    // The call changes the caller's list: the two immediate candidates are taken out of it.
    EXPECT_EQ(list->size(), 3u);   // the throttled candidates stay in the shared list

    // Immediate candidates only: no queue node.
    sound.played.clear();
    // Lets the queue node left by the first half go, so that the second null check speaks for
    // speak_subject alone.
    Pass(0.0);
    ASSERT_EQ(Interface::speak_t::current(), nullptr);
    Main(facade->speak_subject({{5, 0, 1}, {6, 0, 5}}, {}));
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(Interface::speak_t::current(), nullptr);
}

TEST_F(VoiceTest, FollowUpsAndTheShoutEffectComeOnlyWithAVoiceThatStarts) {
    struct Case {
        int32_t category;
        bool has_record;
        std::vector<std::string> effects;
        bool follow_up_now;
    };
    const Case cases[] = {
        {33, true, {"sc025"}, false},
        {34, false, {}, false},
        {5, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        sound.played.clear();
        sound.effects.clear();
        sound.records.clear();
        Interface::speak_t::busy_until().clear();
        if (!c.has_record) sound.records.insert({1, c.category});
        // The follow-up of speaker 2 is immediate (6) for category 5, else throttled (2).
        const int32_t follow = c.category == 5 ? 6 : 2;
        // Follow-ups are looked up by the category that starts, so the entry under 99 must never
        // be heard.
        Voice(1, c.category, {{c.category, {2, follow}}, {99, {3, 2}}});
        EXPECT_EQ(sound.effects, c.effects);
        if (!c.has_record) {
            EXPECT_TRUE(sound.played.empty());
            continue;
        }
        // The follow-up's speaker is made busy for as long as the first one. A throttled follow-up
        // therefore waits for the pass below, while the immediate 6 has already played.
        EXPECT_DOUBLE_EQ(Interface::speak_t::busy_until()[2], Interface::speak_t::busy_until()[1]);
        EXPECT_EQ(sound.played.size(), c.follow_up_now ? 2u : 1u);
        Pass(0.3);
        EXPECT_EQ(Played().back(), std::make_pair(2, follow));
    }
}

TEST_F(VoiceTest, AWaitingEntryThatCannotPlayIsDroppedAndTheNextTriedInTheSamePass) {
    Voice(1, 2);
    sound.records.insert({1, 20});
    // Asked for while speaker 1 is busy, and without a record. If the pass stopped at this entry,
    // 21 would not be heard after the single Pass below.
    Voice(1, 20);
    Voice(1, 21);
    Pass(0.3);
    EXPECT_EQ(Played(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 21}}));
    // Muted voices play nothing and make nobody busy.
    sound.is_muted = true;
    Interface::speak_t::busy_until().clear();
    Voice(5, 3);
    // Category 3 would start at once if sound were on. Indexing adds a missing speaker as 0.0, so
    // this holds whether or not an entry was made.
    EXPECT_EQ(Interface::speak_t::busy_until()[5], 0.0);
}

}  // namespace camera_voices_test
}  // namespace quenlow::battle_testing
