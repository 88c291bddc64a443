// Inside the layer only: the OpenGL state the device last sent, so that a draw
// sends only what changed since the draw before. A software renderer re-validates
// whatever it is sent, even the same value again, and a frame of many small draws
// spends most of its time there.
//
// Every state a draw sets goes through here, and so does any code of the layer
// that changes one of them for its own work (clears, copies, texture uploads,
// effect passes). Invalidate forgets everything, so that the next set of each
// state is sent again: after a reset, at the end of a frame (the overlay draws
// then), and wherever OpenGL may have been changed behind the shadow's back.
// Use, at the start of a device's work, forgets everything when another shadow
// or another context was used since.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace platform::d3d {

class GlState {
public:
    // Units whose state is shadowed; units past these are sent every time.
    static constexpr int kUnits = 8;

    // States with arguments, compared as 32-bit words. Per-unit ones apply to the
    // active unit; give them through Unit().
    enum Slot : int {
        kBlendFunc,
        kBlendEquation,
        kBlendColor,
        kAlphaFunc,
        kDepthFunc,
        kDepthMask,
        kPolygonOffset,
        kStencilFront,
        kStencilBack,
        kStencilOpFront,
        kStencilOpBack,
        kStencilMask,
        kCullFace,
        kPolygonMode,
        kShadeModel,
        kColorMask,
        kScissor,
        kPointSize,
        kViewport,
        kDepthRange,
        kGlobalSlots,
        // per unit
        kEnvMode = 0,
        kCombineRgb,
        kCombineAlpha,
        kEnvColor,
        kCoordReplace,
        kUnitSlots,
    };
    static constexpr int Unit(Slot slot, int unit) { return kGlobalSlots + unit * kUnitSlots + slot; }

    // Forgets everything sent: every next set goes to OpenGL.
    void Invalidate();
    // Work on `context` (the current one) begins: forgets everything when another
    // shadow sent to OpenGL last, or to another context.
    void Use(const void* context);
    // Forgets the bound textures and the active unit only (code that bound textures itself).
    void ForgetTextureBindings();
    // A texture name is gone: a unit that had it bound now has nothing bound.
    void TextureDeleted(GLuint name);

    // glEnable / glDisable; texture capabilities apply to the active unit.
    void Enable(GLenum cap, bool on);
    void ActiveTexture(int unit);
    void ClientActiveTexture(int unit);
    // On the active unit.
    void BindTexture(GLenum target, GLuint name);
    // glEnableClientState / glDisableClientState; texture coordinates are the client active unit's.
    void ClientState(GLenum array, bool on);
    // The matrix of a mode (the texture matrix of the active unit); leaves `mode` current.
    void LoadMatrix(GLenum mode, const float m[16]);
    void LoadIdentity(GLenum mode);
    void MatrixMode(GLenum mode);

    // True when the words differ from those last recorded for the slot (or none are),
    // and records them: the caller then sends the state.
    bool Changed(int slot, std::initializer_list<uint32_t> words);
    static uint32_t Word(float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return w;
    }

private:
    static constexpr int kSlots = kGlobalSlots + kUnits * kUnitSlots;
    static constexpr int kMaxWords = 16;
    struct Record {
        bool valid = false;
        uint32_t words[kMaxWords] = {};
    };
    // Capabilities and client arrays: -1 unknown, 0 off, 1 on.
    int CapIndex(GLenum cap) const;
    int ArrayIndex(GLenum array) const;
    enum { kMatrixProjection, kMatrixModelView, kMatrixTexture0 };
    static constexpr int kMatrices = kMatrixTexture0 + kUnits;
    static constexpr int kGlobalCaps = 32, kUnitCaps = 5, kCaps = kGlobalCaps + kUnits * kUnitCaps;
    static constexpr int kArrays = 5 + kUnits;

    Record records_[kSlots];
    int8_t caps_[kCaps];
    int8_t arrays_[kArrays];
    bool matrix_valid_[kMatrices] = {};
    float matrices_[kMatrices][16] = {};
    GLuint bound_[kUnits][2] = {};  // 2D, cube
    bool bound_valid_[kUnits][2] = {};
    int active_unit_ = -1, client_unit_ = -1;
    GLenum matrix_mode_ = 0;

public:
    GlState() { Invalidate(); }
    ~GlState();
    GlState(const GlState&) = delete;
    GlState& operator=(const GlState&) = delete;
};

}  // namespace platform::d3d
