/*
 * Sets Direct3D device state for a stretch of drawing and puts the former state back afterwards.
 * The small savers each read one piece of state, optionally replace it, and write it back on
 * restore; `ok_` records whether there is anything to write back. Blend records do the same for a
 * group of states at once, and capture hands out a shared preset when the device matches one. The
 * begin functions fill a scope with savers and a captured blend, and the matching end function
 * undoes them, restoring each list of savers in reverse.
 */
#include "graphics/render_scopes.h"

#include <algorithm>
#include <cstring>

#include "graphics/settings.h"
#include "graphics/shared_values.h"

namespace quenlow::graphic {

// Process-wide: negative_scope_t sets it to 0 while it lives and then hands back the value it
// found, so such scopes can nest.
int32_t shader_switch = 1;

namespace {

namespace bl = d3d::blend;
namespace bo = d3d::blendop;

std::shared_ptr<const raw_blend_t> MakePreset(uint32_t src, uint32_t dest, uint32_t op, int32_t id) {
    return std::make_shared<const raw_blend_t>(raw_blend_t{src, dest, op, id});
}

std::shared_ptr<const raw_blend_ex_t> MakeExPreset(uint32_t separate, uint32_t op, uint32_t src,
                                                   uint32_t dest, uint32_t op_alpha, uint32_t src_alpha,
                                                   uint32_t dest_alpha, int32_t id,
                                                   bool stage1_modulate = false) {
    // Stages 1 and 2 are disabled by default, so the stage 0 result goes to the blender unchanged.
    raw_blend_ex_t r;
    r.separate_alpha = separate;
    r.blend_op = op;
    r.src_blend = src;
    r.dest_blend = dest;
    r.blend_op_alpha = op_alpha;
    r.src_blend_alpha = src_alpha;
    r.dest_blend_alpha = dest_alpha;
    r.texture_factor = 0xFFFFFFFFu;
    r.stage1_result_arg = d3d::ta::kCurrent;
    r.stage1_color_op = d3d::top::kDisable;
    r.stage1_color_arg1 = d3d::ta::kTexture;
    r.stage1_color_arg2 = d3d::ta::kCurrent;
    r.stage1_alpha_op = d3d::top::kDisable;
    r.stage1_alpha_arg1 = d3d::ta::kTexture;
    r.stage2_color_op = d3d::top::kDisable;
    r.stage2_alpha_op = d3d::top::kDisable;
    if (stage1_modulate) {
        // Mixes the colour with the white texture factor by its own alpha, to suit a blend that
        // multiplies the target by the source colour. Colour 0.2 at alpha 0.25 gives 0.05 + 0.75 =
        // 0.8; at alpha 0 the result is white and the target stays as it was.
        r.stage1_color_op = d3d::top::kBlendCurrentAlpha;
        r.stage1_color_arg1 = d3d::ta::kCurrent;
        r.stage1_color_arg2 = d3d::ta::kTFactor;
        r.stage1_alpha_op = d3d::top::kSelectArg1;
        r.stage1_alpha_arg1 = d3d::ta::kCurrent;
    }
    r.id = id;
    return std::make_shared<const raw_blend_ex_t>(r);
}

// The sixteen states in field order: (is a texture-stage state, stage, id).
struct StateRef {
    // When false, the state is a plain render state and `stage` is ignored.
    bool stage_state;
    uint32_t stage, id;
};
// An entry's position is the index passed to ExField, so this table and the record's fields must
// change together: entry 2 is the source blend, entry 7 the texture factor and entry 8 the result
// argument of stage 1.
constexpr StateRef kExStates[16] = {
    {false, 0, d3d::rs::kSeparateAlphaBlendEnable},
    {false, 0, d3d::rs::kBlendOp},
    {false, 0, d3d::rs::kSrcBlend},
    {false, 0, d3d::rs::kDestBlend},
    {false, 0, d3d::rs::kBlendOpAlpha},
    {false, 0, d3d::rs::kSrcBlendAlpha},
    {false, 0, d3d::rs::kDestBlendAlpha},
    {false, 0, d3d::rs::kTextureFactor},
    {true, 1, d3d::tss::kResultArg},
    {true, 1, d3d::tss::kColorOp},
    {true, 1, d3d::tss::kColorArg1},
    {true, 1, d3d::tss::kColorArg2},
    {true, 1, d3d::tss::kAlphaOp},
    {true, 1, d3d::tss::kAlphaArg1},
    {true, 2, d3d::tss::kColorOp},
    {true, 2, d3d::tss::kAlphaOp},
};

// Counts fields from `separate_alpha`, which needs the sixteen 32-bit state fields to lie next to
// each other in the order of kExStates, with nothing in between. `id` is not among them.
uint32_t* ExField(raw_blend_ex_t& r, int i) {
    return &r.separate_alpha + i;
}
const uint32_t* ExField(const raw_blend_ex_t& r, int i) {
    return &r.separate_alpha + i;
}

}  // namespace

// ---- blend records ------------------------------------------------------------------------

const std::array<std::shared_ptr<const raw_blend_t>, 7>& blend_presets() {
    // Each record's id equals its index. Entries 0 and 1 hold the same states and differ in id
    // alone.
    static const std::array<std::shared_ptr<const raw_blend_t>, 7> presets = {
        MakePreset(bl::kSrcAlpha, bl::kInvSrcAlpha, bo::kAdd, 0),
        MakePreset(bl::kSrcAlpha, bl::kInvSrcAlpha, bo::kAdd, 1),
        MakePreset(bl::kSrcAlpha, bl::kOne, bo::kAdd, 2),
        MakePreset(bl::kZero, bl::kInvSrcColor, bo::kAdd, 3),
        MakePreset(bl::kZero, bl::kInvDestColor, bo::kAdd, 4),
        MakePreset(bl::kZero, bl::kSrcColor, bo::kAdd, 5),
        MakePreset(bl::kSrcAlpha, bl::kOne, bo::kRevSubtract, 6),
    };
    return presets;
}

// Replaces `holder` with a preset or a new record and returns true on every path. Without a
// device, the record's initial values are what gets compared.
bool raw_blend_t::capture(std::shared_ptr<const raw_blend_t>& holder) {
    raw_blend_t r;
    if (d3d::Device* device = D3DDevice()) {
        device->GetRenderState(d3d::rs::kSrcBlend, &r.src_blend);
        device->GetRenderState(d3d::rs::kDestBlend, &r.dest_blend);
        device->GetRenderState(d3d::rs::kBlendOp, &r.blend_op);
    }
    // Starts at 1, so the states shared by presets 0 and 1 are reported as 1. The operation has to
    // be compared too: source alpha with one is preset 2 when adding but 6 when reverse
    // subtracting.
    for (int id = 1; id <= 6; ++id) {
        const auto& p = blend_presets()[id];
        if (p->src_blend == r.src_blend && p->dest_blend == r.dest_blend && p->blend_op == r.blend_op) {
            holder = p;
            return true;
        }
    }
    // An id of -1 marks a combination that matches no preset.
    r.id = -1;
    holder = std::make_shared<const raw_blend_t>(r);
    return true;
}

void raw_blend_t::apply() const {
    if (d3d::Device* device = D3DDevice()) {
        device->SetRenderState(d3d::rs::kSrcBlend, src_blend);
        device->SetRenderState(d3d::rs::kDestBlend, dest_blend);
        device->SetRenderState(d3d::rs::kBlendOp, blend_op);
    }
}

const std::array<std::shared_ptr<const raw_blend_ex_t>, 6>& blend_ex_presets() {
    // Slot 0 is null so that index and id agree; code that walks the presets must start at 1.
    static const std::array<std::shared_ptr<const raw_blend_ex_t>, 6> presets = {
        nullptr,
        MakeExPreset(0, bo::kAdd, bl::kSrcAlpha, bl::kInvSrcAlpha, bo::kAdd, bl::kOne, bl::kZero, 1),
        MakeExPreset(0, bo::kAdd, bl::kSrcAlpha, bl::kOne, bo::kAdd, bl::kOne, bl::kZero, 2),
        MakeExPreset(1, bo::kRevSubtract, bl::kSrcAlpha, bl::kOne, bo::kRevSubtract, bl::kZero,
                     bl::kDestAlpha, 3),
        MakeExPreset(0, bo::kAdd, bl::kZero, bl::kInvDestColor, bo::kAdd, bl::kOne, bl::kZero, 4),
        MakeExPreset(1, bo::kAdd, bl::kZero, bl::kSrcColor, bo::kAdd, bl::kInvSrcAlpha, bl::kOne, 5, true),
    };
    return presets;
}

std::shared_ptr<const raw_blend_ex_t> default_blend_ex() {
    // A copy of preset 1 with an address of its own, so comparing pointers with the preset fails
    // although states and id are equal. The deleter does nothing because the record is static and
    // must not be freed.
    static const raw_blend_ex_t record = *blend_ex_presets()[1];
    return std::shared_ptr<const raw_blend_ex_t>(&record, [](const raw_blend_ex_t*) {});
}

// Compares the states and leaves out `id`; otherwise a freshly read record could not be matched
// with a preset by its states alone.
bool raw_blend_ex_t::same_states(const raw_blend_ex_t& o) const {
    for (int i = 0; i < 16; ++i)
        if (*ExField(*this, i) != *ExField(o, i)) return false;
    return true;
}

bool raw_blend_ex_t::capture(std::shared_ptr<const raw_blend_ex_t>& holder) {
    raw_blend_ex_t r;
    if (d3d::Device* device = D3DDevice()) {
        for (int i = 0; i < 16; ++i) {
            // The table decides which device call fills field i, and apply uses the same table to
            // write it back.
            const StateRef& s = kExStates[i];
            if (s.stage_state)
                device->GetTextureStageState(s.stage, s.id, ExField(r, i));
            else
                device->GetRenderState(s.id, ExField(r, i));
        }
    }
    // The first match wins and its shared record is handed out, so a new one is allocated just for
    // states that fit no preset.
    for (int id = 1; id <= 5; ++id) {
        if (blend_ex_presets()[id]->same_states(r)) {
            holder = blend_ex_presets()[id];
            return true;
        }
    }
    r.id = -1;
    holder = std::make_shared<const raw_blend_ex_t>(r);
    return true;
}

void raw_blend_ex_t::apply() const {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    for (int i = 0; i < 16; ++i) {
        const StateRef& s = kExStates[i];
        if (s.stage_state)
            device->SetTextureStageState(s.stage, s.id, *ExField(*this, i));
        else
            device->SetRenderState(s.id, *ExField(*this, i));
    }
}

// ---- savers ----------------------------------------------------------------------------------

scoped_render_state_t::scoped_render_state_t(uint32_t state, uint32_t value) : state_(state) {
    d3d::Device* device = D3DDevice();
    // The new value is set only if the old one could be read, so the scope never changes a state
    // it cannot put back.
    ok_ = device && d3d::Succeeded(device->GetRenderState(state, &saved_));
    if (ok_) device->SetRenderState(state, value);
}

// Saves without setting, for a state that code inside the scope may change.
scoped_render_state_t::scoped_render_state_t(uint32_t state) : state_(state) {
    d3d::Device* device = D3DDevice();
    ok_ = device && d3d::Succeeded(device->GetRenderState(state, &saved_));
}

void scoped_render_state_t::restore() {
    if (ok_)
        if (d3d::Device* device = D3DDevice()) device->SetRenderState(state_, saved_);
    // Clearing the flag makes a second restore do nothing, so it cannot overwrite a value set
    // after the first.
    ok_ = false;
}

scoped_sampler_state_t::scoped_sampler_state_t(uint32_t sampler, uint32_t type, uint32_t value)
    : sampler_(sampler), type_(type) {
    d3d::Device* device = D3DDevice();
    // A sampler state is identified by sampler and type together, so both are kept for the
    // restore.
    ok_ = device && d3d::Succeeded(device->GetSamplerState(sampler, type, &saved_));
    if (ok_) device->SetSamplerState(sampler, type, value);
}

scoped_sampler_state_t::scoped_sampler_state_t(uint32_t sampler, uint32_t type)
    : sampler_(sampler), type_(type) {
    d3d::Device* device = D3DDevice();
    ok_ = device && d3d::Succeeded(device->GetSamplerState(sampler, type, &saved_));
}

void scoped_sampler_state_t::restore() {
    if (ok_)
        if (d3d::Device* device = D3DDevice()) device->SetSamplerState(sampler_, type_, saved_);
    ok_ = false;
}

scoped_texture_stage_state_t::scoped_texture_stage_state_t(uint32_t stage, uint32_t type, uint32_t value)
    : stage_(stage), type_(type) {
    d3d::Device* device = D3DDevice();
    // As with the other savers, a failed read leaves the stage untouched and turns restore into a
    // no-op.
    ok_ = device && d3d::Succeeded(device->GetTextureStageState(stage, type, &saved_));
    if (ok_) device->SetTextureStageState(stage, type, value);
}

auto_invert_texture01_t::auto_invert_texture01_t() {
    using namespace d3d;
    const uint32_t current = ta::kCurrent;
    // Stage 0 multiplies texture by diffuse, stage 1 takes the complement of that colour and
    // passes alpha through, and stage 2 ends the chain. Texture 0.5 and diffuse 0.4 give 0.2,
    // which comes out as 0.8.
    const std::array<std::array<uint32_t, 3>, 13> settings{{
        {0, tss::kColorOp, top::kModulate},
        {0, tss::kColorArg1, ta::kTexture},
        {0, tss::kColorArg2, ta::kDiffuse},
        {0, tss::kAlphaOp, top::kModulate},
        {0, tss::kAlphaArg1, ta::kTexture},
        {0, tss::kAlphaArg2, ta::kDiffuse},
        {1, tss::kColorOp, top::kSelectArg1},
        {1, tss::kColorArg1, current | ta::kComplement},
        {1, tss::kColorArg2, current},
        {1, tss::kAlphaOp, top::kSelectArg1},
        {1, tss::kAlphaArg1, current},
        {1, tss::kAlphaArg2, current},
        {2, tss::kColorOp, top::kDisable},
    }};
    // With room for all entries reserved, no saver is moved once it has recorded its state.
    states_.reserve(settings.size());
    for (const auto& [stage, type, value] : settings) states_.emplace_back(stage, type, value);
}

void scoped_texture_stage_state_t::restore() {
    if (ok_)
        if (d3d::Device* device = D3DDevice()) device->SetTextureStageState(stage_, type_, saved_);
    ok_ = false;
}

scoped_texture_unbind_t::scoped_texture_unbind_t() {
    d3d::Device* device = D3DDevice();
    // Only the texture of stage 0 is saved and unbound; other stages keep theirs.
    ok_ = device && d3d::Succeeded(device->GetTexture(0, &saved_));
    if (ok_) device->SetTexture(0, nullptr);
}

void scoped_texture_unbind_t::restore_saved_texture() {
    if (ok_)
        if (d3d::Device* device = D3DDevice()) device->SetTexture(0, saved_);
    // Drops the saved texture even when nothing was restored, so an ended scope does not hold on
    // to it.
    saved_.reset();
    ok_ = false;
}

scoped_texture_bind_t::scoped_texture_bind_t(const std::shared_ptr<texture_t>& texture) {
    // `ok_` is settled before this body runs; when it is false the texture is not bound, because
    // the old one could not be brought back.
    if (ok_) bind_texture(0, texture);
}

scoped_stream_source_t::scoped_stream_source_t() {
    d3d::Device* device = D3DDevice();
    // Offset and stride belong to the binding as much as the buffer does, so all three are saved
    // and restored together.
    ok_ = device && d3d::Succeeded(device->GetStreamSource(0, &buffer_, &offset_, &stride_));
    if (ok_) device->SetStreamSource(0, nullptr, 0, 0);
}

void scoped_stream_source_t::restore() {
    if (ok_)
        if (d3d::Device* device = D3DDevice()) device->SetStreamSource(0, buffer_, offset_, stride_);
    // Lets go of the buffer after the device has been given it back.
    buffer_.reset();
    ok_ = false;
}

scoped_index_buffer_t::scoped_index_buffer_t() {
    d3d::Device* device = D3DDevice();
    ok_ = device && d3d::Succeeded(device->GetIndices(&buffer_));
    if (ok_) device->SetIndices(nullptr);
}

void scoped_index_buffer_t::restore() {
    if (ok_)
        if (d3d::Device* device = D3DDevice()) device->SetIndices(buffer_);
    buffer_.reset();
    ok_ = false;
}

scoped_fvf_t::scoped_fvf_t(uint32_t fvf) {
    d3d::Device* device = D3DDevice();
    ok_ = device && d3d::Succeeded(device->GetFVF(&saved_));
    if (ok_) device->SetFVF(fvf);
}

void scoped_fvf_t::restore() {
    if (ok_)
        if (d3d::Device* device = D3DDevice()) device->SetFVF(saved_);
    ok_ = false;
}

scoped_world_transform_t::scoped_world_transform_t() {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    // saved_ needs a matrix of its own here, as GetTransform writes through the pointer on the
    // next line.
    shared_matrix_detach(saved_);
    if (d3d::Failed(device->GetTransform(d3d::ts::kWorld, saved_.get()))) {
        // An empty saved_ tells the destructor that there is nothing to put back.
        saved_.reset();
        return;
    }
    // Writes back the matrix just read, which leaves the device as it was but brings the
    // application's copy into line with it.
    apply(*saved_);
}

scoped_world_transform_t::~scoped_world_transform_t() {
    if (saved_) apply(*saved_);
}

// Keeps the application's world matrix and the device's transform equal; without a device neither
// is changed.
void scoped_world_transform_t::apply(const d3d::Matrix& matrix) {
    if (!D3DDevice()) return;
    g_d3d_app->world = matrix;
    D3DDevice()->SetTransform(d3d::ts::kWorld, matrix);
}

// ---- composite scopes --------------------------------------------------------------------------

void begin_flat_draw(flat_draw_scope_t& scope) {
    namespace rs = d3d::rs;
    // XYZRHW vertices are already in screen space, so Direct3D applies no world, view or
    // projection transform to them.
    scope.fvf = std::make_unique<scoped_fvf_t>(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse);
    scope.texture = std::make_unique<scoped_texture_unbind_t>();
    scope.stream = std::make_unique<scoped_stream_source_t>();
    scope.indices = std::make_unique<scoped_index_buffer_t>();
    // The depth test is off, so draw order decides what is on top. The alpha test passes values
    // above 0, which drops fully transparent pixels before blending.
    const std::pair<uint32_t, uint32_t> states[] = {
        {rs::kCullMode, d3d::cull::kCounterClockwise},
        {rs::kLighting, 0},
        {rs::kSpecularEnable, 0},
        {rs::kFogEnable, 0},
        {rs::kZEnable, 0},
        {rs::kZWriteEnable, 1},
        {rs::kZFunc, d3d::cmp::kLessEqual},
        {rs::kDepthBias, 0},
        {rs::kSlopeScaleDepthBias, 0},
        {rs::kAlphaTestEnable, 1},
        {rs::kAlphaFunc, d3d::cmp::kGreater},
        {rs::kAlphaRef, 0},
        {rs::kAlphaBlendEnable, 1},
    };
    scope.render_states.clear();
    scope.render_states.reserve(std::size(states));
    // Each saver reads the old value and sets the new one as it is built, so the list records
    // exactly what has to be undone.
    for (const auto& [state, value] : states) scope.render_states.emplace_back(state, value);
    const uint32_t filter = flat_draw_filter();
    const std::pair<uint32_t, uint32_t> samplers[] = {
        {d3d::ss::kMinFilter, filter},
        {d3d::ss::kMagFilter, filter},
        {d3d::ss::kMipFilter, d3d::filter::kNone},
        {d3d::ss::kAddressU, d3d::address::kClamp},
        {d3d::ss::kAddressV, d3d::address::kClamp},
        {d3d::ss::kBorderColor, 0},
    };
    scope.sampler_states.clear();
    scope.sampler_states.reserve(std::size(samplers));
    for (const auto& [type, value] : samplers) scope.sampler_states.emplace_back(0, type, value);
    scope.blend = default_blend_ex();
    // Must come before the preset is applied below, or the preset would be saved in place of the
    // caller's blend.
    scope.blend_captured = raw_blend_ex_t::capture(scope.blend);
    // Besides ordinary alpha blending, this preset switches off texture stages 1 and 2.
    blend_ex_presets()[1]->apply();
}

void end_flat_draw(flat_draw_scope_t& scope) {
    if (scope.blend_captured && scope.blend) scope.blend->apply();
    scope.blend.reset();
    scope.blend_captured = false;
    // Goes backwards so that a state saved twice ends at its first value: if 1 was replaced by 2
    // and then by 3, the restores write 2 and then 1.
    for (auto it = scope.sampler_states.rbegin(); it != scope.sampler_states.rend(); ++it) it->restore();
    scope.sampler_states.clear();
    for (auto it = scope.render_states.rbegin(); it != scope.render_states.rend(); ++it) it->restore();
    scope.render_states.clear();
    // These savers go in the opposite order to the one in which begin_flat_draw made them.
    scope.indices.reset();
    scope.stream.reset();
    scope.texture.reset();
    scope.fvf.reset();
}

void begin_3d_draw(draw_3d_scope_t& scope) {
    namespace rs = d3d::rs;
    scope.texture = std::make_unique<scoped_texture_unbind_t>();
    scope.stream = std::make_unique<scoped_stream_source_t>();
    scope.indices = std::make_unique<scoped_index_buffer_t>();
    scope.render_states.clear();
    // Eleven states are set and nine only saved, 20 entries in all, so the list never has to grow
    // while it is filled.
    scope.render_states.reserve(24);
    const auto set = [&](uint32_t state, uint32_t value) { scope.render_states.emplace_back(state, value); };
    const auto save = [&](uint32_t state) { scope.render_states.emplace_back(state); };
    set(rs::kCullMode, d3d::cull::kCounterClockwise);
    set(rs::kLighting, 1);
    // Ambient and specular keep their present values; they are saved so that changes made during
    // the scope are undone.
    save(rs::kAmbient);
    save(rs::kSpecularEnable);
    set(rs::kZEnable, 1);
    set(rs::kZWriteEnable, 1);
    set(rs::kZFunc, d3d::cmp::kLessEqual);
    set(rs::kDepthBias, 0);
    set(rs::kSlopeScaleDepthBias, 0);
    set(rs::kAlphaTestEnable, 1);
    set(rs::kAlphaFunc, d3d::cmp::kGreater);
    set(rs::kAlphaRef, 0);
    set(rs::kAlphaBlendEnable, 1);
    // Fog likewise stays as the caller set it, unlike in the flat scope, which turns it off.
    for (uint32_t s : {rs::kFogEnable, rs::kFogVertexMode, rs::kFogTableMode, rs::kFogColor,
                       rs::kRangeFogEnable, rs::kFogStart, rs::kFogEnd})
        save(s);
    scope.sampler_states.clear();
    scope.sampler_states.reserve(4);
    // Saved without a value because ApplyTextureFilters at the end of this function sets them; the
    // savers must be in place before that call.
    scope.sampler_states.emplace_back(0, d3d::ss::kMinFilter);
    scope.sampler_states.emplace_back(0, d3d::ss::kMagFilter);
    scope.sampler_states.emplace_back(0, d3d::ss::kMipFilter, d3d::filter::kNone);
    scope.sampler_states.emplace_back(0, d3d::ss::kMaxAnisotropy);
    // Captures the blend but applies none, so drawing starts with the caller's blend records in
    // effect.
    scope.blend_captured = raw_blend_ex_t::capture(scope.blend);
    scope.light0_ok = save_light(0, scope.light0);
    d3d::Device* device = D3DDevice();
    // The enable flag is tracked apart from the light's data, so failing to read one does not stop
    // the other from being restored.
    scope.light0_enabled_ok = device && d3d::Succeeded(device->GetLightEnable(0, &scope.light0_enabled));
    ApplyTextureFilters(0);
}

void end_3d_draw(draw_3d_scope_t& scope) {
    d3d::Device* device = D3DDevice();
    // Runs only if the flag was read at the start; otherwise the light's on or off state is left
    // as it now is.
    if (device && scope.light0_enabled_ok) device->LightEnable(0, scope.light0_enabled != 0);
    if (device && scope.light0_ok && scope.light0) device->SetLight(0, *scope.light0);
    if (scope.blend_captured && scope.blend) scope.blend->apply();
    scope.blend.reset();
    for (auto it = scope.sampler_states.rbegin(); it != scope.sampler_states.rend(); ++it) it->restore();
    scope.sampler_states.clear();
    for (auto it = scope.render_states.rbegin(); it != scope.render_states.rend(); ++it) it->restore();
    scope.render_states.clear();
    scope.indices.reset();
    scope.stream.reset();
    scope.texture.reset();
}

negative_scope_t::negative_scope_t() {
    namespace tss = d3d::tss;
    // Stage 0 subtracts the texture colour from constant white and takes alpha from the texture;
    // stage 1 then multiplies both by diffuse. Texture 0.3 and diffuse 0.5 give 0.7 * 0.5 = 0.35,
    // whereas auto_invert_texture01_t inverts after multiplying and gives 0.85.
    const uint32_t states[14][3] = {
        {0, tss::kConstant, 0xFFFFFFFFu},        {0, tss::kColorArg1, d3d::ta::kConstant},
        {0, tss::kColorOp, d3d::top::kSubtract}, {0, tss::kColorArg2, d3d::ta::kTexture},
        {0, tss::kAlphaArg1, d3d::ta::kTexture}, {0, tss::kAlphaOp, d3d::top::kSelectArg1},
        {1, tss::kColorArg1, d3d::ta::kCurrent}, {1, tss::kColorOp, d3d::top::kModulate},
        {1, tss::kColorArg2, d3d::ta::kDiffuse}, {1, tss::kAlphaArg1, d3d::ta::kCurrent},
        {1, tss::kAlphaOp, d3d::top::kModulate}, {1, tss::kAlphaArg2, d3d::ta::kDiffuse},
        {2, tss::kColorOp, d3d::top::kDisable},  {2, tss::kAlphaOp, d3d::top::kDisable},
    };
    states_.reserve(14);
    for (const auto& s : states) states_.emplace_back(s[0], s[1], s[2]);
    // Saved rather than assumed to be 1, so an inner scope gives 0 back to the outer one.
    saved_switch_ = shader_switch;
    shader_switch = 0;
}

negative_scope_t::~negative_scope_t() {
    shader_switch = saved_switch_;
    for (auto it = states_.rbegin(); it != states_.rend(); ++it) it->restore();
}

uint32_t flat_draw_filter() {
    // 0 means not yet chosen. The choice is made at the first call and kept, so a later change of
    // screen_scale has no effect while the kept value is non-zero. Only a scale of exactly 1
    // selects point filtering.
    if (flat_draw_filter_kept == 0)
        flat_draw_filter_kept = settings::screen_scale == 1.0f ? static_cast<int32_t>(d3d::filter::kPoint)
                                                               : static_cast<int32_t>(d3d::filter::kLinear);
    return static_cast<uint32_t>(flat_draw_filter_kept);
}

void ApplyTextureFilters(uint32_t last_sampler) {
    d3d::Device* device = D3DDevice();
    if (!device) return;
    // Maps a setting to a filter and an anisotropy: 0 or less is point, 1 is linear, and from 2 up
    // it is anisotropic with 2 to the power n - 1, so 2 gives 2, 3 gives 4 and 5 gives 16. The
    // exponent is capped at 16, which keeps the shift within 32 bits.
    const auto filter_of = [](int32_t n, uint32_t* anisotropy) {
        if (n <= 0) {
            *anisotropy = 1;
            return d3d::filter::kPoint;
        }
        if (n == 1) {
            *anisotropy = 1;
            return d3d::filter::kLinear;
        }
        *anisotropy = 1u << std::min(n - 1, 16);
        return d3d::filter::kAnisotropic;
    };
    uint32_t a_min = 1, a_mag = 1;
    const uint32_t min = filter_of(settings::texture_filter_min, &a_min);
    const uint32_t mag = filter_of(settings::texture_filter_mag, &a_mag);
    // last_sampler is included, so 0 sets one sampler; values beyond the sampler limit are cut off
    // there.
    for (uint32_t s = 0; s <= last_sampler && s < d3d::kMaxSamplers; ++s) {
        device->SetSamplerState(s, d3d::ss::kMinFilter, min);
        device->SetSamplerState(s, d3d::ss::kMagFilter, mag);
        // A sampler has one anisotropy for both directions, so the larger wins: a minify setting
        // of 3 with a magnify setting of 1 gives max(4, 1) = 4.
        device->SetSamplerState(s, d3d::ss::kMaxAnisotropy, std::max(a_min, a_mag));
    }
}

}  // namespace quenlow::graphic
