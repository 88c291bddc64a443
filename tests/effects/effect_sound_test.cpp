/*
 * Plays effect sounds into a recording sink and checks loudness, repeat suppression, delays and
 * fades. A request becomes an attenuation from the master level, the current context volume and
 * its own percentage; delayed requests sit on the effect list and start when UpdateAll has carried
 * them past their wait. The volumes and the run mask are globals, so the order of setting them and
 * calling PlayEffectSE matters.
 */
#include "effects/runtime/effect_sound.h"

#include <string>
#include <vector>

#include "effects/runtime/effect_device.h"
#include "sound/volume_settings.h"
#include "tests/effects/recording_device.h"

namespace effects_test {
namespace effect_sound_test {

class EffectSoundTest : public EffectTest {
protected:
    // The attenuations in the order the sounds started, for comparing a whole run at once.
    std::vector<int32_t> Attenuations() const {
        std::vector<int32_t> v;
        for (const auto& p : sound_.plays) v.push_back(p.attenuation);
        return v;
    }
};

TEST_F(EffectSoundTest, VolumeScalesByContextAndMaster) {
    struct Case {
        int32_t master, context, percent, attenuation;  // attenuation 1: nothing played
    };
    // The product of the three volumes is taken on a scale of 10000 and lowered by 10000. 8000 at
    // 100 and 50 percent is 4000, giving −6000. 150 percent is capped at 0 and −20 percent at
    // −10000, which still plays, while a master or context of 0 plays nothing.
    const Case cases[] = {
        {8000, 100, 50, -6000}, {10000, 100, 150, 0}, {10000, 50, 100, -5000},
        {0, 100, 100, 1},       {10000, 0, 100, 1},   {10000, 100, -20, -10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.master) + " " + std::to_string(c.context) + " " +
                     std::to_string(c.percent));
        // The cases play the same name with no frame time between them, so a repeat guard left
        // over from the previous case would swallow the sound.
        ResetEffectRuntime();
        sound_.plays.clear();
        quenlow::sound::volume_settings().sound_effect_level = c.master;
        EffectSEVolume = c.context;
        PlayEffectSE("se010", c.percent, 0);
        if (c.attenuation == 1) {
            EXPECT_TRUE(sound_.plays.empty());
        } else {
            ASSERT_EQ(sound_.plays.size(), 1u);
            EXPECT_EQ(sound_.plays[0].attenuation, c.attenuation);
            EXPECT_EQ(sound_.plays[0].flags, 0xC0u);
            EXPECT_NE(sound_.plays[0].path.find("sound"), std::string::npos);
            EXPECT_NE(sound_.plays[0].path.find("se010"), std::string::npos);
        }
    }
}

// The guard goes by name: a second "hit" is dropped while "other" still plays. Updates of 0
// seconds do not age it.
TEST_F(EffectSoundTest, RepeatGuardWearsOffWithFrameTimeOnly) {
    PlayEffectSE("hit", 100, 0);
    PlayEffectSE("hit", 100, 0);
    PlayEffectSE("other", 100, 0);
    EXPECT_EQ(sound_.plays.size(), 2u);
    CEffect::UpdateAll(0);  // paused
    CEffect::UpdateAll(0);
    PlayEffectSE("hit", 100, 0);
    EXPECT_EQ(sound_.plays.size(), 2u);
    CEffect::UpdateAll(0.03);
    PlayEffectSE("hit", 100, 0);
    EXPECT_EQ(sound_.plays.size(), 2u);
    // 0.06 s since the sound that played is enough. The request dropped at 0.03 s did not restart
    // the guard, or this one would be refused too.
    CEffect::UpdateAll(0.03);
    PlayEffectSE("hit", 100, 0);
    EXPECT_EQ(sound_.plays.size(), 3u);
}

TEST_F(EffectSoundTest, DelayedSoundsWaitInTheirGroupAndKeepTheirCreatorsVolume) {
    EffectSEVolume = 50;
    PlayEffectSE("late", 100, 0.3);
    PlayEffectSE("late", 100, 0.3);  // comes due together with the first: dropped by the guard
    // Raised after "late" was requested but before it plays. Its attenuation is still −5000, so
    // the context volume is taken at the request.
    EffectSEVolume = 100;
    PlayEffectSE("loud", 100, 0.3);
    EXPECT_TRUE(sound_.plays.empty());
    CEffect::UpdateAll(0.2);
    EffectRunMask = CEffect::kGroupInterface;  // the world pauses: the delay stands still
    CEffect::UpdateAll(0.2);
    EXPECT_TRUE(sound_.plays.empty());
    EffectRunMask = 0xFFFFFFFFu;
    // Running time is now 0.2 + 0.2 = 0.4 s, past the 0.3 s wait; the 0.2 s in between did not
    // count because the sounds' group was masked out.
    CEffect::UpdateAll(0.2);
    ASSERT_EQ(sound_.plays.size(), 2u);
    EXPECT_NE(sound_.plays[0].path.find("late"), std::string::npos);
    EXPECT_EQ(Attenuations(), (std::vector<int32_t>{-5000, 0}));
    EXPECT_TRUE(EffectList().size() == EffectFreeSlots().size());  // both deleted after playing
}

TEST_F(EffectSoundTest, DestroyAllDropsPendingSounds) {
    PlayEffectSE("pending", 100, 0.1);
    CEffect::DestroyAll();
    // A whole second is well past the 0.1 s wait, so silence means the sound was removed, not
    // merely late.
    CEffect::UpdateAll(1);
    EXPECT_TRUE(sound_.plays.empty());
}

TEST_F(EffectSoundTest, SoundTasksFadeInAndOut) {
    EffectSoundTask task;
    // The task lasts 1 s: it rises from −10000 to 0 in the first 0.5 s, then falls from 0 towards
    // −4000 in the second half.
    task.duration = 1;
    task.start = task.current = -10000;
    task.target = 0;
    task.fade_in = 0.5;
    task.end = -4000;
    task.fade_out_start = 0.5;
    EXPECT_TRUE(task.Step(0.25));
    EXPECT_EQ(task.current, -5000);
    EXPECT_TRUE(task.Step(0.25));
    EXPECT_EQ(task.current, 0);
    // The fade-in time reads 0 once the target is reached.
    EXPECT_EQ(task.fade_in, 0);
    EXPECT_TRUE(task.Step(0.25));
    // At 0.75 s half of the fade-out has passed, so the level is half way to −4000.
    EXPECT_EQ(task.current, -2000);
    // False tells the caller that the duration is used up and the task can be dropped.
    EXPECT_FALSE(task.Step(0.25));
}

// What the game's start-up installs replaces a stand-in: effect sounds go to the sound
// layer and effects draw on the graphics layer's device.
TEST_F(EffectSoundTest, TheStartUpInstallsTheSoundAndGraphicsLayers) {
    InstallSoundLayerEffectSink();
    InstallGraphicsEffectDevice();
    EXPECT_NE(&EffectSoundSink(), &sound_);
    EXPECT_NE(&EffectDevice(), &device_);
    PlayEffectSE("se010", 100, 0);
    // The sound went to the installed sink, so the fixture's recorder has seen nothing.
    EXPECT_TRUE(sound_.plays.empty());
}

}  // namespace effect_sound_test
}  // namespace effects_test
