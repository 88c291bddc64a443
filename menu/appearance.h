// Appearances: drawable pieces of a menu that know their own geometry.
//
// An appearance is laid out lazily (any setter marks it dirty; the owner runs
// Layout before the next draw) and drawn with a `DrawParam` (position, scale and
// alpha, and the matrix made of them). This header holds the base, the draw
// parameter, the textured quads and quad batches the appearances are built of, the
// menu pictures, the image appearance and the arrow buttons. Appearances are shared
// objects owned by their menu. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_texture.h"
#include "platform/d3d/math.h"

namespace menu2 {

namespace d3d = platform::d3d;

// A loaded menu picture; the holder's release gives its reference back.
using picture_t = std::shared_ptr<D3DTexture>;

// Loads a picture unshrunk; a relative name is found through the menu pictures'
// file id ("bmp\<name>", ".png", else ".jpg"). Null when it cannot be loaded.
picture_t LoadMenuPicture(const char* name);
// "frame0" .. "frame5": centre, vertical edges, horizontal edges, corners, the scroll
// bar pieces with arrows 0 and 2, arrows 1 and 3. Loaded on first use.
picture_t GetFramePicture(int index);
// Drops the table (the next use loads again); tests and shut-down.
void ReleaseFramePictures();

// Screen snapping of layouts: pixel centres of Direct3D 9.
float Snap(float v);
// White with the alpha of a 0..1 value.
uint32_t ColourFromAlpha(float alpha);
// The colour with its alpha multiplied by a 0..1 value.
uint32_t ScaleAlpha(uint32_t argb, float alpha);

struct DrawParam {
    float x = 0, y = 0, scale = 1.0f, alpha = 1.0f;

    void SetPosition(float px, float py) {
        x = px;
        y = py;
        matrix_ = nullptr;
    }
    void SetScale(float s) {
        scale = s;
        matrix_ = nullptr;
    }
    // The identity when x = y = 0 and scale = 1, else scaling then translation.
    const d3d::Matrix& Matrix() const;
    bool IsIdentity() const { return &Matrix() == &Identity(); }
    static const d3d::Matrix& Identity();

private:
    mutable const d3d::Matrix* matrix_ = &Identity();
    mutable d3d::Matrix own_;
};

// Pre-transformed textured vertex (vertex format 0x144).
struct tex_vertex_t {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(tex_vertex_t) == 28);
inline constexpr uint32_t kTexVertexFormat = 0x144;

// Draws the texels `part` of a picture texel for pixel with its top-left at (x, y)
// (screen pixels): stage 0 takes the texture's colour and alpha as they are, point
// sampled. Blending, depth and clipping stay the caller's.
void DrawTexelForPixel(const std::shared_ptr<platform::d3d::Texture>& picture,
                       const platform::d3d::Rect& part, int32_t x, int32_t y, float z);

// A quad: four untransformed corners (top-left, top-right, bottom-right, bottom-left)
// and their vertices.
struct quad_t {
    d3d::Vector3 positions[4];
    tex_vertex_t vertices[4];

    void Set(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);
    // Transforms the corners into the vertices with a colour.
    void Transform(const d3d::Matrix& m, bool identity, uint32_t colour);
};

// N quads of one picture drawn as one indexed triangle list.
struct quad_batch_t {
    explicit quad_batch_t(size_t capacity) : quads(capacity) {}
    size_t count = 0;
    picture_t picture;
    std::vector<quad_t> quads;

    quad_t& Add() { return quads[count++]; }
    // Nothing without picture, quads or alpha.
    void Draw(const DrawParam& param, float alpha) const;
};

class CAppearance {
public:
    CAppearance();
    virtual ~CAppearance();
    CAppearance(const CAppearance&) = delete;
    CAppearance& operator=(const CAppearance&) = delete;
    virtual void Layout() = 0;
    virtual void Draw(const DrawParam& param) = 0;

    uint32_t serial = 0;
    uint8_t dirty = 1;
};

// One picture, or a rectangle of it, at a position.
class CImageAppearance : public CAppearance {
public:
    // False (and the picture dropped) for a null picture or one without texture.
    bool SetImage(picture_t picture, const RectF* source = nullptr);
    void SetPosition(float x, float y) {
        position_x = x;
        position_y = y;
        dirty = 1;
    }
    void Layout() override;
    void Draw(const DrawParam& param) override;

    picture_t picture;
    uint8_t whole_picture = 1;
    float source_left = 0, source_top = 0, source_right = 0, source_bottom = 0;
    float scale_u = 1.0f, scale_v = 1.0f;
    float position_x = 0, position_y = 0;
    quad_t quad{};
};

class CButtonAppearance : public CAppearance {
public:
    void Layout() override {}
    virtual d3d::Rect GetRect(const DrawParam& param) = 0;
    virtual bool HitTest(const d3d::Vector2& point, const DrawParam& param) = 0;
};

// An arrow button (kind 0 up, 1 left, 2 down, 3 right) with three state images.
class CStandardButtonAppearance : public CButtonAppearance {
public:
    explicit CStandardButtonAppearance(int kind);
    void Draw(const DrawParam& param) override;
    d3d::Rect GetRect(const DrawParam& param) override;
    bool HitTest(const d3d::Vector2& point, const DrawParam& param) override;

    int32_t state = 0;
    CImageAppearance images[3];
};

// The box (l, t, r, b) transformed by the parameter: min and max of two corners.
void TransformBox(const DrawParam& param, float l, float t, float r, float b, float out[4]);

}  // namespace menu2
