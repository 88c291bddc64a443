/*
 * Filters OpenGL calls through a shadow of the values sent last: a setter finds the slot of its
 * state, returns early when the value matches, and otherwise records and sends it. State without a
 * slot is sent every time. Texture switches, bindings and texture matrices are filed under the
 * active unit, so ActiveTexture has to come before them. Two file-level pointers tell Use whether
 * another shadow or context came between.
 */
#include "platform/d3d/gl_state.h"

#include <algorithm>

namespace platform::d3d {

namespace {

// A switch's position here is its index in caps_. The 16 entries are followed by clip planes at 16
// to 21 and lights at 22 to 29, which must stay below the 32 where the per-unit switches start.
constexpr GLenum kGlobalCapList[] = {
    GL_BLEND,          GL_ALPHA_TEST, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE,
    GL_STENCIL_TEST,   GL_CULL_FACE,  GL_DITHER,     GL_SCISSOR_TEST,        GL_LIGHTING,
    GL_COLOR_MATERIAL, GL_NORMALIZE,  GL_FOG,        GL_COLOR_SUM,           GL_DEPTH_CLAMP,
    GL_POINT_SPRITE,
};
constexpr GLenum kUnitCapList[] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                                   GL_TEXTURE_GEN_R};
constexpr GLenum kArrayList[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY,
                                 GL_FOG_COORD_ARRAY};
constexpr int kClipCaps = 6, kLightCaps = 8;
constexpr int kFirstClipCap = static_cast<int>(std::size(kGlobalCapList));
constexpr int kFirstLightCap = kFirstClipCap + kClipCaps;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The shadow that sent to OpenGL last and the context it sent to (main thread only).
const GlState* g_last_user = nullptr;
const void* g_last_context = nullptr;

// True when a shadowed switch already holds `on`; otherwise records it (null: not shadowed).
bool Holds(int8_t* known, bool on) {
    if (!known) return false;
    // Unknown (-1) equals neither 0 nor 1, so the first set after Invalidate is always sent.
    if (*known == (on ? 1 : 0)) return true;
    *known = on ? 1 : 0;
    return false;
}

}  // namespace

GlState::~GlState() {
    // Leaves no dangling pointer behind; the next Use of any shadow then starts by forgetting
    // everything.
    if (g_last_user == this) g_last_user = nullptr;
}

void GlState::Use(const void* context) {
    if (g_last_user != this || g_last_context != context) Invalidate();
    g_last_user = this;
    g_last_context = context;
}

void GlState::Invalidate() {
    // Clearing the flag is enough, since the stale words are not compared while it is false.
    for (Record& r : records_) r.valid = false;
    std::fill(std::begin(caps_), std::end(caps_), int8_t{-1});
    std::fill(std::begin(arrays_), std::end(arrays_), int8_t{-1});
    std::fill(std::begin(matrix_valid_), std::end(matrix_valid_), false);
    ForgetTextureBindings();
    client_unit_ = -1;
    matrix_mode_ = 0;
}

void GlState::ForgetTextureBindings() {
    for (auto& unit : bound_valid_) unit[0] = unit[1] = false;
    // Until the next ActiveTexture the unit is unknown, and per-unit switches, bindings and
    // texture matrices go out unfiltered.
    active_unit_ = -1;
}

// OpenGL may hand a deleted name out again. If the old binding stayed on record, binding the new
// texture of that name would be skipped as already done.
void GlState::TextureDeleted(GLuint name) {
    for (int u = 0; u < kUnits; ++u)
        for (int t = 0; t < 2; ++t)
            if (bound_valid_[u][t] && bound_[u][t] == name) bound_[u][t] = 0;
}

int GlState::CapIndex(GLenum cap) const {
    static_assert(kFirstLightCap + kLightCaps <= kGlobalCaps);
    for (int i = 0; i < kFirstClipCap; ++i)
        if (kGlobalCapList[i] == cap) return i;
    if (cap >= GL_CLIP_PLANE0 && cap < GL_CLIP_PLANE0 + kClipCaps)
        return kFirstClipCap + static_cast<int>(cap - GL_CLIP_PLANE0);
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + kLightCaps)
        return kFirstLightCap + static_cast<int>(cap - GL_LIGHT0);
    if (active_unit_ < 0 || active_unit_ >= kUnits) return -1;
    // Example: GL_TEXTURE_GEN_S with unit 2 active gives 32 + 2 * 5 + 2 = 44.
    for (int i = 0; i < kUnitCaps; ++i)
        if (kUnitCapList[i] == cap) return kGlobalCaps + active_unit_ * kUnitCaps + i;
    return -1;
}

int GlState::ArrayIndex(GLenum array) const {
    for (int i = 0; i < 5; ++i)
        if (kArrayList[i] == array) return i;
    // Coordinate arrays follow the client active unit, which is tracked apart from the active
    // unit; they take indices 5 to 12.
    if (array == GL_TEXTURE_COORD_ARRAY && client_unit_ >= 0 && client_unit_ < kUnits)
        return 5 + client_unit_;
    return -1;
}

void GlState::Enable(GLenum cap, bool on) {
    const int i = CapIndex(cap);
    if (Holds(i >= 0 ? &caps_[i] : nullptr, on)) return;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

void GlState::ActiveTexture(int unit) {
    if (unit == active_unit_) return;
    // Units of kUnits and above are remembered as well, which makes the range checks elsewhere
    // treat their state as not shadowed.
    active_unit_ = unit;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
}

void GlState::ClientActiveTexture(int unit) {
    if (unit == client_unit_) return;
    client_unit_ = unit;
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
}

void GlState::BindTexture(GLenum target, GLuint name) {
    const int t = target == GL_TEXTURE_CUBE_MAP ? 1 : 0;
    const bool known = active_unit_ >= 0 && active_unit_ < kUnits;
    if (known && bound_valid_[active_unit_][t] && bound_[active_unit_][t] == name) return;
    if (known) {
        bound_valid_[active_unit_][t] = true;
        bound_[active_unit_][t] = name;
    }
    glBindTexture(target, name);
}

void GlState::ClientState(GLenum array, bool on) {
    const int i = ArrayIndex(array);
    if (Holds(i >= 0 ? &arrays_[i] : nullptr, on)) return;
    if (on)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

void GlState::MatrixMode(GLenum mode) {
    if (mode == matrix_mode_) return;
    matrix_mode_ = mode;
    glMatrixMode(mode);
}

void GlState::LoadMatrix(GLenum mode, const float m[16]) {
    int i = -1;
    if (mode == GL_PROJECTION)
        i = kMatrixProjection;
    else if (mode == GL_MODELVIEW)
        i = kMatrixModelView;
    else if (active_unit_ >= 0 && active_unit_ < kUnits)
        i = kMatrixTexture0 + active_unit_;
    // Compared byte by byte, so 0 and -0 count as different, which costs only a redundant load.
    if (i >= 0 && matrix_valid_[i] && std::memcmp(matrices_[i], m, sizeof matrices_[i]) == 0) return;
    MatrixMode(mode);
    glLoadMatrixf(m);
    if (i >= 0) {
        std::memcpy(matrices_[i], m, sizeof matrices_[i]);
        matrix_valid_[i] = true;
    }
}

void GlState::LoadIdentity(GLenum mode) {
    LoadMatrix(mode, kIdentity);
}

// The new words are recorded before the caller sends them, so a caller that gets true must send
// the state. Per-unit slots come from Unit(): kEnvColor on unit 2 is 20 + 2 * 5 + 3 = 33.
bool GlState::Changed(int slot, std::initializer_list<uint32_t> words) {
    if (slot < 0 || slot >= kSlots || words.size() > kMaxWords) return true;
    Record& r = records_[slot];
    // Only as many words as are passed get compared, so a slot needs the same word count on every
    // call: after {1, 2, 3}, {1, 2} would count as unchanged.
    if (r.valid && std::equal(words.begin(), words.end(), r.words)) return false;
    std::copy(words.begin(), words.end(), r.words);
    r.valid = true;
    return true;
}

}  // namespace platform::d3d
