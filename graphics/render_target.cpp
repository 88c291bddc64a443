/*
 * Ties each holder to the device record through a static callback whose user value is the holder's
 * address. Phase 0 of a reset leads to BeforeReset, which may fill kept_ and then empties
 * texture_; any other phase leads to AfterReset, which refills it through make. Both halves use
 * the size and format stored by the last successful make.
 */
#include "graphics/render_target.h"

#include "platform/d3d/image.h"

render_target_t::render_target_t(bool keep_content) : keep_content_(keep_content) {
    Watch();
}

render_target_t::~render_target_t() {
    // watched_ is compared but not dereferenced; the call goes through the current record.
    if (watched_ && watched_ == g_d3d_app.get())
        g_d3d_app->RemoveResetCallback(&OnReset, reinterpret_cast<uintptr_t>(this));
}

void render_target_t::Watch() {
    // A holder made before the device record, or one outliving a record, joins the
    // record that makes its texture.
    D3DApplication* app = g_d3d_app.get();
    if (!app || app == watched_) return;
    if (app->AddResetCallback(&OnReset, reinterpret_cast<uintptr_t>(this))) watched_ = app;
}

bool render_target_t::make(uint32_t width, uint32_t height, d3d::Format format) {
    // Dropping first means that any failure below leaves the holder empty, while the stored size
    // and format change only on success.
    drop();
    d3d::Device* device = D3DDevice();
    if (!device || width == 0 || height == 0) return false;
    Watch();
    std::shared_ptr<d3d::Texture> texture;
    if (d3d::Failed(device->CreateTexture(width, height, 1, d3d::kUsageRenderTarget, format,
                                          d3d::Pool::Default, &texture)) ||
        !texture)
        return false;
    texture_ = std::move(texture);
    width_ = width;
    height_ = height;
    format_ = format;
    return true;
}

void render_target_t::drop() {
    texture_.reset();
    kept_.reset();
}

void render_target_t::OnReset(int phase, int ok, uintptr_t user) {
    auto* self = reinterpret_cast<render_target_t*>(user);
    if (phase == 0)
        self->BeforeReset();
    else
        self->AfterReset(ok != 0);
}

void render_target_t::BeforeReset() {
    // A kept_ left over from a failed reset survives this early return.
    if (!texture_) return;
    d3d::Device* device = D3DDevice();
    if (keep_content_ && device &&
        d3d::Succeeded(
            d3d::CreateTextureEx(device, width_, height_, 1, 0, format_, d3d::Pool::SystemMem, &kept_)) &&
        kept_ &&
        d3d::Failed(d3d::LoadSurfaceFromSurface(kept_->GetSurfaceLevel(0).get(), nullptr,
                                                texture_->GetSurfaceLevel(0).get(), nullptr,
                                                d3d::imgfilter::kNone, 0)))
        kept_.reset();
    texture_.reset();
    // With a copy in hand, the loss is counted only if AfterReset cannot put it back.
    if (!kept_) ++losses_;
}

void render_target_t::AfterReset(bool ok) {
    // After a failed reset the picture waits for the next one that succeeds.
    if (!kept_ || !ok) return;
    // make calls drop, which clears kept_, so a local holds the picture until it is copied.
    std::shared_ptr<d3d::Texture> kept = std::move(kept_);
    if (!make(width_, height_, format_) ||
        d3d::Failed(d3d::LoadSurfaceFromSurface(texture_->GetSurfaceLevel(0).get(), nullptr,
                                                kept->GetSurfaceLevel(0).get(), nullptr,
                                                d3d::imgfilter::kNone, 0))) {
        texture_.reset();
        ++losses_;
    }
}
