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

d3d::Light MakeDefaultLight() {
    d3d::Light l;
    l.type = d3d::LightType::Directional;
    d3d::Vec3Normalize(&l.direction, {0, 1, 0});
    return l;
}

d3d::Material MakeDefaultMaterial() {
    d3d::Material m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    return m;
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

shared_matrix_t make_view(const raw_camera_t& c) {
    d3d::Matrix rx, ry;
    d3d::MatrixRotationX(&rx, c.pitch);
    d3d::MatrixRotationY(&ry, c.yaw);
    d3d::Vector3 offset;
    d3d::Vec3TransformCoord(&offset, {0, 0, -c.distance}, rx * ry);
    shared_matrix_t m = shared_identity_matrix();
    shared_matrix_detach(m);
    d3d::MatrixLookAtLH(m.get(), c.at + offset, c.at, {0, 1, 0});
    return m;
}

shared_matrix_t make_projection(const _FLDPERS& p) {
    shared_matrix_t m = shared_identity_matrix();
    shared_matrix_detach(m);
    d3d::MatrixPerspectiveFovLH(m.get(), p.fov_y, p.aspect, p.z_near, p.z_far);
    return m;
}

// Made in this order at static initialisation: light, material, camera, perspective,
// view, projection, world.
namespace {
struct Defaults {
    std::shared_ptr<const d3d::Light> light = std::make_shared<const d3d::Light>(MakeDefaultLight());
    std::shared_ptr<const d3d::Material> material =
        std::make_shared<const d3d::Material>(MakeDefaultMaterial());
    std::shared_ptr<const raw_camera_t> camera = std::make_shared<const raw_camera_t>();
    std::shared_ptr<const _FLDPERS> perspective = std::make_shared<const _FLDPERS>();
    shared_matrix_t view = make_view(*camera);
    shared_matrix_t projection = make_projection(*perspective);
    shared_matrix_t world = shared_identity_matrix();
};
const Defaults& TheDefaults() {
    static const Defaults defaults;
    return defaults;
}
[[maybe_unused]] const Defaults& g_made_at_start = TheDefaults();
}  // namespace

std::shared_ptr<const d3d::Light> default_light() {
    return TheDefaults().light;
}
std::shared_ptr<const d3d::Material> default_material() {
    return TheDefaults().material;
}
std::shared_ptr<const raw_camera_t> default_camera() {
    return TheDefaults().camera;
}
std::shared_ptr<const _FLDPERS> default_perspective() {
    return TheDefaults().perspective;
}
shared_matrix_t default_view_matrix() {
    return TheDefaults().view;
}
shared_matrix_t default_projection_matrix() {
    return TheDefaults().projection;
}
shared_matrix_t default_world_matrix() {
    return TheDefaults().world;
}

bool save_light(uint32_t index, std::shared_ptr<d3d::Light>& holder) {
    if (!holder)
        holder = std::make_shared<d3d::Light>();
    else if (holder.use_count() > 1)
        holder = std::make_shared<d3d::Light>(*holder);
    d3d::Device* device = D3DDevice();
    return device && d3d::Succeeded(device->GetLight(index, holder.get()));
}

void strided_copy(void* destination, const void* source, size_t count, size_t destination_stride,
                  size_t source_stride, size_t element_size) {
    if (destination == source || count == 0) return;
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    if (destination_stride == element_size && source_stride == element_size) {
        std::memmove(d, s, count * element_size);
        return;
    }
    const size_t n = std::min({destination_stride, element_size, source_stride});
    const size_t fill_to = std::min(destination_stride, element_size);
    for (size_t i = 0; i < count; ++i) {
        std::memmove(d, s, n);
        if (n < fill_to) std::memset(d + n, 0, fill_to - n);
        d += destination_stride;
        s += source_stride;
    }
}

void file_texture_t::load() {
    std::lock_guard lock(FileTextureLock());
    if (failed_) return;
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
    if (!texture->loaded()) texture->load();
    device->SetTexture(stage, texture->device_texture());
}

}  // namespace quenlow::graphic
