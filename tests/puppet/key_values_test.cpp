// Key look-up, flags, colour blends and corner offsets.
#include "puppet/articulated/key_values.h"

#include <gtest/gtest.h>

#include "tests/support/decimal_comma_locale.h"

namespace puppet_test {
namespace key_values_test {

using namespace quenlow::articulated;
using any::CAny;

// Checks how keyframes turn into values. LookUpKey finds the key for a frame, its successor and
// the rate between them; KeyFloat and KeyBool then reduce that to one value. Colour blends and
// corner offsets take another path: they are parsed from object values and interpolated straight
// between two keyframes. The small builders make keys, attributes and objects in place, and the
// cases mix text with typed numbers because the readers take both.
Keyframe K(int time, CAny value, int ip = kit::kIpLinear) {
    Keyframe k;
    k.time = time;
    k.ip_type = ip;
    k.value = std::move(value);
    return k;
}

// Keys stay in the order given; every caller here passes them by rising time.
Attribute A(std::vector<Keyframe> keys) {
    Attribute a;
    a.keys = std::move(keys);
    return a;
}

CAny O(std::initializer_list<std::pair<const std::string, CAny>> members) {
    return CAny(CAny::object_t(members));
}

TEST(ArticulatedKeys, LookUpAndScalarValues) {
    const Attribute linear = A({K(5, CAny("10")), K(15, CAny(20.0f))});
    const Attribute stepped = A({K(0, CAny(1.0f), kit::kIpNone), K(10, CAny(2.0f))});
    struct Case {
        const Attribute* attr;
        int frame;
        bool in_range;
        float value;
    };
    // Frame 10 lies halfway between keys 5 and 15, so 10 and 20 give 15. Frame 0 still yields the
    // first value but is out of range, while frame 40 holds the last value and counts as in range.
    // The stepped key keeps 1 through frame 9 and changes only on frame 10.
    for (const Case& c :
         {Case{&linear, 0, false, 10}, Case{&linear, 10, true, 15}, Case{&linear, 40, true, 20},
          Case{&stepped, 9, true, 1}, Case{&stepped, 10, true, 2}}) {
        const KeyLookup k = LookUpKey(*c.attr, c.frame);
        EXPECT_EQ(k.in_range, c.in_range) << c.frame;
        EXPECT_FLOAT_EQ(KeyFloat(k).value(), c.value) << c.frame;
    }
    // Before the first key that key is both key and next: rate 1, no extrapolation.
    const KeyLookup before = LookUpKey(linear, 0);
    EXPECT_EQ(before.key, before.next);
    EXPECT_EQ(before.rate, 1.0f);
    EXPECT_FALSE(LookUpKey(A({}), 3).key);
    // The temporary attribute lives to the end of this full expression, so a look-up pointing into
    // its keys is still valid inside KeyFloat. Storing that look-up for a later line would leave
    // it dangling.
    EXPECT_FALSE(KeyFloat(LookUpKey(A({K(0, O({}))}), 0)));  // an object is no number
}

TEST(ArticulatedKeys, FlagsTurnAboveHalfway) {
    const Attribute flip = A({K(0, CAny(false)), K(10, CAny(true))});
    // Frame 5 is a rate of exactly 0.5, which still counts as off; frame 6, at 0.6, is on.
    EXPECT_FALSE(KeyBool(LookUpKey(flip, 5)).value());
    EXPECT_TRUE(KeyBool(LookUpKey(flip, 6)).value());
    EXPECT_TRUE(KeyBool(LookUpKey(A({K(0, CAny("1"))}), 0)).value());
}

TEST(ArticulatedKeys, ColorBlends) {
    const CAny whole = O({{"target", CAny("whole")},
                          {"blendType", CAny("mul")},
                          {"color", O({{"rgba", CAny("FF00FF00")}, {"rate", CAny("0.5")}})}});
    ColorBlend c = ParseColorBlend(whole);
    EXPECT_EQ(c.target, 0);
    EXPECT_EQ(c.blend_mode, kBlendMul);
    // The text is read as alpha, red, green, blue: FF 00 FF 00 is opaque green.
    EXPECT_FLOAT_EQ(c.corners[0].r, 0);
    EXPECT_FLOAT_EQ(c.corners[0].g, 1);
    EXPECT_FLOAT_EQ(c.corners[0].a, 1);
    EXPECT_FLOAT_EQ(c.corners[0].rate, 0.5f);

    const CAny vertex = O({{"target", CAny("vertex")},
                           {"blendType", CAny("add")},
                           {"LT", O({{"rgba", CAny(uint64_t{0x80FF0000})}, {"rate", CAny(1.0f)}})},
                           {"RB", O({{"rgba", CAny("zz")}, {"rate", CAny(0.25f)}})}});
    c = ParseColorBlend(vertex);
    EXPECT_EQ(c.target, 1);
    EXPECT_FLOAT_EQ(c.corners[0].r, 1);
    // Alpha 0x80 is 128 / 255, about 0.502.
    EXPECT_NEAR(c.corners[0].a, 0.502f, 0.001f);
    EXPECT_FLOAT_EQ(c.corners[3].a, 0);  // not hexadecimal: transparent black
    EXPECT_FLOAT_EQ(c.corners[1].r, 1);  // an absent corner keeps the default

    // Whole to vertex: the next key folds to its brightest channels; the result stays whole.
    const ColorBlend mid = InterpolateColorBlend(K(0, whole), K(10, vertex), 0.5f);
    EXPECT_EQ(mid.target, 0);
    // The blend mode comes from the earlier key; the later key's add is not taken over.
    EXPECT_EQ(mid.blend_mode, kBlendMul);
    EXPECT_FLOAT_EQ(mid.corners[0].r, 0.5f);  // 0 → max(1, 1, 1, 0)
    // The later key folds to a rate of 1, so halfway from 0.5 is 0.75.
    EXPECT_FLOAT_EQ(mid.corners[0].rate, 0.75f);
    EXPECT_EQ(ParseColorBlend(CAny("x")).target, 0);
}

TEST(ArticulatedKeys, VertexOffsets) {
    const CAny text = O({{"LT", CAny("1 2")}, {"RB", CAny(CAny::array_t{CAny(3.0f), CAny("4")})}});
    auto v = ParseVertexOffsets(text);
    ASSERT_TRUE(v);
    // Pairs run LT, RT, LB, RB with y negated, so "1 2" is stored as 1, -2. Absent corners stay
    // zero.
    EXPECT_EQ(v->d, (std::array<float, 8>{1, -2, 0, 0, 0, 0, 3, -4}));
    EXPECT_FALSE(ParseVertexOffsets(O({{"LT", CAny("0 0")}})));  // all zero: a plain quad
    EXPECT_FALSE(ParseVertexOffsets(O({{"RT", CAny("1 1")}})));  // no first corner
    auto mid = InterpolateVertexOffsets(K(0, text), K(10, O({{"LT", CAny("3 0")}})), 0.5f);
    ASSERT_TRUE(mid);
    // Halfway from 1 to 3 is 2, and in y halfway from -2 to 0 is -1.
    EXPECT_FLOAT_EQ(mid->d[0], 2);
    EXPECT_FLOAT_EQ(mid->d[1], -1);
    EXPECT_TRUE(InterpolateVertexOffsets(K(0, CAny("x")), K(10, text), 0.5f));  // only one: that one
}

TEST(ArticulatedKeys, ValueToText) {
    EXPECT_EQ(ValueToText(CAny(true)), "true");
    EXPECT_EQ(ValueToText(CAny(int64_t{-3})), "-3");
    EXPECT_EQ(ValueToText(CAny(1.5f)), "1.5");
    EXPECT_EQ(ValueToText(O({{"name", CAny("arm")}}), "name"), "arm");
    EXPECT_EQ(ValueToText(O({}), "name"), "");
    EXPECT_EQ(ValueToText(CAny()), "");
}

// A desktop language that writes "1,5" must not cut a corner's "1.5 -2.25" at the
// point, nor write a value's text with a comma.
TEST(ArticulatedKeys, OffsetsAndTextsUnderADecimalCommaLocale) {
    testing_support::DecimalCommaLocale comma;
    // Without such a locale the case would prove nothing, so it is skipped rather than passed.
    if (!comma.active()) GTEST_SKIP() << comma.why();
    auto v = ParseVertexOffsets(O({{"LT", CAny("1.5 -2.25")}}));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->d[0], 1.5f);
    // The stored y is the negated -2.25. Both numbers are exact in binary, so plain equality
    // works.
    EXPECT_EQ(v->d[1], 2.25f);
    EXPECT_EQ(ValueToText(CAny(1.5f)), "1.5");
    EXPECT_EQ(ValueToText(CAny::Box<double>(0.125)), "0.125");
}

}  // namespace key_values_test
}  // namespace puppet_test
