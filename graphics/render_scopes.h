// Render-state and blend helpers.
//
// Drawing code never leaves device state changed behind it: it opens a scope that
// reads the states it is about to change, sets its own, draws, and writes every
// read value back when the scope ends (in reverse order). A state whose read fails
// is neither set nor restored. The blend records `raw_blend_t` (three states) and
// `raw_blend_ex_t` (sixteen states) come with shared presets that a capture
// recognises. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/d3d_app.h"

namespace quenlow::graphic {

// ---- blend records -----------------------------------------------------------------------

struct raw_blend_t {
    uint32_t src_blend = d3d::blend::kSrcAlpha;
    uint32_t dest_blend = d3d::blend::kInvSrcAlpha;
    uint32_t blend_op = d3d::blendop::kAdd;
    int32_t id = -1;  // -1: equals no preset

    // Reads the three states; the holder shares a preset of ids 1 to 6 when they equal
    // one (first in id order), else gets a new record with id -1. True.
    static bool capture(std::shared_ptr<const raw_blend_t>& holder);
    // Sets SRCBLEND, DESTBLEND and BLENDOP.
    void apply() const;
};
// The seven presets, indexed by id (0 and 1 are both ordinary alpha blending).
const std::array<std::shared_ptr<const raw_blend_t>, 7>& blend_presets();

struct raw_blend_ex_t {
    uint32_t separate_alpha = 0, blend_op = 0, src_blend = 0, dest_blend = 0, blend_op_alpha = 0,
             src_blend_alpha = 0, dest_blend_alpha = 0, texture_factor = 0, stage1_result_arg = 0,
             stage1_color_op = 0, stage1_color_arg1 = 0, stage1_color_arg2 = 0, stage1_alpha_op = 0,
             stage1_alpha_arg1 = 0, stage2_color_op = 0, stage2_alpha_op = 0;
    int32_t id = -1;

    static bool capture(std::shared_ptr<const raw_blend_ex_t>& holder);
    void apply() const;
    bool same_states(const raw_blend_ex_t& o) const;
};
// The presets of ids 1 to 5 (index 0 is null).
const std::array<std::shared_ptr<const raw_blend_ex_t>, 6>& blend_ex_presets();
// A shared record with the values of preset 1 (no deleter: it lives to the end).
std::shared_ptr<const raw_blend_ex_t> default_blend_ex();

// ---- one-state savers ------------------------------------------------------------------------

class scoped_render_state_t {
public:
    scoped_render_state_t(uint32_t state, uint32_t value);
    // Reads only (the value stays); restored at the end all the same.
    explicit scoped_render_state_t(uint32_t state);
    ~scoped_render_state_t() { restore(); }
    scoped_render_state_t(scoped_render_state_t&& o) noexcept
        : state_(o.state_), saved_(o.saved_), ok_(o.ok_) {
        o.ok_ = false;
    }
    scoped_render_state_t(const scoped_render_state_t&) = delete;
    scoped_render_state_t& operator=(const scoped_render_state_t&) = delete;
    void restore();
    bool ok() const { return ok_; }

private:
    uint32_t state_;
    uint32_t saved_ = 0;
    bool ok_ = false;
};

class scoped_sampler_state_t {
public:
    scoped_sampler_state_t(uint32_t sampler, uint32_t type, uint32_t value);
    scoped_sampler_state_t(uint32_t sampler, uint32_t type);  // reads only
    ~scoped_sampler_state_t() { restore(); }
    scoped_sampler_state_t(scoped_sampler_state_t&& o) noexcept
        : sampler_(o.sampler_), type_(o.type_), saved_(o.saved_), ok_(o.ok_) {
        o.ok_ = false;
    }
    scoped_sampler_state_t(const scoped_sampler_state_t&) = delete;
    scoped_sampler_state_t& operator=(const scoped_sampler_state_t&) = delete;
    void restore();

private:
    uint32_t sampler_, type_;
    uint32_t saved_ = 0;
    bool ok_ = false;
};

// Two sampler states; the end writes the second back, then the first.
class scoped_sampler_pair_t {
public:
    scoped_sampler_pair_t(uint32_t sampler, uint32_t type1, uint32_t value1, uint32_t type2, uint32_t value2)
        : first_(sampler, type1, value1), second_(sampler, type2, value2) {}
    ~scoped_sampler_pair_t() { restore(); }
    void restore() {
        second_.restore();
        first_.restore();
    }

private:
    scoped_sampler_state_t first_, second_;
};

class scoped_texture_stage_state_t {
public:
    scoped_texture_stage_state_t(uint32_t stage, uint32_t type, uint32_t value);
    ~scoped_texture_stage_state_t() { restore(); }
    scoped_texture_stage_state_t(scoped_texture_stage_state_t&& o) noexcept
        : stage_(o.stage_), type_(o.type_), saved_(o.saved_), ok_(o.ok_) {
        o.ok_ = false;
    }
    scoped_texture_stage_state_t(const scoped_texture_stage_state_t&) = delete;
    scoped_texture_stage_state_t& operator=(const scoped_texture_stage_state_t&) = delete;
    void restore();

private:
    uint32_t stage_, type_;
    uint32_t saved_ = 0;
    bool ok_ = false;
};

// An inverted-colour pipeline for as long as it lives: stage 0 lights the texture as
// usual, stage 1 takes the complement of that result, stage 2 ends the cascade. The
// thirteen stage states it sets are saved first and written back at its end.
class auto_invert_texture01_t {
public:
    auto_invert_texture01_t();
    ~auto_invert_texture01_t() = default;
    auto_invert_texture01_t(const auto_invert_texture01_t&) = delete;
    auto_invert_texture01_t& operator=(const auto_invert_texture01_t&) = delete;

private:
    std::vector<scoped_texture_stage_state_t> states_;
};

class texture_t;

// Saves the texture of stage 0 and unbinds it (or binds the given texture).
class scoped_texture_unbind_t {
public:
    scoped_texture_unbind_t();
    ~scoped_texture_unbind_t() { restore_saved_texture(); }
    scoped_texture_unbind_t(const scoped_texture_unbind_t&) = delete;
    scoped_texture_unbind_t& operator=(const scoped_texture_unbind_t&) = delete;
    void restore_saved_texture();

protected:
    std::shared_ptr<d3d::BaseTexture> saved_;
    bool ok_ = false;
};

class scoped_texture_bind_t : public scoped_texture_unbind_t {
public:
    explicit scoped_texture_bind_t(const std::shared_ptr<texture_t>& texture);
};

class scoped_stream_source_t {
public:
    scoped_stream_source_t();
    ~scoped_stream_source_t() { restore(); }
    scoped_stream_source_t(const scoped_stream_source_t&) = delete;
    scoped_stream_source_t& operator=(const scoped_stream_source_t&) = delete;
    void restore();

private:
    std::shared_ptr<d3d::VertexBuffer> buffer_;
    uint32_t offset_ = 0, stride_ = 0;
    bool ok_ = false;
};

class scoped_index_buffer_t {
public:
    scoped_index_buffer_t();
    ~scoped_index_buffer_t() { restore(); }
    scoped_index_buffer_t(const scoped_index_buffer_t&) = delete;
    scoped_index_buffer_t& operator=(const scoped_index_buffer_t&) = delete;
    void restore();

private:
    std::shared_ptr<d3d::IndexBuffer> buffer_;
    bool ok_ = false;
};

class scoped_fvf_t {
public:
    explicit scoped_fvf_t(uint32_t fvf);
    ~scoped_fvf_t() { restore(); }
    scoped_fvf_t(const scoped_fvf_t&) = delete;
    scoped_fvf_t& operator=(const scoped_fvf_t&) = delete;
    void restore();

private:
    uint32_t saved_ = 0;
    bool ok_ = false;
};

class scoped_world_transform_t {
public:
    scoped_world_transform_t();
    ~scoped_world_transform_t();
    scoped_world_transform_t(const scoped_world_transform_t&) = delete;
    scoped_world_transform_t& operator=(const scoped_world_transform_t&) = delete;
    // Copies the matrix into the record's world field and sets the world transform.
    static void apply(const d3d::Matrix& matrix);

private:
    std::shared_ptr<d3d::Matrix> saved_;
};

// ---- composite scopes ----------------------------------------------------------------------------

// Pre-transformed, textured, alpha-tested and alpha-blended 2D drawing.
struct flat_draw_scope_t {
    std::unique_ptr<scoped_fvf_t> fvf;
    std::unique_ptr<scoped_texture_unbind_t> texture;
    std::unique_ptr<scoped_stream_source_t> stream;
    std::unique_ptr<scoped_index_buffer_t> indices;
    std::vector<scoped_render_state_t> render_states;
    std::vector<scoped_sampler_state_t> sampler_states;
    std::shared_ptr<const raw_blend_ex_t> blend;
    bool blend_captured = false;
};
void begin_flat_draw(flat_draw_scope_t& scope);
void end_flat_draw(flat_draw_scope_t& scope);

// The opening half of the 3D-draw scope; the scene core's 3D layer closes it.
struct draw_3d_scope_t {
    std::unique_ptr<scoped_texture_unbind_t> texture;
    std::unique_ptr<scoped_stream_source_t> stream;
    std::unique_ptr<scoped_index_buffer_t> indices;
    std::vector<scoped_render_state_t> render_states;
    std::vector<scoped_sampler_state_t> sampler_states;
    std::shared_ptr<const raw_blend_ex_t> blend;
    bool blend_captured = false;
    std::shared_ptr<d3d::Light> light0;
    bool light0_ok = false;
    int32_t light0_enabled = 0;
    bool light0_enabled_ok = false;
};
void begin_3d_draw(draw_3d_scope_t& scope);
// What the scene core does when its 3D layer ends (reverse order of saving).
void end_3d_draw(draw_3d_scope_t& scope);

// Draws a texture as its colour negative, modulated by the vertex colour.
class negative_scope_t {
public:
    negative_scope_t();
    ~negative_scope_t();
    negative_scope_t(const negative_scope_t&) = delete;
    negative_scope_t& operator=(const negative_scope_t&) = delete;

private:
    std::vector<scoped_texture_stage_state_t> states_;
    int32_t saved_switch_ = 1;
};

// Shaders are taken only while this is set (1 at start); negative_scope_t clears it.
extern int32_t shader_switch;

// D3DTEXF_POINT when the screen scale was exactly 1 at the first call, else linear; kept
// in `flat_draw_filter_kept` (0 until decided).
uint32_t flat_draw_filter();
inline int32_t flat_draw_filter_kept = 0;
// The settings' texture filters applied to samplers 0 to last_sampler.
void ApplyTextureFilters(uint32_t last_sampler);

}  // namespace quenlow::graphic
