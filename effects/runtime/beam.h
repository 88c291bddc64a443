// The beam trail: a textured ribbon laid along the path of a moving head.
//
// Its owner adds a point every few hundredths of a second (AddPoint) and moves the
// newest one with the head (MoveHead). Every point ages; over the fade time old
// points fade out by alpha or narrow to nothing, so the ribbon trails behind the head
// and vanishes from its tail. The texture repeats along the ribbon once per full
// width × (u1 − u0) of length, so it keeps its aspect, and may scroll. Children
// (glows) are drawn at the head, each twice: as it is and as a brighter, smaller core.
//
// A beam ends when every point has faded and its children have ended. An owner that
// keeps a beam inside itself marks it kept by owner, unregisters it, and steps it
// (time += dt, Update) and draws it while it is not spent.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/runtime/billboard.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_texture.h"
#include "graphics/d3d_texture.h"
#include "platform/d3d/math.h"

class CEffectBeam : public CEffect {
public:
    static constexpr int32_t kMaxPoints = 129;

    CEffectBeam(uint32_t colour, bool fade_by_alpha, double fade_time, float half_width, float scroll_speed);
    ~CEffectBeam() override;

    // Appends a point; a full trail drops its oldest one.
    void AddPoint(const platform::d3d::Vector3& p);
    // Moves the newest point; nothing on an empty trail.
    void MoveHead(const platform::d3d::Vector3& p);
    // The beam owns the child from now on.
    void AddChild(std::unique_ptr<CBillboard> child);

    bool Update(double dt) override;
    bool Draw() override;

    // Every point faded and no child left.
    bool spent() const { return spent_points && children.empty(); }

    bool spent_points = false;
    int32_t last = -1;
    double ages[kMaxPoints] = {};
    platform::d3d::Vector3 points[kMaxPoints];
    uint32_t colour = 0;
    float v[kMaxPoints] = {};
    std::vector<std::unique_ptr<CBillboard>> children;  // null where a child ended
    EffectTexture texture;
    float u0 = 0, u1 = 1;
    float half_width = 0;
    double fade_time = 0;
    float scroll_speed = 0;
    bool fade_by_alpha = false;
    bool depth_test = true;

private:
    float VAfter(int32_t i) const;
    uint32_t PointColour(int32_t i) const;
    void DrawChildren();
};
