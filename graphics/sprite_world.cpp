// Sprites standing in the 3D scene: the current frame's parts are laid out in screen
// space around the projected anchor at the size the perspective gives, with depths
// that lean them back (or lay them on the ground) and, when lit, a normal derived
// from the scene's lights.
//
// Unlit parts go out as screen vertices whose reciprocal w is the projected one, so
// texturing stays perspective-correct along the leaning rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/d3d_texture.h"
#include "graphics/render_scopes.h"
#include "graphics/settings.h"
#include "graphics/sprite.h"

namespace {

// Draws a sprite's current frame into the 3D scene, one pass per call. The world position is
// projected once to an anchor, and each matching part becomes a screen-space strip sized from it,
// while separate projections of the part's edges supply only depth and reciprocal w. Rotation is
// applied to the finished screen points. Unlit strips are sent as they are; lit ones are
// unprojected again and share one normal blended from the device's lights, so the lit setup has to
// come before the part loop.
constexpr uint32_t kScreenFvf = d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1);
constexpr uint32_t kWorldFvf = d3d::fvf::kXyz | d3d::fvf::kNormal | d3d::fvf::Tex(1);

// Field order has to match kScreenFvf, and x and y must come first because the rotation step
// transforms the array in place from its start.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
struct WorldVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// A point projected by the world-to-screen matrix.
struct Projected {
    float x = 0, y = 0, depth = 0, rhw = 0;
    bool in_range = false;
};

Projected Project(const d3d::Vector3& p, const D3DApplication& app) {
    d3d::Vector4 h;
    d3d::Vec3Transform(&h, p, app.world_to_screen);
    Projected out;
    out.rhw = 1.0f / h.w;
    out.x = h.x * out.rhw;
    out.y = h.y * out.rhw;
    out.depth = h.z * out.rhw;
    out.in_range = out.depth >= app.viewport.min_z && out.depth <= app.viewport.max_z;
    return out;
}

d3d::Vector3 Unit(const d3d::Vector3& v) {
    d3d::Vector3 out;
    d3d::Vec3Normalize(&out, v);
    return out;
}

struct LightPull {
    float brightness;
    d3d::Vector3 half;
};

// The direction the lit sprite faces: the half vectors between the eye's view of the
// sprite and each light, blended by brightness; without lights, towards the eye.
d3d::Vector3 LightNormal(d3d::Device* device, const d3d::Vector3& p, const d3d::Vector3& eye) {
    // Points from the eye to the sprite, the same sense as a light's travel, so the two can be
    // averaged; the result is negated at the end to face back.
    const d3d::Vector3 n0 = Unit(p - eye);
    std::vector<LightPull> pulls;
    for (uint32_t slot = 0; slot < d3d::kMaxLights; ++slot) {
        int32_t enabled = 0;
        d3d::Light light;
        if (d3d::Failed(device->GetLightEnable(slot, &enabled)) || !enabled) continue;
        if (d3d::Failed(device->GetLight(slot, &light))) continue;
        float weight = 1.0f;
        d3d::Vector3 l = light.direction;
        if (light.type != d3d::LightType::Directional) {
            l = p - light.position;
            const float d = d3d::Vec3Length(l);
            if (d > light.range) continue;
            // With attenuations 1, 0 and 0.01 at distance 10 the falloff is 2 and the light counts
            // half.
            const float falloff = light.attenuation0 + light.attenuation1 * d + light.attenuation2 * d * d;
            if (!(falloff > 0)) continue;
            weight = 1.0f / falloff;
        }
        const d3d::ColorValue& c = light.diffuse;
        const float brightness = (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2 * weight;
        if (!(brightness > 0)) continue;
        pulls.push_back({brightness, Unit((Unit(l) + n0) * 0.5f)});
    }
    if (pulls.empty()) return n0 * -1.0f;
    // Strongest first, so the blend below starts from the main light and later weights stay at or
    // below one half; equal lights keep slot order.
    std::stable_sort(pulls.begin(), pulls.end(),
                     [](const LightPull& a, const LightPull& b) { return a.brightness > b.brightness; });
    d3d::Vector3 direction = pulls[0].half;
    float b = pulls[0].brightness;
    for (size_t i = 1; i < pulls.size(); ++i) {
        // For brightnesses 1, 0.5 and 0.35, the second light gets w 0.25 and b becomes 0.875, then
        // the third gets w 0.2.
        const float w = pulls[i].brightness / b / 2;
        if (!(b > 0) || !(w > 0)) break;
        b = b + (pulls[i].brightness - b) * w;
        direction = Unit(direction + (pulls[i].half - direction) * w);
    }
    return direction * -1.0f;
}

// The mode a part draws with, as the screen drawer chooses it.
int32_t PartMode(const SpriteData& data, int32_t texture, int32_t sprite_mode) {
    const int32_t mode = data.texture_blend[static_cast<size_t>(texture)];
    // A texture mode of 2 or 3 overrides the sprite's, and sprite mode 5 hands the choice to the
    // texture. Sprite mode 1 with texture mode 0 gives 1, with texture mode 2 gives 2.
    return (sprite_mode == 5 || mode == 2 || mode == 3) ? mode : sprite_mode;
}

bool PartInPass(const SpriteData& data, int32_t texture, int32_t sprite_mode, int32_t pass) {
    // Pass 5 ignores the sprite's mode, so a part with texture mode 2 qualifies for pass 5 as well
    // as pass 2.
    if (pass == 5) return data.texture_blend[static_cast<size_t>(texture)] < 5;
    return PartMode(data, texture, sprite_mode) == pass;
}

}  // namespace

void ISprite::DrawInWorld(int32_t pass) {
    d3d::Device* device = D3DDevice();
    if (!data || !device || !g_d3d_app) return;
    const D3DApplication& app = *g_d3d_app;
    // A fully transparent sprite counts as drawn although nothing is sent.
    if ((colour >> 24) == 0) {
        drawn = 1;
        return;
    }
    const bool lit = (flags & sprite_flag::kLit) != 0;
    const bool ground = (flags & (sprite_flag::kGround | sprite_flag::kGroundClip)) != 0;
    const bool any_depth = (flags & sprite_flag::kIgnoreDepthRange) != 0;
    const bool mirror_x = (flags & sprite_flag::kMirrorX) != 0,
               mirror_y = (flags & sprite_flag::kMirrorY) != 0;
    const d3d::Vector3 p{x + world_offset[0], y + world_offset[1], z + world_offset[2]};

    // 1. The lit material and normal, and the transforms that take screen points back to the world.
    d3d::Material saved_material;
    d3d::Vector3 normal;
    d3d::Viewport viewport;
    d3d::Matrix projection, view, world;
    if (lit) {
        // The viewport and transforms are read only here because just the lit path unprojects. The
        // material is saved for the restore at the end, so no return may be added in between.
        device->GetMaterial(&saved_material);
        device->GetViewport(&viewport);
        device->GetTransform(d3d::ts::kProjection, &projection);
        device->GetTransform(d3d::ts::kView, &view);
        device->GetTransform(d3d::ts::kWorld, &world);
        d3d::Material m;
        const float k = light_scale / 255.0f;
        m.diffuse = {static_cast<float>((colour >> 16) & 0xFF) * k,
                     static_cast<float>((colour >> 8) & 0xFF) * k, static_cast<float>(colour & 0xFF) * k,
                     static_cast<float>(colour >> 24) / 255.0f};
        m.ambient = m.diffuse;
        device->SetMaterial(m);
        normal = LightNormal(device, p, app.eye);
    }

    // 2. Mip filter and culling for the call.
    uint32_t min_filter = d3d::filter::kNone;
    device->GetSamplerState(0, d3d::ss::kMinFilter, &min_filter);
    uint32_t mip = d3d::filter::kNone;
    if (quenlow::graphic::settings::mip_map && min_filter > d3d::filter::kPoint)
        mip = (flags & sprite_flag::kPointMip) ? d3d::filter::kPoint : d3d::filter::kLinear;
    quenlow::graphic::scoped_sampler_state_t mip_scope(0, d3d::ss::kMipFilter, mip);
    quenlow::graphic::scoped_render_state_t cull_scope(d3d::rs::kCullMode, d3d::cull::kNone);

    // 3. The anchor is the same for every part.
    const d3d::Vector3 c = p - app.view_dir * camera_pull;
    const Projected anchor = Project(c, app);
    // Screen pixels per sprite pixel: an rhw of 0.01, 1000 for the application's pixels_per_unit
    // and 5 for the sprite's give 2.
    const float s = anchor.rhw * app.pixels_per_unit / pixels_per_unit;
    const float depth_unit = 0.15f * depth_step;
    // The first part to get that far sets the pivot and the others reuse it, so the frame turns as
    // one piece.
    bool pivot_known = false;
    float pivot = 0;
    int k = 0;
    for (const SpritePart& part : data->parts) {
        if (part.frame != frame) continue;
        if (!PartInPass(*data, part.texture, blend_mode, pass)) continue;
        // k counts the parts of this frame and pass, including ones skipped further down, so a
        // part's layer does not shift when another is dropped. With depth_step 0.1 the z offsets
        // are 0, -0.175, -0.35.
        const float lean = -1.75f * static_cast<float>(k) * depth_step;
        ++k;
        if (!anchor.in_range && !any_depth) continue;
        D3DTexture* texture = data->textures[static_cast<size_t>(part.texture)].get();

        const MirroredPart m = MirrorPart(part, mirror_x, mirror_y);
        const float l = m.l, t = m.t, r = m.r, b = m.b, w = m.w, h = m.h, dx = m.dx, dy = m.dy;
        // Edge heights below are divided by h.
        if (h == 0) continue;
        const float left = anchor.x + dx * s * scale_x, right = anchor.x + (dx + w) * s * scale_x;
        const float top = anchor.y + dy * s * scale_y, bottom = anchor.y + (dy + h) * s * scale_y;
        if (angle != 0 && !pivot_known) {
            // A NaN pivot_y selects the middle of this part. Otherwise pivot_y counts sprite
            // pixels up from the anchor, or down when mirrored.
            pivot = std::isnan(pivot_y)
                        ? (top + bottom) / 2
                        : (mirror_y ? anchor.y + pivot_y * s * scale_y : anchor.y - pivot_y * s * scale_y);
            pivot_known = true;
        }

        // Heights of the part's edges in the world.
        const float height = h / pixels_per_unit * scale_y;
        // Pixel y runs down and world y up, hence the subtraction: c.y 10, dy -40, h 40 and height
        // 8 give 18 for the top and 10 for the bottom.
        const float e_top = c.y - dy / h * height, e_bottom = c.y - (dy + h) / h * height;
        const bool part_scaled = part.scale_x != 1.0f || part.scale_y != 1.0f;
        const bool rotated = angle != 0 || part.pitch != 0 || part.yaw != 0 || part.roll != 0 || part_scaled;

        const float tw = texture && texture->width ? static_cast<float>(texture->width) : 1.0f;
        const float th = texture && texture->height ? static_cast<float>(texture->height) : 1.0f;
        const float u0 = l / tw, u1 = r / tw, v0 = t / th, v1 = b / th;

        ScreenVertex v[6];
        int count = 4;
        // The screen height is passed apart from the projection, so the lean changes depth and
        // perspective but not the quad's outline.
        auto row = [&](int at, float sy, const Projected& depth, float tv) {
            v[at] = {left, sy, depth.depth, depth.rhw, colour, u0, tv};
            v[at + 1] = {right, sy, depth.depth, depth.rhw, colour, u1, tv};
        };
        if (!ground) {
            const Projected top_row = Project({c.x, c.y + e_top, e_top * depth_unit + lean + c.z}, app);
            const Projected bottom_row =
                Project({c.x, c.y + e_bottom, e_bottom * depth_unit + lean + c.z}, app);
            if (!any_depth && (!top_row.in_range || !bottom_row.in_range)) continue;
            row(0, top, top_row, v0);
            row(2, bottom, bottom_row, v1);
        } else {
            d3d::Vector3 top_point{c.x, e_top, e_top * depth_unit + lean + c.z};
            d3d::Vector3 anchor_point{c.x, c.y, c.y * depth_unit + lean + c.z};
            d3d::Vector3 far_point = anchor_point;
            // Lowers z by the part's length below the anchor, times pi and a factor that is 0 when
            // looking straight down. With 2 units below and view_dir.y at -0.5 the shift is about
            // 3.14.
            far_point.z = c.y * depth_unit + lean + c.z -
                          (1 - std::fabs(app.view_dir.y)) * 3.1415927f * (c.y - e_bottom);
            if (part_scaled) {
                // About the part's centre height; the points share their column.
                const float centre = (e_top + e_bottom) / 2;
                for (d3d::Vector3* q : {&top_point, &anchor_point, &far_point})
                    q->y = centre + (q->y - centre) * part.scale_y;
            }
            const Projected top_row = Project(top_point, app);
            const Projected anchor_row = Project(anchor_point, app);
            Projected far_row = Project(far_point, app);
            // Share of the part's height above the anchor: dy -32 and h 48 give 2/3. Below 1 the
            // part reaches under the anchor and, unless rotated, is split there into a standing
            // and a lying piece. A zero scale_y makes f NaN, which fails the test and takes the
            // plain quad.
            const float f = (c.y - e_top) / (e_bottom - e_top);
            if (f < 1 && !rotated) {
                if ((flags & sprite_flag::kGroundClip) && app.screen_to_world_ptr && app.eye.y > p.y) {
                    // Lay the bottom row no deeper than where the eye's lines through it meet the ground.
                    d3d::Plane floor;
                    d3d::PlaneFromPointNormal(&floor, p, {0, 1, 0});
                    for (float sx : {left, right}) {
                        d3d::Vector3 back, hit;
                        // The corner at far_row's depth is taken back to the world, and the eye's
                        // line through it is cut with the plane at p's height. The smaller depth
                        // of the two corners wins; rhw stays that of far_row.
                        d3d::Vec3TransformCoord(&back, {sx, bottom, far_row.depth}, *app.screen_to_world_ptr);
                        if (!d3d::PlaneIntersectLine(&hit, floor, app.eye, back)) continue;
                        const Projected on_floor = Project(hit, app);
                        if (on_floor.depth < far_row.depth) far_row.depth = on_floor.depth;
                    }
                }
                row(0, top, top_row, v0);
                row(2, anchor.y, anchor_row, v0 + (v1 - v0) * f);
                row(4, bottom, far_row, v1);
                count = 6;
            } else {
                row(0, top, top_row, v0);
                row(2, bottom, anchor_row, v1);
            }
        }

        // Part rotations and scales about the quad's centre, then the sprite's angle.
        if (rotated) {
            d3d::Matrix m = d3d::Matrix::Identity();
            const float cx = (left + right) / 2, cy = (top + bottom) / 2;
            if (part.pitch != 0 || part.yaw != 0 || part.roll != 0 || part_scaled) {
                d3d::Matrix to, scale, rot, back;
                d3d::MatrixTranslation(&to, -cx, -cy, 0);
                d3d::MatrixScaling(&scale, part.scale_x, part.scale_y, 1);
                // A mirrored part has to turn the other way, so each mirror axis flips the angles
                // it affects; two mirrors together leave roll unchanged.
                d3d::MatrixRotationYawPitchRoll(&rot, mirror_y ? -part.yaw : part.yaw,
                                                mirror_x ? part.pitch : -part.pitch,
                                                mirror_x != mirror_y ? part.roll : -part.roll);
                d3d::MatrixTranslation(&back, cx, cy, 0);
                m = m * to * scale * rot * back;
            }
            if (angle != 0) {
                d3d::Matrix to, rot, back;
                d3d::MatrixTranslation(&to, -anchor.x, -pivot, 0);
                d3d::MatrixRotationZ(&rot, angle);
                d3d::MatrixTranslation(&back, anchor.x, pivot, 0);
                m = m * to * rot * back;
            }
            // Changes only x and y, in place; depth, rhw and texture coordinates stay.
            d3d::Vec2TransformCoordArray(v, sizeof(ScreenVertex), v, sizeof(ScreenVertex), m,
                                         static_cast<size_t>(count));
        }

        HRESULT result = device->SetTexture(0, texture ? texture->texture : nullptr);
        if (d3d::Failed(result)) LogGraphicsFailure("D3D_SetTexture", result);
        const uint32_t triangles = static_cast<uint32_t>(count - 2);
        if (!lit) {
            device->SetFVF(kScreenFvf);
            device->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, triangles, v, sizeof(ScreenVertex));
            continue;
        }
        WorldVertex wv[6];
        for (int i = 0; i < count; ++i) {
            d3d::Vector3 at;
            // Undoes the device's own transforms, world included, so drawing lands the vertex on
            // the same screen point while the pipeline can light it.
            d3d::Vec3Unproject(&at, {v[i].x, v[i].y, v[i].z}, &viewport, &projection, &view, &world);
            wv[i] = {at.x, at.y, at.z, normal.x, normal.y, normal.z, v[i].u, v[i].v};
        }
        device->SetFVF(kWorldFvf);
        device->DrawPrimitiveUP(d3d::Primitive::TriangleStrip, triangles, wv, sizeof(WorldVertex));
    }

    // 4. States back as they were.
    if (lit) device->SetMaterial(saved_material);
    // Set even when no part matched the pass or every part was skipped.
    drawn = 1;
}
