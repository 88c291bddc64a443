// The yin-yang field of number 701: handed back to its owner, its kinds alternating
// between strong and weak layers, and never ending by itself.
#include <gtest/gtest.h>

#include "effects/classes/yinyang.h"
#include "tests/effects/installed_classes_fixture.h"

namespace yinyang_field_test {

class YinyangFieldTest : public effects_test::InstalledClassesTest {
protected:
    void TearDown() override {
        CEffect::DestroyAll();
        InstalledClassesTest::TearDown();
    }
    // Layer and alpha byte of each recorded piece of the texture, in order.
    std::vector<std::pair<int32_t, uint32_t>> Looks(const std::string& texture) const {
        std::vector<std::pair<int32_t, uint32_t>> looks;
        for (const auto& p : pieces_)
            if (p.texture == texture) looks.emplace_back(p.piece->layer, p.piece->start.colour >> 24);
        return looks;
    }
};

TEST_F(YinyangFieldTest, EachKindAlternatesBetweenItsStrongAndWeakLayers) {
    EffectRequest r;
    r.id = 701;
    r.power = 2;
    auto field = PlayEffect(r);
    ASSERT_NE(dynamic_cast<efEffect::CYinyang*>(field.get()), nullptr);
    Frame(0);
    EXPECT_TRUE(pieces_.empty());
    Frame(0.02);
    EXPECT_TRUE(pieces_.empty());  // nothing before 0.03 s
    Frame(0.2);                    // to 0.22 s: grounds at 0.03 … 0.21, streaks and glows at 0.05 … 0.2
    EXPECT_EQ(Count("yinyang"), 7u);
    EXPECT_EQ(Count("circle_04"), 0u);
    using Seq = std::vector<std::pair<int32_t, uint32_t>>;
    // Streaks are "ball_03" on both layers; glows are "ball_03" strong and "ball_02" weak.
    EXPECT_EQ(Looks("ball_02"), (Seq{{5, 60}, {5, 60}}));
    EXPECT_EQ(Looks("ball_03"), (Seq{{6, 240}, {5, 96}, {6, 240}, {5, 96}, {6, 90}, {6, 90}}));
    // The ground copies differ by 0.015 rad and lie flat.
    std::vector<float> turns;
    for (const auto& p : pieces_)
        if (p.texture == "yinyang") turns.push_back(p.piece->start.rotation);
    EXPECT_NEAR(turns[1] - turns[0], 0.015f, 1e-6f);
    pieces_.clear();
    Frame(0.5);  // passes 0.7 s: the first ring, strong
    Frame(0.7);  // passes 1.4 s: the second, weak
    EXPECT_EQ(Looks("circle_04"), (Seq{{6, 224}, {5, 112}}));
    Frame(30);
    EXPECT_TRUE(field->registered());  // it never ends by itself
}

}  // namespace yinyang_field_test
