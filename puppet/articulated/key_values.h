// Key values of articulated animations: finding the keys in effect at a frame,
// interpolating numbers and flags along the keys' curves, and reading the two
// structured values, the vertex colour blend (VCOL) and the corner offsets (VERT).
// Pure functions; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "puppet/articulated/shared.h"

namespace quenlow::articulated {

// Blend modes of parts and colour blends (the drawing's codes).
enum BlendMode : int32_t { kBlendNone = 0, kBlendMix = 1, kBlendAdd = 2, kBlendSub = 3, kBlendMul = 4 };

struct CornerColor {
    float r = 1, g = 1, b = 1, a = 1, rate = 1;
};

struct ColorBlend {
    int32_t target = 0;  // 0 whole (the first corner counts), 1 vertex
    int32_t blend_mode = kBlendNone;
    std::array<CornerColor, 4> corners;  // LT, RT, LB, RB
};

struct VertexOffsets {
    std::array<float, 8> d{};  // dx, dy per corner LT, RT, LB, RB (pixels)
};

// The keys in effect at a frame.
struct KeyLookup {
    const Keyframe* key = nullptr;   // null: the attribute has no keys
    const Keyframe* next = nullptr;  // null: none after
    bool in_range = false;           // key's time <= frame
    float rate = 0;
};
KeyLookup LookUpKey(const Attribute& attribute, int32_t frame);

float InterpolateScalar(const Keyframe& key, const Keyframe& next, float rate);

// Value conversions; empty when the value has no reading of that kind.
std::optional<float> ValueToFloat(const any::CAny& value);
std::optional<bool> ValueToBool(const any::CAny& value);
std::optional<int64_t> ValueToInt(const any::CAny& value);

// A float attribute's value at the looked-up keys; empty when it does not convert.
std::optional<float> KeyFloat(const KeyLookup& k);
// A flag: interpolated as a number, true above 0.5; otherwise the key's own flag.
std::optional<bool> KeyBool(const KeyLookup& k);

ColorBlend InitColorBlend();
ColorBlend ParseColorBlend(const any::CAny& value);
// Sets r, g, b, a from an AARRGGBB number or hexadecimal text; other kinds change nothing.
void ParseRgba(const any::CAny& value, CornerColor& corner);
ColorBlend InterpolateColorBlend(const Keyframe& key, const Keyframe& next, float rate);

std::optional<VertexOffsets> ParseVertexOffsets(const any::CAny& value);
std::optional<VertexOffsets> InterpolateVertexOffsets(const Keyframe& key, const Keyframe& next, float rate);

// The text of a value, or with a member name of an object's member ("" when absent).
std::string ValueToText(const any::CAny& value, const char* member = nullptr);

}  // namespace quenlow::articulated
