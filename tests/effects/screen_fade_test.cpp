// Screen fades: the fill's alpha over the fade's life and the states around it; field
// fades: how long they occupy the list.
#include "effects/basic/screen_fade.h"

#include <memory>

#include "tests/effects/recording_device.h"

namespace effects_test {
namespace screen_fade_test {

namespace d3d = platform::d3d;

using ScreenFadeTest = EffectTest;

// Both bounds are fractions of the 1.5 s life: 0.333 ends the rise at 0.4995 s and 0.666 starts
// the fall at 0.999 s. At 0.25 s the alpha is 255 × 0.25 / 0.4995 = 127.6, cut down to 0x7F.
TEST_F(ScreenFadeTest, AlphaRisesHoldsAndFalls) {
    struct Case {
        uint32_t colour;
        double fade_in_end, fade_out_start;
        double time;
        uint32_t fill;
    };
    // The last two rows are the edges: a colour with alpha 0 stays at alpha 0 even while held, and
    // a rise that ends at 0.0 gives the full 0x80 at time 0.
    const Case cases[] = {
        {0xFF000000u, 0.333, 0.666, 0.25, 0x7F000000u},  {0xFF000000u, 0.333, 0.666, 0.4995, 0xFF000000u},
        {0xFF000000u, 0.333, 0.666, 0.999, 0xFF000000u}, {0xFF000000u, 0.333, 0.666, 1.25, 0x7F000000u},
        {0x00FF8040u, 0.333, 0.666, 0.75, 0x00FF8040u},  {0x80FF8040u, 0.0, 0.666, 0.0, 0x80FF8040u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        auto fade = CreateScreenFade(c.colour, 1.5, c.fade_in_end, c.fade_out_start);
        EXPECT_EQ(fade->category, 8);
        // An effect's first update passes no time, so it is spent here and the next step counts in
        // full.
        CEffect::UpdateAll(0);
        if (c.time > 0) CEffect::UpdateAll(c.time);
        device_.fills.clear();
        CEffect::DrawPass(8, 0xFFFFFFFF);
        EXPECT_EQ(device_.fills, (std::vector<uint32_t>{c.fill}));
        // A fade still listed would add its own fill to the next case's draw.
        fade->Unregister();
    }
}

TEST_F(ScreenFadeTest, StatesAreSetAroundTheFillAndPutBack) {
    device_.render_states[d3d::rs::kSrcBlend] = d3d::blend::kOne;
    device_.render_states[d3d::rs::kDestBlend] = d3d::blend::kOne;
    device_.render_states[d3d::rs::kZWriteEnable] = 1;
    // Only a weak reference is kept, so the pointer expires as soon as the effect list lets go of
    // the fade.
    std::weak_ptr<efEffect::CScreenFade> weak = CreateScreenFade(0xFF000000u, 1.5, 0.333, 0.666);
    CEffect::UpdateAll(0);
    device_.calls.clear();
    CEffect::DrawPass(8, 0xFFFFFFFF);
    std::erase(device_.calls, "world");  // the pass's own
    // Every state set before the fill is put back after it in reverse order. The blends return to
    // the kOne seeded above, which differs from the 5 and 6 the fade sets, so a missing restore
    // would show.
    const std::vector<std::string> want = {"tss 0 1 4", "rs 19 5", "rs 20 6", "rs 7 0",  "rs 14 0",  "fill",
                                           "rs 14 1",   "rs 7 1",  "rs 20 2", "rs 19 2", "tss 0 1 0"};
    EXPECT_EQ(device_.calls, want);
    CEffect::UpdateAll(1.4);
    EXPECT_FALSE(weak.expired());
    CEffect::UpdateAll(0.1);  // 1.5 s
    EXPECT_TRUE(weak.expired());
}

TEST_F(ScreenFadeTest, FieldFadesLiveForTheirDelayAndDuration) {
    // With neither duration nor delay there is nothing to wait for: the result is null and the
    // list stays empty, whatever the level.
    EXPECT_EQ(CreateFieldFade(0, 1.0f, 0), nullptr);
    EXPECT_EQ(CreateFieldFade(0, 0.0f, 0), nullptr);
    EXPECT_EQ(EffectCategoryCount(CEffect::kCategoryNoDraw), 0);
    struct Case {
        double duration, delay;
        int steps;  // of 0.125 s until it is gone
    };
    for (const Case c : {Case{0, 0.5, 4}, Case{1.0, 0, 8}, Case{1.0, 0.5, 12}}) {
        SCOPED_TRACE(c.duration + c.delay);
        std::weak_ptr<efEffect::CFieldFade> weak = CreateFieldFade(c.duration, 0.0f, c.delay);
        EXPECT_EQ(weak.lock()->category, CEffect::kCategoryNoDraw);
        CEffect::UpdateAll(0);
        int steps = 0;
        // A step of 0.125 is exact in binary, so the sums meet the end without rounding: (1.0 +
        // 0.5) / 0.125 = 12 steps. The cap of 100 ends the loop if a fade never goes.
        while (!weak.expired() && steps < 100) {
            CEffect::UpdateAll(0.125);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
    }
}

}  // namespace screen_fade_test
}  // namespace effects_test
