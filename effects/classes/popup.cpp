/*
 * Turns one pop-up request into billboards and then ends. The constructors only store the kind and
 * split a number into digits; the first update reads the camera, picks a size for its distance and
 * spawns either a row of digits or a picture with echoes. From then on the billboards move, scale
 * and fade through the curves defined here, so later camera moves do not lay them out again.
 */
#include "effects/classes/popup.h"

#include <cmath>
#include <cstdlib>

#include "effects/basic/spawn_pieces.h"
#include "effects/classes/class_conventions.h"
#include "effects/runtime/effect_view.h"

using effect_classes::kPi;
using effect_classes::Vec3;

// Climbs to 1 at x = 0.15, falls to 0.5 at 0.3, bumps up to 0.75 at 0.4 and rests at 0.5. The
// halves of the first jump meet at 1, and the later pieces all join at 0.5, so the motion has no
// break.
float EasePopBounce(double x) {
    if (x < 0.3) {
        const double u = x / 0.3;
        const double s = std::fabs(std::sin(kPi * u));
        return static_cast<float>(u < 0.5 ? s : 0.5 * s + 0.5);
    }
    if (x < 0.5) return static_cast<float>(0.25 * std::fabs(std::sin(kPi * (x - 0.3) / 0.2)) + 0.5);
    return 0.5f;
}

float EaseRampLinear03(double x) {
    return x < 0.3 ? static_cast<float>(x / 0.3) : 1.0f;
}

float EaseRampSquare02(double x) {
    if (x >= 0.2) return 1.0f;
    const double u = x / 0.2;
    return static_cast<float>(u * u);
}

namespace efEffect {

namespace {

constexpr float kDigitWidth = 0.7812f, kDigitHeight = 0.9765f;  // 0.84 and 1.05, times 0.93

void SetVelocity(CBillboard& piece, float rise, EaseFn ease) {
    const float v[3] = {0, rise, 0};
    piece.SetChannel(CBillboard::kPosition, TweenVec3Velocity, ease, v, nullptr);
}

}  // namespace

CPopup::CPopup(const Vec3& at, int32_t kind_)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, effect_classes::kListAdd),
      position(at),
      kind(kind_),
      row(kind_) {
    // The kind-only constructor leaves digit_count at 0, so with a kind of 0 to 4 it would draw no
    // digits.
    for (int32_t& d : digits) d = -1;
}

CPopup::CPopup(const Vec3& at, int32_t value, int32_t kind_, bool big_) : CPopup(at, kind_) {
    big = big_;
    // In 64 bits, so that the most negative value shows its magnitude too.
    int64_t magnitude = std::llabs(static_cast<int64_t>(value));
    // Dividing after the first digit is stored lets 0 yield one digit. -305 is stored as 5, 0, 3.
    // The limit of ten is the size of the array and also the length of the largest magnitude,
    // 2147483648.
    do {
        digits[digit_count++] = static_cast<int32_t>(magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && digit_count < 10);
}

bool CPopup::Update(double) {
    const EffectView& view = TheEffectView();
    const float distance = view.distance;
    // Up to distance 40 the factor is 1; at 60 it is 1.5, which makes up for the perspective
    // shrinking of far pop-ups.
    const float m = distance > 40 ? distance / 40 : 1.0f;
    if (kind >= 0 && kind <= 4)
        SpawnDigits(m);
    else if (kind == kMiss || kind == kLevelUp)
        SpawnPicture(distance, m);
    // Ending here is what makes the spawn happen once; a further update would add a second set of
    // billboards.
    return false;
}

void CPopup::SpawnDigits(float m) {
    const EffectView& view = TheEffectView();
    const float a = big ? 1.5f * m : m;
    const float dx = view.forward.x, dz = view.forward.z;
    const float h = std::sqrt(dx * dx + dz * dz);
    // Looking straight down or up there is no horizontal heading: the view's right.
    const Vec3 right = h > 1e-6f ? Vec3{dz / h, 0, -dx / h} : view.right;
    const auto k = static_cast<float>(row);
    // Rows are 40 texels high in a 192-texel atlas, inset by one texel so that filtering does not
    // pick up a neighbour. Row 1 spans 41 to 79. Row 4 would end at 199, beyond the picture, so it
    // stops at the edge.
    const float v0 = (40 * k + 1) / 192, v1 = row == 4 ? 1.0f : (40 * k + 39) / 192;
    const auto n = static_cast<float>(digit_count);
    for (next_digit = 0; next_digit < digit_count; ++next_digit) {
        const auto i = static_cast<float>(next_digit);
        const auto d = static_cast<float>(digits[next_digit]);
        // Index 0 is the units digit and goes furthest right. Three digits with a = 1 sit at 1.12,
        // 0 and -1.12, centred on the position.
        const float offset = (n - 1) * 0.56f * a - i * 1.12f * a;
        Vec3 at = position + right * offset;
        if (big) at.y += 0.75f * a;
        const float w = kDigitWidth * a, ht = kDigitHeight * a;
        BillboardDesc desc =
            big ? spawn::Desc(at, 3 * w, 3 * ht, 0xFFFFFFFFu) : spawn::Desc(at, w, ht, 0xFFFFFFFFu);
        desc.uv[0] = (32 * d + 1) / 320;
        desc.uv[1] = v0;
        desc.uv[2] = (32 * d + 31) / 320;
        desc.uv[3] = v1;
        auto piece = spawn::AddBillboard("bt_number", 0.7, desc, 8);
        if (!piece) continue;
        piece->depth_test = false;
        if (big) {
            // A big number starts at three times its size and snaps down to it within the first
            // fifth of its 0.7 s life, about 0.14 s, without rising.
            spawn::SizeTo(*piece, w, ht, EaseRampSquare02);
            spawn::Fade(*piece, 0.2f, 0.75f);
        } else {
            SetVelocity(*piece, 1.5f * a, EaseSqrt);
            spawn::Fade(*piece, 0.0f, 0.75f);
        }
    }
}

void CPopup::SpawnPicture(float distance, float m) {
    const float s = 3 * m;
    // Beyond distance 40 the width grows from 2.625, not from 3.5.
    const float c = distance <= 40 ? 3.5f : 2.625f * distance / 40;
    const char* picture = kind == kMiss ? "bt_miss" : "B_lvup";
    if (auto main = spawn::AddBillboard(picture, 1.2, spawn::Desc(position, c / 2, c / 4, 0xFFFFFFFFu), 8)) {
        main->depth_test = false;
        SetVelocity(*main, s, EasePopBounce);
        // The picture grows from half to full size over the first 0.3 of its 1.2 s life. That is
        // 0.36 s, when the first echo appears.
        spawn::SizeTo(*main, c, c / 2, EaseRampLinear03);
        spawn::Fade(*main, 0.0f, 0.8f);
    }
    const int32_t echoes = kind == kMiss ? 1 : 2;
    for (int32_t j = 0; j < echoes; ++j) {
        // Half the rise is the level at which EasePopBounce comes to rest, so the echoes spread
        // from where the picture settles.
        const Vec3 at = position + Vec3{0, s / 2, 0};
        auto echo = spawn::AddBillboard(picture, 0.5, spawn::Desc(at, c, c / 2, 0x28FFFFFFu), 8);
        if (!echo) continue;
        echo->depth_test = false;
        effect_classes::Delay(*echo, 0.36 + 0.1 * j);
        spawn::SizeTo(*echo, 2 * c, c, EaseSqrt);
        spawn::Fade(*echo, 0.0f, 0.5f);
    }
}

}  // namespace efEffect
