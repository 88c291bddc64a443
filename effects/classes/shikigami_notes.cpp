/*
 * Spawns two short-lived showpieces from billboards: each function creates its pieces, gives them
 * their position, size and fade tweens, and returns without keeping them. The spirit's rise
 * follows EaseOvershootSettle, and the time that curve takes decides how long the rings, glows and
 * sounds have to wait.
 */
#include "effects/classes/shikigami_notes.h"

#include <algorithm>
#include <cmath>

#include "effects/classes/class_conventions.h"
#include "effects/classes/status_clouds.h"
#include "effects/elements/cast_marks.h"

namespace effect_classes {

float EaseOvershootSettle(double u) {
    const double v = std::min(1.0, u * 5 / 3);
    if (v < 0.5) return static_cast<float>(3 * std::sqrt(2 * v));
    const double d = 2 * (v - 0.5);
    return static_cast<float>(3 - 2 * d * d);
}

void SpawnShikigami(const Vec3& p, float size) {
    if (auto spirit = spawn::AddPrimitive("shikigami", 1.0, spawn::Desc(p, 0, 0, 0xFFFFFFFFu), 2)) {
        spirit->up = Vec3{0, 1, 0};
        spirit->align = true;
        spirit->face_camera = true;
        spawn::PositionTo(*spirit, p + Vec3{0, size, 0}, EaseOvershootSettle);
        const float pop[2] = {0.5f * size, 0.5f * size};
        spirit->SetChannel(CBillboard::kSize, TweenVec2PopWobble, EaseLinear, pop, nullptr);
        spawn::Fade(*spirit, 0, 0.9f);
    }
    // The rings, glows and sounds wait until the spirit has settled.
    constexpr double kSettled = 0.7;
    // A clock set to −0.7 makes the combo wait. The spirit lives 1 s and its curve rests from u =
    // 0.6, so it is still by 0.6 s and the rings follow 0.1 s later.
    NewEffect<efEffect::CCombo>(p, size, 0x643232C8u, 0x783232C8u, 0, 5)->time = -kSettled;
    NewEffect<efEffect::CCombo>(p, size, 0x32FFFFFFu, 0x3CFFFFFFu, 1, 2)->time = -kSettled;
    SpawnBallScatter(p, 0xC83232C8u, size, kSettled);
    PlayEach({"ef082", "ef109"}, kSettled);
}

void SpawnMusicalNote(const Vec3& q, int32_t cell, float size) {
    const float a = U(0, 1) * 2 - 1;
    const float s1 = U(0.8f, 1.0f) * size;
    const float g = U(1.1f, 1.5f) * s1;
    const float rho = U(-kPi / 10, kPi / 10);
    // Beyond 15 the cell would read outside the atlas.
    const auto n = static_cast<uint32_t>(cell) % 16;
    // Column and row become quarters of the atlas: cell 6 gives c = 0.5 and k = 0.25. The unsigned
    // cast makes negative cells wrap as well, −1 landing on cell 15.
    const float c = 0.25f * static_cast<float>(n % 4), k = 0.25f * static_cast<float>(n / 4);
    BillboardDesc desc = spawn::Desc(q, s1, s1, 0xFFFFFFFFu);
    desc.rotation = rho;
    const float uv[4] = {c, k, c + 0.25f, k + 0.25f};
    std::copy(uv, uv + 4, desc.uv);
    auto note = spawn::AddBillboard("musical01", static_cast<double>(0.8f), desc, 2);
    if (!note) return;
    spawn::PositionTo(*note, q + Vec3{0, a * size, 0}, EaseSineBounce2);
    spawn::SizeTo(*note, g, g, EaseSineBounce4);
    spawn::Fade(*note, 0.1f, 0.9f);
}

}  // namespace effect_classes
