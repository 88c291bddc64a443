/*
 * Implements copy on write for matrices and lights from the shared pointer's use count, and
 * loading at first bind for file textures. bind_texture takes a texture from load to
 * device_texture. File loads change a global mip level count for their duration, so one lock
 * shared by all file textures serialises them.
 */
#include "graphics/shared_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/d3d_app.h"
#include "graphics/settings.h"

namespace quenlow::graphic {

namespace {

std::mutex& FileTextureLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

shared_matrix_t shared_identity_matrix() {
    static d3d::Matrix matrix = d3d::Matrix::Identity();
    static const shared_matrix_t identity(&matrix, [](d3d::Matrix*) {});
    return identity;
}

void shared_matrix_detach(shared_matrix_t& holder) {
    if (!holder) {
        holder = std::make_shared<d3d::Matrix>();
        return;
    }
    // The shared identity has no owner that counts: it is never written in place.
    if (holder.use_count() > 1 || holder.get() == shared_identity_matrix().get())
        holder = std::make_shared<d3d::Matrix>(*holder);
}

bool save_light(uint32_t index, std::shared_ptr<d3d::Light>& holder) {
    // The holder is detached before the device is asked, so even a false return can leave it
    // pointing at a new light.
    if (!holder)
        holder = std::make_shared<d3d::Light>();
    else if (holder.use_count() > 1)
        holder = std::make_shared<d3d::Light>(*holder);
    d3d::Device* device = D3DDevice();
    return device && d3d::Succeeded(device->GetLight(index, holder.get()));
}

void file_texture_t::load() {
    std::lock_guard lock(FileTextureLock());
    if (failed_) return;
    // The level count reaches the loader through a global, which is put back after success and
    // failure alike.
    const uint32_t saved = texture_mip_levels;
    texture_mip_levels = settings::mip_map ? mip_levels_ : 1;
    D3DTexture* t = nullptr;
    if (d3d::Succeeded(
            D3DTexture::NewFromFile(path_.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t)) &&
        t)
        texture_ = TextureRef::Adopt(t);
    // Without a device nothing was tried yet; a later bind tries again.
    else if (D3DDevice())
        failed_ = true;
    texture_mip_levels = saved;
}

std::shared_ptr<d3d::BaseTexture> file_texture_t::device_texture() const {
    return texture_ ? texture_->texture : nullptr;
}

void bind_texture(uint32_t stage, const std::shared_ptr<texture_t>& texture) {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    if (!texture) {
        device->SetTexture(stage, nullptr);
        return;
    }
    // When a file texture's load fails, device_texture gives null and the stage ends up unbound.
    if (!texture->loaded()) texture->load();
    device->SetTexture(stage, texture->device_texture());
}

}  // namespace quenlow::graphic
