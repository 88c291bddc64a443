/*
 * Turns the loosely typed values of keyframes into numbers, flags, colour blends and corner
 * offsets for a given frame. LookUpKey picks the key in effect, the one after it and the rate
 * between them; the other functions take that result or the two keys. When a next key exists and
 * the rate is not 0, both values are parsed and run along the first key's curve, otherwise the
 * first key's value is used alone. Values that cannot be read give an empty result or a default,
 * and nothing is kept between calls.
 */
#include "puppet/articulated/key_values.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/c_numbers.h"

namespace quenlow::articulated {

namespace {

// This order is also that of the vertices in EvaluatePart, so corner i here colours and moves
// vertex i there.
constexpr const char* kCorners[4] = {"LT", "RT", "LB", "RB"};
constexpr float kByte = 0.003921569f;  // 1/255

// A copy of the key's curve with a Bézier key's times filled in.
kit::Curve CurveFor(const Keyframe& key, const Keyframe& next) {
    // Works on a copy because the key is const and the end time depends on its neighbour.
    kit::Curve c = key.curve;
    if (key.ip_type == kit::kIpBezier) {
        c.start_key_time = static_cast<float>(key.time);
        c.end_key_time = static_cast<float>(next.time);
    }
    return c;
}

float Along(const Keyframe& key, const kit::Curve& curve, float t, float a, float b) {
    return kit::CurveValue(key.ip_type, curve, t, a, b);
}

// Empty means undeformed to the caller, so a part whose offsets are all zero is drawn with four
// vertices and not five.
std::optional<VertexOffsets> NoneWhenZero(std::optional<VertexOffsets> v) {
    if (v && std::all_of(v->d.begin(), v->d.end(), [](float x) { return x == 0.0f; })) return std::nullopt;
    return v;
}

int32_t TargetOf(const any::CAny& v) {
    if (auto i = v.GetInt64()) return static_cast<int32_t>(*i);
    if (auto u = v.GetUInt64()) return static_cast<int32_t>(*u);
    // Unknown text counts as the whole part. Numbers pass through unchecked, so a target other
    // than 0 and 1 is possible.
    if (auto s = v.GetString()) return *s == "whole" ? 0 : *s == "vertex" ? 1 : 0;
    return 0;
}

int32_t BlendOf(const any::CAny& v) {
    if (auto i = v.GetInt64()) return static_cast<int32_t>(*i);
    if (auto u = v.GetUInt64()) return static_cast<int32_t>(*u);
    if (auto s = v.GetString()) {
        if (*s == "mix") return kBlendMix;
        if (*s == "add") return kBlendAdd;
        if (*s == "sub") return kBlendSub;
        if (*s == "mul") return kBlendMul;
    }
    // Unreadable modes become kBlendNone, which BlendColor treats like a mix.
    return 0;
}

// Missing members leave the corner's defaults, so a corner without a rate blends at the full rate
// of 1.
void ParseCorner(const any::CAny& v, CornerColor& corner) {
    if (!v.GetObject()) return;
    ParseRgba(v.Find("rgba"), corner);
    if (auto rate = ValueToFloat(v.Find("rate"))) corner.rate = *rate;
}

// One corner's (dx, dy): an array of two numbers or a text of two numbers.
bool ParseOffset(const any::CAny& v, float& dx, float& dy) {
    if (const any::CAny::array_t* a = v.GetArray()) {
        // x is required, y is not: [3] gives dx = 3 and leaves dy alone, [3, 4] gives 3 and -4.
        // Offsets in the data point up, positions grow downwards.
        auto x = a->size() > 0 ? ValueToFloat((*a)[0]) : std::nullopt;
        if (!x) return false;
        dx = *x;
        if (auto y = a->size() > 1 ? ValueToFloat((*a)[1]) : std::nullopt) dy = -*y;
        return true;
    }
    if (const std::string* s = v.GetString()) {
        char* end = nullptr;
        const float x = platform::os::ReadCFloat(s->c_str(), &end);
        // No progress means the text does not start with a number. The second number is read from
        // where the first one ended.
        if (end == s->c_str()) return false;
        dx = x;
        dy = -platform::os::ReadCFloat(end);
        return true;
    }
    return false;
}

}  // namespace

KeyLookup LookUpKey(const Attribute& attribute, int32_t frame) {
    KeyLookup k;
    const auto& keys = attribute.keys;
    if (keys.empty()) return k;
    // Needs keys sorted by time. With keys at 0, 10 and 20, frame 14 finds 20 as the first later
    // key, so key is 10, next is 20 and the rate is 0.4. Of several keys at the same time the last
    // one wins.
    auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                  [](int32_t f, const Keyframe& key) { return f < key.time; });
    // Before the first key, key and next are both the first key and in_range is false. The times
    // are then equal, so the rate below becomes 1 and not a negative number.
    k.key = after == keys.begin() ? &keys.front() : &*(after - 1);
    k.next = after == keys.end() ? nullptr : &*after;
    k.in_range = k.key->time <= frame;
    if (!k.next || k.key->ip_type == kit::kIpNone) {
        k.rate = 0;
    } else if (k.key->time < k.next->time) {
        k.rate = std::min(
            static_cast<float>(frame - k.key->time) / static_cast<float>(k.next->time - k.key->time), 1.0f);
    } else {
        k.rate = 1.0f;
    }
    return k;
}

std::optional<float> ValueToFloat(const any::CAny& value) {
    if (const float* f = value.GetFloat()) return *f;
    const any::CAny v = value.AsFloat();
    // v has to be a named local, because f may point into it.
    if (const float* f = v.GetFloat()) return *f;
    return std::nullopt;
}

std::optional<bool> ValueToBool(const any::CAny& value) {
    if (const bool* b = value.GetBool()) return *b;
    const any::CAny v = value.AsBool();
    if (const bool* b = v.GetBool()) return *b;
    return std::nullopt;
}

std::optional<int64_t> ValueToInt(const any::CAny& value) {
    if (const int64_t* i = value.GetInt64()) return *i;
    // Numbers above the int64 range wrap to negative ones.
    if (const uint64_t* u = value.GetUInt64()) return static_cast<int64_t>(*u);
    const any::CAny v = value.AsInt64();
    if (const int64_t* i = v.GetInt64()) return *i;
    return std::nullopt;
}

float InterpolateScalar(const Keyframe& key, const Keyframe& next, float rate) {
    // A side that does not convert counts as 0.
    const float a = ValueToFloat(key.value).value_or(0.0f);
    const float b = ValueToFloat(next.value).value_or(0.0f);
    return Along(key, CurveFor(key, next), rate, a, b);
}

std::optional<float> KeyFloat(const KeyLookup& k) {
    if (!k.key) return std::nullopt;
    if (k.next && k.rate != 0) {
        // Without this check an unreadable key would be interpolated from 0; the caller should
        // keep its default instead.
        if (!ValueToFloat(k.key->value)) return std::nullopt;
        return InterpolateScalar(*k.key, *k.next, k.rate);
    }
    return ValueToFloat(k.key->value);
}

std::optional<bool> KeyBool(const KeyLookup& k) {
    if (!k.key) return std::nullopt;
    // The flag flips where the curve passes the middle; exactly 0.5 is still false.
    if (k.next && k.rate != 0) return InterpolateScalar(*k.key, *k.next, k.rate) > 0.5f;
    return ValueToBool(k.key->value);
}

ColorBlend InitColorBlend() {
    return ColorBlend{};
}

void ParseRgba(const any::CAny& value, CornerColor& corner) {
    // 0x80FF0000 gives a = 128/255, about 0.502, r = 1 and g = b = 0. Text without leading
    // hexadecimal digits reads as 0, so all four channels become 0.
    uint32_t argb;
    if (const int64_t* i = value.GetInt64())
        argb = static_cast<uint32_t>(*i);
    else if (const uint64_t* u = value.GetUInt64())
        argb = static_cast<uint32_t>(*u);
    else if (const std::string* s = value.GetString())
        argb = static_cast<uint32_t>(std::strtoul(s->c_str(), nullptr, 16));
    else
        return;
    corner.r = static_cast<float>((argb >> 16) & 0xFF) * kByte;
    corner.g = static_cast<float>((argb >> 8) & 0xFF) * kByte;
    corner.b = static_cast<float>(argb & 0xFF) * kByte;
    corner.a = static_cast<float>(argb >> 24) * kByte;
}

ColorBlend ParseColorBlend(const any::CAny& value) {
    ColorBlend c = InitColorBlend();
    if (!value.GetObject()) return c;
    c.target = TargetOf(value.Find("target"));
    c.blend_mode = BlendOf(value.Find("blendType"));
    // With another target no corner is read, and all of them stay at their defaults.
    if (c.target == 1) {
        for (int i = 0; i < 4; ++i) ParseCorner(value.Find(kCorners[i]), c.corners[static_cast<size_t>(i)]);
    } else if (c.target == 0) {
        ParseCorner(value.Find("color"), c.corners[0]);
    }
    return c;
}

// The result keeps the first key's target and blend mode; only colours and rates move towards the
// next key.
ColorBlend InterpolateColorBlend(const Keyframe& key, const Keyframe& next, float rate) {
    ColorBlend a = ParseColorBlend(key.value);
    ColorBlend b = ParseColorBlend(next.value);
    const size_t n = a.target == 0 ? 1 : a.target == 1 ? 4 : 0;
    if (a.target != b.target) {
        // Brings the next key to the first one's layout. From corners to a whole colour, the one
        // colour is copied to all four; the other way round they are folded into corner 0.
        if (b.target == 0) {
            for (size_t i = 1; i < 4; ++i) b.corners[i] = b.corners[0];
        } else if (b.target == 1) {
            // One colour for the whole part: the brightest of each channel.
            CornerColor folded{0, 0, 0, 0, 0};
            for (const CornerColor& c : b.corners) {
                folded.r = std::max(folded.r, c.r);
                folded.g = std::max(folded.g, c.g);
                folded.b = std::max(folded.b, c.b);
                folded.a = std::max(folded.a, c.a);
                folded.rate = std::max(folded.rate, c.rate);
            }
            b.corners[0] = folded;
        }
    }
    const kit::Curve curve = CurveFor(key, next);
    for (size_t i = 0; i < n; ++i) {
        CornerColor& x = a.corners[i];
        const CornerColor& y = b.corners[i];
        x.r = Along(key, curve, rate, x.r, y.r);
        x.g = Along(key, curve, rate, x.g, y.g);
        x.b = Along(key, curve, rate, x.b, y.b);
        x.a = Along(key, curve, rate, x.a, y.a);
        x.rate = Along(key, curve, rate, x.rate, y.rate);
    }
    return a;
}

std::optional<VertexOffsets> ParseVertexOffsets(const any::CAny& value) {
    VertexOffsets v;
    for (size_t i = 0; i < 4; ++i) {
        const any::CAny& corner = value.Find(kCorners[i]);
        const bool read = ParseOffset(corner, v.d[i * 2], v.d[i * 2 + 1]);
        // Only the first corner is required; others that cannot be read stay at 0.
        if (i == 0 && !read) return std::nullopt;
    }
    return NoneWhenZero(v);
}

std::optional<VertexOffsets> InterpolateVertexOffsets(const Keyframe& key, const Keyframe& next, float rate) {
    std::optional<VertexOffsets> a = ParseVertexOffsets(key.value);
    std::optional<VertexOffsets> b = ParseVertexOffsets(next.value);
    if (a && b) {
        const kit::Curve curve = CurveFor(key, next);
        for (size_t i = 0; i < 8; ++i) a->d[i] = Along(key, curve, rate, a->d[i], b->d[i]);
        // Two real deformations can cancel out on the way: 4 and -4 meet at 0 halfway along a
        // straight line, and the part is then undeformed.
        return NoneWhenZero(a);
    }
    return a ? a : b;
}

std::string ValueToText(const any::CAny& value, const char* member) {
    // The member name is ignored when the value is not an object, and the text of the value itself
    // is returned.
    if (member && value.GetObject()) return ValueToText(value.Find(member));
    switch (value.kind()) {
        case any::CAny::kBool:
            return *value.GetBool() ? "true" : "false";
        case any::CAny::kInt64:
            return std::to_string(*value.GetInt64());
        case any::CAny::kUInt64:
            return std::to_string(*value.GetUInt64());
        case any::CAny::kFloat: {
            return platform::os::WriteCNumber(static_cast<double>(*value.GetFloat()));
        }
        case any::CAny::kString:
            return *value.GetString();
        case any::CAny::kBoxed:
            if (const double* d = value.Unbox<double>()) return platform::os::WriteCNumber(*d);
            return {};
        default:
            return {};
    }
}

}  // namespace quenlow::articulated
