// The engine's texture handle.
//
// A `D3DTexture` is a reference-counted record around one device texture,
// registered so that a device reset can back up and restore textures that live in
// video memory. Textures are made empty (render targets, drawing surfaces), from
// image bytes, or from an image file; a file texture is shared by path (letter case
// ignored) unless a private copy is asked for. The record keeps the image's size
// before any reduction, so that source rectangles are given in image pixels even
// when the texture was loaded smaller.
//
// Lifecycle: New / NewFromFile / NewFromMemory hand out a record holding one
// reference; a sharer calls AddRef; every holder calls Release once; the record
// goes at 0. `TextureRef` does this for a scope or a member.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_app.h"

// Loads divide the image's size by this (1 at start); effects set it around a load.
extern uint32_t texture_reduction;
// The mip-level count of every image load (1 at start, 0 for a full chain).
extern uint32_t texture_mip_levels;

class D3DTexture {
public:
    static constexpr uint32_t kKindEmpty =
        1;  // made by Create: never found by a path search skipping empties
    static constexpr uint32_t kKindCube = 2;
    static constexpr uint32_t kOptionPrivateCopy = 1;

    // A new record, registered for device resets, with a reference count of 1.
    static D3DTexture* Construct();

    // ---- making ------------------------------------------------------------------------
    HRESULT Create(uint32_t width, uint32_t height, uint32_t usage, d3d::Format format, d3d::Pool pool);
    HRESULT CreateFromMemory(const void* bytes, uint32_t count, uint32_t usage, d3d::Format format,
                             d3d::Pool pool, const char* name);
    HRESULT CreateFromFile(const char* path, uint32_t usage, d3d::Format format, d3d::Pool pool);
    HRESULT CreateCubeTexFromFile(const char* path);
    // Loads an image into level 0 (or a rectangle of it), unfiltered.
    HRESULT Load(const void* bytes, uint32_t count, const d3d::Rect* dest_rect);

    // ---- reset -----------------------------------------------------------------------------
    HRESULT Backup();
    HRESULT Restore();

    // ---- drawing -------------------------------------------------------------------------------
    HRESULT ColorFill(const d3d::Rect* rect, uint32_t argb);
    // The fills in order, each rectangle cut to the texture as ColorFill cuts it.
    HRESULT ColorFills(const std::vector<d3d::FillRect>& fills);
    static HRESULT DrawPrimitive(D3DTexture* texture, uint32_t fvf, const void* vertices, uint32_t stride);
    // A quad over `dest` (pixels) showing `source` (image pixels, null for the whole
    // content), rotated by `angle` radians about the destination's centre.
    static HRESULT DrawRectF(D3DTexture* texture, const RectF& dest, const RectF* source, uint32_t argb,
                             float angle);
    static HRESULT DrawRect(D3DTexture* texture, const d3d::Rect& dest, const d3d::Rect* source,
                            uint32_t argb, float angle);

    // ---- sharing ---------------------------------------------------------------------------------
    void AddRef() { ++refcount; }
    int Release();
    // The first registered texture of that path (case ignored), no reference added.
    static D3DTexture* Find(const char* path, bool skip_empty, d3d::Format format);
    static HRESULT New(uint32_t width, uint32_t height, uint32_t usage, d3d::Format format, d3d::Pool pool,
                       D3DTexture** out);
    static HRESULT NewFromFile(const char* path, uint32_t options, uint32_t usage, d3d::Format format,
                               d3d::Pool pool, D3DTexture** out);
    static HRESULT NewFromMemory(const void* bytes, uint32_t count, d3d::Format format, D3DTexture** out);
    HRESULT SetName(const char* new_name);

    // The plain texture (null for a cube texture or none).
    d3d::Texture* plain() const;

    // ---- fields ------------------------------------------------------------------------------------
    int32_t refcount = 1;
    uint32_t kind = 0;
    std::string path;  // empty: not loaded from a file
    std::string name;  // empty: none
    std::shared_ptr<d3d::BaseTexture> texture;
    // The picture across a device reset (system memory; a cube texture for a cube).
    std::shared_ptr<d3d::BaseTexture> backup;
    uint32_t usage = 0;
    d3d::Format format = d3d::Format::Unknown;
    d3d::Pool pool = d3d::Pool::Default;
    uint32_t load_filter = 0;
    uint32_t width = 0, height = 0;
    uint32_t content_width = 0, content_height = 0;
    uint32_t image_width = 0, image_height = 0;

private:
    const char* label_name() const { return name.empty() ? "no name" : name.c_str(); }
};

// Inside the graphics layer: the texture registry (under the graphics lock).
std::list<std::unique_ptr<D3DTexture>>& TextureRegistry();

// Holds one reference of a texture.
class TextureRef {
public:
    TextureRef() = default;
    // Takes over a reference the caller already holds (as New and NewFromFile give).
    static TextureRef Adopt(D3DTexture* t) {
        TextureRef r;
        r.texture_ = t;
        return r;
    }
    // Adds a reference of its own.
    static TextureRef Share(D3DTexture* t) {
        if (t) t->AddRef();
        return Adopt(t);
    }
    TextureRef(const TextureRef& o) : texture_(o.texture_) {
        if (texture_) texture_->AddRef();
    }
    TextureRef(TextureRef&& o) noexcept : texture_(o.texture_) { o.texture_ = nullptr; }
    TextureRef& operator=(TextureRef o) noexcept {
        std::swap(texture_, o.texture_);
        return *this;
    }
    ~TextureRef() { reset(); }
    void reset() {
        if (texture_) texture_->Release();
        texture_ = nullptr;
    }
    D3DTexture* get() const { return texture_; }
    D3DTexture* operator->() const { return texture_; }
    explicit operator bool() const { return texture_ != nullptr; }

private:
    D3DTexture* texture_ = nullptr;
};

// The first format of the fallback chain (A8R8G8B8 → A4R4G4B4, X8R8G8B8 → R5G6B5,
// R5G6B5 → none, any other → X8R8G8B8) that the device accepts; Unknown when none.
d3d::Format TextureFormatFallback(d3d::Format format, d3d::ResourceType resource);

// The file-name part of a path ('\' or '/').
std::string FileNamePart(const char* path);
