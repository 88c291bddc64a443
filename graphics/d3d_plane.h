// Textured planes: flat screen-space objects that survive device resets.
//
// A `D3DPlane` is a small vertex buffer of pre-transformed vertices (one or two
// texture sets) drawn with one texture, or an offscreen surface loaded from an
// image, or both. It carries its own 2D transform (pivot, scale with mirroring,
// rotation, translation), a colour, blend factors and a filter, and an optional
// per-frame update callback. Owners set those fields directly and raise the
// matching dirty bit; the next draw applies them.
//
// Planes are made with Make (registered, count 1) and go when Release brings the
// count to 0. Derived classes (the scenario layers) are made with Make<T>.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"

class D3DPlane {
public:
    // ---- flags -----------------------------------------------------------------------
    static constexpr uint32_t kHasTexture = 0x1;
    static constexpr uint32_t kHasSurface = 0x2;
    static constexpr uint32_t kHasVertexBuffer = 0x4;
    static constexpr uint32_t kDirtyPosition = 0x10000;
    static constexpr uint32_t kDirtyColour = 0x20000;
    static constexpr uint32_t kDirtyAlpha = 0x40000;
    static constexpr uint32_t kPendingUpdate = 0x80000;
    static constexpr uint32_t kFrameDraws = 0x100000;
    static constexpr uint32_t kRenderTexture = 0x200000;
    static constexpr uint32_t kMirrored = 0x400000;
    static constexpr uint32_t kHalfPixelCentre = 0x800000;
    static constexpr uint32_t kOptionMirror = 0x400000;

    // Pre-transformed vertex formats.
    static constexpr uint32_t kFvfTex1 = 0x144;
    static constexpr uint32_t kFvfTex2 = 0x244;
    struct Vertex1 {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    struct Vertex2 {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v, su, sv;
    };

    using UpdateCallback = int (*)(D3DPlane* plane, double step, uintptr_t user);

    // A new registered plane of type T (D3DPlane or a class derived from it), count 1.
    template <typename T = D3DPlane, typename... Args>
    static T* Make(Args&&... args) {
        auto plane = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = plane.get();
        Register(std::move(plane));
        return raw;
    }
    // Use Make: a plane is alive only while registered.
    D3DPlane() = default;
    virtual ~D3DPlane();
    D3DPlane(const D3DPlane&) = delete;
    D3DPlane& operator=(const D3DPlane&) = delete;

    void AddRef() { ++refcount; }
    int Release();
    HRESULT SetName(const char* new_name);

    // ---- surfaces -------------------------------------------------------------------------
    HRESULT CreateSurface(uint32_t width, uint32_t height, d3d::Format format, d3d::Pool pool,
                          const char* name_for_log);
    HRESULT LoadSurface(const char* path, d3d::Format format, d3d::Pool pool);
    HRESULT RestoreSurface();

    // ---- vertices ------------------------------------------------------------------------
    HRESULT CreateVB(d3d::Primitive type, uint32_t fvf, const void* vertices, uint32_t count, uint32_t usage,
                     d3d::Pool pool);
    int ReleaseVB();
    HRESULT RemakeVB_TVertex2();
    HRESULT Transform(bool full);
    // Sets the alpha of the colour word (low 8 bits of `alpha`); the next transform
    // pass gives every vertex its source colour with this alpha.
    void SetAlpha(uint32_t alpha) {
        colour = (colour & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
        flags |= kDirtyAlpha;
    }

    // ---- textures ----------------------------------------------------------------------------
    HRESULT CreateTexture(uint32_t width, uint32_t height, d3d::Format format);
    HRESULT LoadTexture(const char* path, uint32_t options, d3d::Format format, d3d::Pool pool);

    // ---- frame ---------------------------------------------------------------------------------
    HRESULT Draw(bool apply_blend);
    HRESULT Update(double step);
    // The frame's passes (under the graphics lock): every plane with a callback is
    // updated once (planes made during the pass wait for the next frame); every plane
    // flagged kFrameDraws is drawn in list order.
    static void UpdateAll(double step);
    static void DrawAll();

    static HRESULT NewFromFile(const char* path, bool as_texture, uint32_t options, d3d::Format format,
                               d3d::Pool pool, D3DPlane** out);

    // ---- fields --------------------------------------------------------------------------------
    int32_t refcount = 1;
    uint32_t flags = 0;
    std::string name;
    std::shared_ptr<d3d::Surface> surface;
    std::shared_ptr<d3d::Surface> surface_copy;
    d3d::Primitive primitive_type = d3d::Primitive::PointList;
    uint32_t stride = 0;
    uint32_t fvf = 0;
    std::vector<uint8_t> vertices;  // untransformed copy, count × stride bytes
    std::shared_ptr<d3d::VertexBuffer> vertex_buffer;
    uint32_t vertex_count = 0;
    D3DTexture* texture = nullptr;  // one reference held
    d3d::Pool pool = d3d::Pool::Default;
    UpdateCallback update_callback = nullptr;
    uintptr_t update_user = 0;
    float bounds[4] = {};
    d3d::Vector3 position;
    uint32_t surface_width = 0, surface_height = 0;
    d3d::Vector2 pivot;
    d3d::Vector2 scale{1.0f, 1.0f};
    float rotation = 0;
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t filter = 0;
    uint32_t src_blend = d3d::blend::kSrcAlpha, dest_blend = d3d::blend::kInvSrcAlpha;

private:
    static void Register(std::unique_ptr<D3DPlane> plane);
    void ReleaseTexture();
    const char* label_name() const { return name.empty() ? "no name" : name.c_str(); }
};

// Inside the graphics layer: the plane registry (under the graphics lock).
std::list<std::unique_ptr<D3DPlane>>& PlaneRegistry();
