/*
 * Runs an upward burst from an emitter that draws nothing itself: its Update counts ticks of two
 * periods and spawns tubes and streaks, which then live on their own. The functions at the end
 * choose colour, height, layer and sound for it. The rainbow indexes are one static object, so
 * bursts running together take turns through the colours, and a new burst goes on where the last
 * one stopped.
 */
#include "effects/classes/upper_burst.h"

#include <cmath>

#include "effects/classes/class_conventions.h"
#include "effects/classes/model_pieces.h"
#include "effects/runtime/effect_sound.h"

namespace ec = effect_classes;

namespace effect_classes::upper_burst_local {

// The colour or, in the rainbow mode, the next entry of the index (alpha kept).
uint32_t NextColour(uint32_t colour, bool rainbow, int32_t& index) {
    // Outside the rainbow mode the index does not move. Otherwise it must stay within 0 to 6, the
    // range of the colour table, which the wrap by 7 ensures.
    if (!rainbow) return colour;
    const uint32_t rgb = kUpperRainbowRgb[index];
    index = (index + 1) % 7;
    return (colour & 0xFF000000u) | rgb;
}

}  // namespace effect_classes::upper_burst_local

namespace efEffect {

namespace ubl = effect_classes::upper_burst_local;

CUpper::CUpper(const ec::Vec3& p, uint32_t c, float h, bool sound, int32_t l, float z)
    : CEffect(kCategoryNoDraw, kGroupWorld, 1, 0.0, ec::kListAdd),
      position(p),
      size(z),
      colour(c),
      height_factor(h == 0 ? 1.0f : h),
      layer(l) {
    if (sound) ec::PlayEach({"ef064", "ef109", "ef802"});
}

void CUpper::SetPosition(const ec::Vec3* p) {
    position = *p;
}

bool CUpper::Update(double dt) {
    // Black counts as rainbow on layer 5 alone; the dark triples pass black on layer 2 and stay
    // black.
    const bool rainbow = layer == 5 && (colour & 0x00FFFFFFu) == 0;
    ec::UpperRainbow& indexes = ec::TheUpperRainbow();
    const ec::Vec3& p = position;
    const float z = size, h = height_factor;
    for (int64_t n = ec::Ticks(time, dt, 0.05); n > 0; --n) {
        const float rho = ec::U(0, ec::kTwoPi);
        uint32_t c = ubl::NextColour(colour, rainbow, indexes.tube);
        // A colour alpha of 200 gives a tube alpha of 160; the streaks keep the full 200.
        c = ec::WithAlpha(c, static_cast<uint32_t>(static_cast<float>(c >> 24) * 0.8f));
        ec::CylinderCard card;
        card.life = 0.3;
        card.position = p;
        card.scale = {0.7f * z, 4 * z * h, 0.7f * z};
        card.rotation = rho;
        card.colour_a = card.colour_b = c;
        card.uv[2] = 3;
        card.slices = 12;
        card.top_radius = 1.5f;
        card.bottom_radius = 1.0f;
        card.texture = "effect09";
        card.category = layer;
        auto tube = ec::NewCylinderModel(card);
        if (!tube) continue;
        ec::SetModelStartAlphas(*tube, 0, c >> 24);
        ec::ModelScaleTo(*tube, {z, 0, z}, EaseLinear);
        // A twentieth of π, so each tube turns by 9° from its random start angle.
        const float turn = rho + 0.15707964f;
        tube->SetChannel(CEffectModel::kRotation, TweenScalarLerp, EaseLinear, &turn, nullptr);
        ec::ModelFade(*tube, 0.2f, 0.6f);
        // With culling on, the far wall seen through the tube would be missing.
        tube->cull = false;
    }
    for (int64_t n = ec::Ticks(time, dt, 0.005); n > 0; --n) {
        const float q = (ec::U(0, 1) * 0.4f + 0.4f) * z;
        // Between 0.3 and 1, which keeps the streaks from starting at the centre.
        const float m = ec::U(0, 1) * 0.7f + 0.3f;
        const float theta = ec::U(0, ec::kTwoPi);
        const ec::Vec3 ring{std::cos(theta), 0, std::sin(theta)};
        const ec::Vec3 s = p + ring * (m * z);
        const uint32_t c = ubl::NextColour(colour, rainbow, indexes.streak);
        auto streak =
            spawn::AddPiece("ball_02", std::make_shared<CPrimitive>(spawn::Desc(s, 0.6f * q, 2 * q, c), layer,
                                                                    false, ec::Vec3{0, 1, 0}, 0.3));
        const ec::Vec3 e = p + ring * (1.25f * m * z) + ec::Vec3{0, (ec::U(0, 1) * 0.5f + 1) * z * h, 0};
        if (streak) {
            // Three times the way from s to e. With z = h = m = 1 and a rise of 1.2, e is 0.25
            // further out and 1.2 up, and the streak ends 0.75 out and 3.6 up.
            const ec::Vec3 to = e + (e - s) * 2;
            spawn::PositionTo(*streak, to, EaseLinear);
            spawn::Fade(*streak, 0.2f, 0.8f);
            auto& quad = static_cast<CPrimitive&>(*streak);
            // Points the quad's long side along its flight.
            d3d::Vec3Normalize(&quad.up, to - s);
            quad.align = true;
            quad.face_camera = true;
        }
        // Counts streaks that could not be created too, so the burst still ends on time. Ticks
        // left over in this step are dropped.
        if (++streaks >= 60) return false;
    }
    return true;
}

}  // namespace efEffect

namespace effect_classes {

UpperRainbow& TheUpperRainbow() {
    static UpperRainbow indexes;
    return indexes;
}

void NewUpperBurst(const Vec3& p, float size, uint32_t colour, float h, bool sound, int32_t layer) {
    // The constructor takes the size last, while this function takes it second. Several of these
    // types convert into one another silently, so a mixed-up order would still compile.
    NewEffect<efEffect::CUpper>(p, colour, h, sound, layer, size);
}

void SpawnUpperWhite(const Vec3& p, float size) {
    NewUpperBurst(p, size, 0xC8FFFFFFu, 1.0f, true, 5);
}

namespace upper_burst_local {
void DarkTriple(const Vec3& p, float size, float h, uint32_t second) {
    // The six emitters are created silent and the callers play the sounds once; otherwise each
    // emitter would start its own set.
    for (int i = 0; i < 3; ++i)
        for (const uint32_t c : {0xC8000000u, second})
            NewEffect<efEffect::CUpper>(p, c, h, false, 2, size)->time = -0.3 * i;
}
}  // namespace upper_burst_local

void SpawnUpperDarkTriple(const Vec3& p, float size) {
    upper_burst_local::DarkTriple(p, size, 1.0f, 0xC8C85032u);
    PlayEach({"ef026", "ef098"});
}

void SpawnUpperDarkTripleLow(const Vec3& p, float size) {
    upper_burst_local::DarkTriple(p, size, 0.3f, 0xC8C83232u);
    PlayEach({"ef026", "ef098", "sb022", "sb023"});
}

}  // namespace effect_classes
