// Part rules that need no device: direction modes and sectors with the mirror
// hysteresis, the count and start normalisation of plays, and the effect part's
// effect, started and ended by the drawn alpha.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>

#include "tests/puppet/puppet_fakes.h"

namespace puppet_test {
namespace parts_test {

using namespace quenlow::puppet;

// The tables below give angles in degrees while part.facing takes radians, so 180 becomes about
// 3.14159.
constexpr float kDeg = 3.14159265f / 180.0f;

// Runs the selection for the variants `digits` of "RUN" (style "%s_0").
struct Selector {
    effect_t part{0, true, 0, 0, 0};  // any part kind carries the selection
    std::set<std::string> names;
    // Each digit stands for one existing image: "13" yields RUN_1 and RUN_3, and an empty string
    // leaves no image to be found.
    explicit Selector(const std::string& digits) {
        for (char d : digits) names.insert(std::string("RUN_") + d);
    }
    // The part keeps its selection between calls, so successive calls on one Selector see the
    // mirror hysteresis. The facing has to be set before the selection reads it.
    void face(float degrees) {
        part.facing = degrees * kDeg;
        part.select_direction([&](const counted_string_t& n) { return names.count(n.to_std_string()) != 0; },
                              N("RUN"));
    }
};

TEST(PartDirection, ModesComeFromTheVariantsThatExist) {
    struct Case {
        const char* digits;
        int mode;
    };
    // An incomplete set falls back to a smaller mode. "0123" lacks 4 but still has 1 and 3, so it
    // gets mode 2; "02" is left with 0 alone, mode 1; "12" offers neither 0 nor the pair 1 and 3,
    // so mode 0.
    for (const Case& c : {Case{"01234", 4}, Case{"13", 2}, Case{"0123", 2}, Case{"024", 3}, Case{"0", 1},
                          Case{"02", 1}, Case{"", 0}, Case{"12", 0}}) {
        Selector s(c.digits);
        s.face(0);
        EXPECT_EQ(s.part.direction_mode, c.mode) << c.digits;
    }
    // The style "%s_00" replaces the last digit.
    effect_t part(0, true, 0, 0, 0);
    part.suffix_style = 1;
    EXPECT_EQ(part.variant(N("RUN"), 3).to_std_string(), "RUN_03");
}

TEST(PartDirection, SectorsPickIndexAndMirror) {
    struct Case {
        const char* digits;
        float facing;  // degrees (the offset of one degree is added)
        int index;
        bool mirror;
    };
    // Images cover half the circle and the mirror supplies the rest: with "01234", 90° and 270°
    // both show index 2, flipped only at 90°. With "13" the front uses 3 and everything else here
    // uses 1.
    for (const Case& c : {
             Case{"01234", 0, 4, false},
             Case{"01234", 90, 2, true},
             Case{"01234", 180, 0, false},
             Case{"01234", 270, 2, false},
             Case{"01234", 135, 1, true},
             Case{"024", 0, 4, false},
             Case{"024", 90, 2, true},
             Case{"024", 270, 2, false},
             Case{"13", 90, 1, true},
             Case{"13", 270, 1, false},
             Case{"13", 0, 3, false},
             Case{"13", 180, 1, false},
         }) {
        // A fresh Selector for each row keeps the mirror state of the previous row out of the
        // result.
        Selector s(c.digits);
        s.face(c.facing);
        EXPECT_EQ(s.part.direction_index, c.index) << c.digits << " " << c.facing;
        EXPECT_EQ(s.part.selection_mirror, c.mirror) << c.digits << " " << c.facing;
        EXPECT_EQ(s.part.resolved(N("RUN")).to_std_string(), "RUN_" + std::to_string(c.index));
    }
}

TEST(PartDirection, SingleImagesFlipWithHysteresisAndTheMirrorBase) {
    // One Selector serves the whole walk, because the outcome at an angle depends on the steps
    // before it.
    Selector s("0");
    // (facing, mirrored after) in order: the flip needs 15°, the way back 195°.
    const std::pair<float, bool> walk[] = {{10, false}, {13, false}, {15, true},   {100, true},
                                           {190, true}, {193, true}, {195, false}, {200, false}};
    for (const auto& [facing, mirrored] : walk) {
        s.face(facing);
        EXPECT_EQ(s.part.selection_mirror, mirrored) << facing;
        EXPECT_EQ(s.part.direction_index, 0);
    }
    // The walk left the selection unmirrored at 200°, so a true final_mirror here comes from the
    // base.
    s.part.mirror_base = true;
    s.face(200);
    EXPECT_TRUE(s.part.final_mirror);
}

TEST(PartPlays, CountsAndStartsAreNormalisedAgainstTheLength) {
    struct Case {
        double length, start;
        int count;
        double want_start;
        int want_count;
    };
    const double inf = INFINITY;
    // Whole loops skipped by the start are taken off the count: start 2.5 at length 1 skips two,
    // so 3 becomes 1 and 2 becomes 0. A zero length clears both values, and an infinite one clears
    // the start but keeps the count.
    for (const Case& c :
         {Case{1.0, 2.5, 3, 0.5, 1}, Case{1.0, 2.5, 2, 0.5, 0}, Case{1.0, 0.0, 0, 0.0, 0},
          Case{1.0, DBL_MAX, 4, 1.0, 0}, Case{0.0, 3.0, -2, 0.0, 0}, Case{inf, 3.0, 2, 0.0, 2}}) {
        double start = c.start;
        int32_t count = c.count;
        normalise_count(c.length, &start, &count);
        EXPECT_DOUBLE_EQ(start, c.want_start) << c.length << " " << c.start;
        EXPECT_EQ(count, c.want_count) << c.length << " " << c.start;
    }
    // 5 wraps to 1 in a length of 2, while DBL_MAX yields the length itself and not a remainder.
    EXPECT_DOUBLE_EQ(wrap_start(2.0, 5.0), 1.0);
    EXPECT_DOUBLE_EQ(wrap_start(2.0, DBL_MAX), 2.0);
    EXPECT_DOUBLE_EQ(wrap_start(inf, 5.0), 0.0);
    // The result is random, so the range is sampled: for a length of 4 each draw must lie from 0
    // up to, but not including, 3.
    for (int i = 0; i < 20; ++i) {
        const double r = random_phase_start(4.0);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 3.0);
    }
    EXPECT_EQ(random_phase_start(0), 0.0);
}

TEST(EffectPart, StartsWhenVisibleEndsWhenFadedAndStartsAgain) {
    // Declared outside the inner block so that the service is still installed when the part is
    // destroyed.
    FakeEffects effects;
    auto& lines = effects.log->lines;
    {
        effect_t part(42, false, 3, 1.5f, 2.5f);
        part.facing = 0.5f;
        part.draw(nullptr, {1, 2, 3}, 1, 2, 0, 0, NAN, 0x10FFFFFFu);  // alpha 16: nothing yet
        EXPECT_TRUE(lines.empty());
        part.draw(nullptr, {1, 2, 3}, 1, 2, 0, 0, NAN, 0xFFFFFFFFu);
        ASSERT_EQ(effects.requests.size(), 1u);
        // This refers into the vector, so it must not be read after the second start below, whose
        // push_back may move the elements.
        const effect_request_t& r = effects.requests[0];
        EXPECT_EQ(r.number, 42);
        EXPECT_EQ(r.element, 3);
        EXPECT_FLOAT_EQ(r.power, 2);
        EXPECT_FLOAT_EQ(r.rotation[0], 0.5f);
        EXPECT_FLOAT_EQ(r.param1, 1.5f);
        EXPECT_EQ(lines[0], "play 42 interface");
        EXPECT_EQ(part.request().number, 0);  // taken
        lines.clear();
        part.draw(nullptr, {1, 2, 3}, 1, 2, 0, 0, NAN, 0xFFFFFFFFu);  // unchanged: no calls
        part.draw(nullptr, {7, 2, 3}, 1, 4, 0, 0, NAN, 0xFFFFFFFFu);
        EXPECT_EQ(lines, (std::vector<std::string>{"pos 7", "scale 4"}));
        lines.clear();
        part.draw(nullptr, {7, 2, 3}, 1, 4, 0, 0, NAN, 0x08FFFFFFu);  // faded: the effect ends
        EXPECT_EQ(lines, (std::vector<std::string>{"end"}));
        EXPECT_EQ(part.request().number, 42);
        part.draw(nullptr, {7, 2, 3}, 1, 4, 0, 0, NAN, 0xFFFFFFFFu);  // and starts again
        EXPECT_EQ(effects.requests.size(), 2u);
        // Drops the restart's lines, so that the check after the block sees only what the part's
        // destructor causes.
        lines.clear();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"end"}));  // the part's end releases its effect
}

}  // namespace
}  // namespace puppet_test
