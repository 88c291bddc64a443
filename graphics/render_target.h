// A render-target texture that follows device resets.
//
// Render targets live in the device's default pool, which a reset takes away: the
// device refuses to reset while one is still held. Drawing code keeps each of its
// render targets in a `render_target_t`, which lets the texture go before every reset.
// A holder asked to keep its content copies the picture into system memory first and
// puts it back into a new texture once the reset succeeded (a snapshot that cannot be
// taken again); any other holder stays empty after the reset and its owner makes and
// draws it again at its next use (`losses` counts the resets that emptied it).
//
// Lifecycle: make → texture() to draw into or with → (a reset drops it and perhaps
// restores it) → drop or destruction. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/d3d_app.h"

class render_target_t {
public:
    explicit render_target_t(bool keep_content = false);
    ~render_target_t();
    render_target_t(const render_target_t&) = delete;
    render_target_t& operator=(const render_target_t&) = delete;

    // A new texture of that size in place of the old one; false (and empty) when the
    // device is missing or refuses it.
    bool make(uint32_t width, uint32_t height, d3d::Format format = d3d::Format::A8R8G8B8);
    void drop();

    const std::shared_ptr<d3d::Texture>& texture() const { return texture_; }
    d3d::Texture* get() const { return texture_.get(); }
    explicit operator bool() const { return texture_ != nullptr; }
    // The resets that took the texture away without giving its picture back.
    uint32_t losses() const { return losses_; }

private:
    static void OnReset(int phase, int ok, uintptr_t user);
    void Watch();
    void BeforeReset();
    void AfterReset(bool ok);

    bool keep_content_;
    std::shared_ptr<d3d::Texture> texture_;
    // The picture across a reset (system memory), for a holder that keeps its content.
    std::shared_ptr<d3d::Texture> kept_;
    uint32_t width_ = 0, height_ = 0;
    d3d::Format format_ = d3d::Format::A8R8G8B8;
    // The record whose reset callbacks hold this one.
    D3DApplication* watched_ = nullptr;
    uint32_t losses_ = 0;
};
