// The fortune of number 708: three displays 0.3 s apart, pillars at each one's start,
// crosses tinted between the two colours, lightened, and the display's end after 0.4 s.
#include "effects/classes/fortune.h"

#include <gtest/gtest.h>

#include "tests/effects/installed_classes_fixture.h"

namespace fortune_test {

class FortuneTest : public effects_test::InstalledClassesTest {
protected:
    void TearDown() override {
        CEffect::DestroyAll();
        InstalledClassesTest::TearDown();
    }
};

TEST_F(FortuneTest, CrossChannelsSaturateOrRoundAfterLightening) {
    struct Case {
        uint32_t a, b, cross;
    };
    for (const Case& c : {Case{0x10B2C8FF, 0x20FFB2B2, 0xC8FFFFFF}, Case{0x50323232, 0x50323232, 0xC87F7F7F},
                          Case{0x50969696, 0xFF969696, 0xC8E3E3E3}}) {
        pieces_.clear();
        auto fortune = NewEffect<efEffect::CFortune>(platform::d3d::Vector3{0, 0, 0}, c.a, c.b, 0.8, 2.0f);
        Frame(0);
        Frame(0.1);
        ASSERT_EQ(Count("cross_00"), 5u);
        for (const auto& p : pieces_)
            if (p.texture == "cross_00") {
                EXPECT_EQ(p.piece->start.colour, c.cross) << std::hex << c.a;
            }
        CEffect::DestroyAll();
    }
}

TEST_F(FortuneTest, TheTrioStartsItsPillarsAtEachDelayAndEachDisplayEndsAfterFourTenths) {
    EffectRequest r;
    r.id = 708;
    r.power = 2;
    PlayEffect(r);
    ASSERT_EQ(effects_test::AliveEffects<efEffect::CFortune>().size(), 3u);
    Frame(0);
    EXPECT_EQ(Count("effect01"), 2u);  // only the first has started
    EXPECT_EQ(Played("ef107"), 1u);
    const auto pillars = [&] {
        std::vector<CBillboard*> found;
        for (const auto& p : pieces_)
            if (p.texture == "effect01") found.push_back(p.piece.get());
        return found;
    };
    // Red to gold, exactly gold's channels at its end, without the crosses' lightening.
    EXPECT_EQ(pillars()[0]->start.colour, 0x50C83232u);
    EXPECT_FLOAT_EQ(pillars()[0]->channels[CBillboard::kColour].a[1], 0x96 / 255.0f);
    Frame(0.3);
    EXPECT_EQ(Count("effect01"), 4u);
    Frame(0.11);  // 0.41 s for the first: it ends
    EXPECT_EQ(effects_test::AliveEffects<efEffect::CFortune>().size(), 2u);
    Frame(0.3);
    Frame(0.3);
    Frame(0.3);
    EXPECT_EQ(effects_test::AliveEffects<efEffect::CFortune>().size(), 0u);
    EXPECT_EQ(Count("effect01"), 6u);
    EXPECT_EQ(Count("cross_00"), 15u + 5u + 15u);  // a display rains only while its clock is within 0.4 s
}

}  // namespace fortune_test
