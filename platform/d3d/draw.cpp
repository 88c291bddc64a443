// Drawing: the state copy turned into OpenGL fixed-function state, and the
// vertices handed over as client arrays.
//
// Conventions kept at the interface and converted here: our render targets hold
// rows top first, so OpenGL window y equals the game's screen y; pixel centres
// are integers for the game and half-integers for OpenGL, so every position moves
// by +0.5 pixel exactly once; clip depth 0..1 becomes −w..w; front faces are
// clockwise on screen, which is counter-clockwise in OpenGL's window coordinates.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d/device.h"
#include "platform/d3d/gl_core.h"

namespace platform::d3d {

namespace {

// Several render and sampler states are floats stored as their 32-bit pattern, so the bits are
// copied, not converted: 0x3F800000 gives 1.0, where a cast would give about a billion. The result
// may be NaN or infinite, so the callers that can't take that test it with isfinite.
float AsFloat(uint32_t v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Turns a packed 0xAARRGGBB colour into the r, g, b, a order that OpenGL's float colour calls
// expect. 0x80FF0000 becomes (1, 0, 0, 0.502).
void ArgbToFloats(uint32_t argb, float out[4]) {
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = (argb >> 24) / 255.0f;
}

// The two "both" values yield only their source half here; ResolveBoth supplies the matching
// destination factor. An unknown value falls back to GL_ONE.
GLenum BlendFactor(uint32_t b) {
    switch (b) {
        case blend::kZero:
            return GL_ZERO;
        case blend::kOne:
            return GL_ONE;
        case blend::kSrcColor:
            return GL_SRC_COLOR;
        case blend::kInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case blend::kSrcAlpha:
        // Used as a source factor this is plain source alpha; the destination half, one minus
        // source alpha, is written by ResolveBoth.
        case blend::kBothSrcAlpha:
            return GL_SRC_ALPHA;
        case blend::kInvSrcAlpha:
        case blend::kBothInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case blend::kDestAlpha:
            return GL_DST_ALPHA;
        case blend::kInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case blend::kDestColor:
            return GL_DST_COLOR;
        case blend::kInvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        case blend::kSrcAlphaSat:
            return GL_SRC_ALPHA_SATURATE;
        case blend::kBlendFactor:
            return GL_CONSTANT_COLOR;
        case blend::kInvBlendFactor:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        default:
            return GL_ONE;
    }
}

// The two "both" factors set the destination factor too.
void ResolveBoth(uint32_t src, GLenum* s, GLenum* d) {
    *s = BlendFactor(src);
    // The caller must fill *d from the destination state first, because for every factor but the
    // two "both" ones it is left untouched. With kBothSrcAlpha the pair becomes source alpha and
    // one minus source alpha, whatever the destination state said.
    if (src == blend::kBothSrcAlpha) *d = GL_ONE_MINUS_SRC_ALPHA;
    if (src == blend::kBothInvSrcAlpha) *d = GL_SRC_ALPHA;
}

// Values outside the four listed operations, including an unset 0, blend by adding.
GLenum BlendEquation(uint32_t op) {
    switch (op) {
        case blendop::kSubtract:
            return GL_FUNC_SUBTRACT;
        case blendop::kRevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case blendop::kMin:
            return GL_MIN;
        case blendop::kMax:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// Shared by the alpha, depth and stencil tests. An unknown value passes everything, so a bad state
// shows pixels instead of hiding them.
GLenum CompareFunc(uint32_t c) {
    switch (c) {
        case cmp::kNever:
            return GL_NEVER;
        case cmp::kLess:
            return GL_LESS;
        case cmp::kEqual:
            return GL_EQUAL;
        case cmp::kLessEqual:
            return GL_LEQUAL;
        case cmp::kGreater:
            return GL_GREATER;
        case cmp::kNotEqual:
            return GL_NOTEQUAL;
        case cmp::kGreaterEqual:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// The saturating and wrapping forms differ at the ends of the range: on an 8-bit stencil value of
// 255, GL_INCR stays at 255 and GL_INCR_WRAP goes to 0. Unknown values keep the stencil as it is.
GLenum StencilOp(uint32_t op) {
    switch (op) {
        case stencilop::kZero:
            return GL_ZERO;
        case stencilop::kReplace:
            return GL_REPLACE;
        case stencilop::kIncrSat:
            return GL_INCR;
        case stencilop::kDecrSat:
            return GL_DECR;
        case stencilop::kInvert:
            return GL_INVERT;
        case stencilop::kIncr:
            return GL_INCR_WRAP;
        case stencilop::kDecr:
            return GL_DECR_WRAP;
        default:
            return GL_KEEP;
    }
}

// The default covers TriangleStrip, and also any value outside the enumeration.
GLenum PrimitiveMode(Primitive p) {
    switch (p) {
        case Primitive::PointList:
            return GL_POINTS;
        case Primitive::LineList:
            return GL_LINES;
        case Primitive::LineStrip:
            return GL_LINE_STRIP;
        case Primitive::TriangleList:
            return GL_TRIANGLES;
        case Primitive::TriangleFan:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLE_STRIP;
    }
}

// mirror_once says whether the context offers GL_MIRROR_CLAMP_TO_EDGE. Passing that mode without
// support would raise a GL error, so clamping to the edge replaces it; the two agree for
// coordinates from 0 up and differ below 0, where the mirrored half would show.
GLint AddressMode(uint32_t a, bool mirror_once) {
    switch (a) {
        case address::kMirror:
            return GL_MIRRORED_REPEAT;
        case address::kClamp:
            return GL_CLAMP_TO_EDGE;
        case address::kBorder:
            return GL_CLAMP_TO_BORDER;
        case address::kMirrorOnce:
            return mirror_once ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
        default:
            return GL_REPEAT;
    }
}

// Where each part of a vertex sits.
struct VertexLayout {
    // Stays false when Decode doesn't recognise the position type; the other fields then mean
    // nothing, and Draw and FvfStride test this first.
    bool valid = false;
    bool pretransformed = false;
    uint32_t position_floats = 3;
    // Byte offsets from the start of a vertex, with −1 for a part the format lacks. An offset of 0
    // can't mean "absent" by itself, so callers compare with >= 0.
    int normal = -1, diffuse = -1, specular = -1, psize = -1;
    uint32_t tex_sets = 0;
    // Entries at or past tex_sets keep their zeros and describe nothing; compare the set number
    // with tex_sets before reading either array.
    int tex_offset[8] = {};
    int tex_dims[8] = {};
    uint32_t stride = 0;
};

// Walks the vertex parts in their fixed memory order, keeping the running byte offset in `off`;
// moving one of the blocks below would shift every part after it. A screen-space position with
// diffuse and one two-float texture set gives 16 + 4 + 8 = 28 bytes, with diffuse at 16 and the
// texture set at 20.
VertexLayout Decode(uint32_t fvf) {
    VertexLayout l;
    uint32_t off = 0;
    const uint32_t pos = fvf & fvf::kPositionMask;
    if (pos == fvf::kXyzRhw) {
        l.pretransformed = true;
        l.position_floats = 4;
        off = 16;
    } else if (pos == fvf::kXyz) {
        off = 12;
    } else if (pos == fvf::kXyzW) {
        l.position_floats = 4;
        off = 16;
    } else if (pos >= fvf::kXyzB1 && pos <= fvf::kXyzB5 && (pos & 1) == 0) {
        // Position plus blend weights: each step of 2 in the code adds one four-byte weight. Code
        // 6 gives 12 + 4 = 16 bytes, code 14 gives 12 + 20 = 32. The weights are stepped over and
        // not recorded, so later parts still land at the right offset.
        off = 12 + 4 * ((pos - 4) / 2);
    } else {
        return l;
    }
    if (fvf & fvf::kNormal) {
        l.normal = static_cast<int>(off);
        off += 12;
    }
    if (fvf & fvf::kPSize) {
        l.psize = static_cast<int>(off);
        off += 4;
    }
    if (fvf & fvf::kDiffuse) {
        l.diffuse = static_cast<int>(off);
        off += 4;
    }
    if (fvf & fvf::kSpecular) {
        l.specular = static_cast<int>(off);
        off += 4;
    }
    // The count field can hold more than 8, while the offset and size arrays have eight entries;
    // the cap keeps the loop inside them.
    l.tex_sets = std::min((fvf & fvf::kTexCountMask) >> fvf::kTexCountShift, 8u);
    for (uint32_t i = 0; i < l.tex_sets; ++i) {
        static const int kDims[4] = {2, 3, 4, 1};
        // Each set has a two-bit size code starting at bit 16, and the codes don't follow the
        // sizes: 0 means two floats, 1 three, 2 four and 3 one. A format with no size bits set
        // therefore has two-float sets.
        l.tex_dims[i] = kDims[(fvf >> (16 + 2 * i)) & 3];
        l.tex_offset[i] = static_cast<int>(off);
        off += 4 * static_cast<uint32_t>(l.tex_dims[i]);
    }
    l.stride = off;
    l.valid = true;
    return l;
}

// One combiner input: OpenGL source and operand.
struct Input {
    GLenum source;
    GLenum operand;
};

// Translates one stage argument for the colour half (rgb true) or the alpha half of a combiner.
// The low bits choose the source, and the complement and alpha-replicate bits choose the operand.
Input MakeInput(uint32_t arg, bool rgb) {
    Input in{GL_PREVIOUS, GL_SRC_COLOR};
    switch (arg & ta::kSelectMask) {
        case ta::kDiffuse:
        case ta::kSpecular:
            in.source = GL_PRIMARY_COLOR;
            break;
        case ta::kTexture:
            in.source = GL_TEXTURE;
            break;
        // OpenGL has a single constant colour per unit, so both kinds of constant read it.
        // ApplyStages decides, through UsesArg, which of the two values is loaded there.
        case ta::kTFactor:
        case ta::kConstant:
            in.source = GL_CONSTANT;
            break;
        // The "current" argument ends here. On unit 0 OpenGL defines GL_PREVIOUS as the primary
        // colour, which matches a first stage starting from the vertex colour.
        default:
            in.source = GL_PREVIOUS;
            break;
    }
    const bool complement = (arg & ta::kComplement) != 0;
    // The alpha half accepts alpha operands only. In the colour half, alpha-replicate asks for the
    // same thing: the source's alpha spread over red, green and blue.
    if (!rgb || (arg & ta::kAlphaReplicate))
        in.operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    else
        in.operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    return in;
}

// Works on a copy, so the caller's input stays usable as a colour in the same formula: a1 and
// a1.alpha can appear side by side.
Input AlphaOf(Input in, bool inverse = false) {
    in.operand = inverse ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return in;
}

// Sets one half (colour or alpha) of a unit's combiner from a stage operation.
void SetCombiner(bool rgb, uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2, bool combine3) {
    const GLenum mode_name = rgb ? GL_COMBINE_RGB : GL_COMBINE_ALPHA;
    const GLenum src_name[3] = {static_cast<GLenum>(rgb ? GL_SRC0_RGB : GL_SRC0_ALPHA),
                                static_cast<GLenum>(rgb ? GL_SRC1_RGB : GL_SRC1_ALPHA),
                                static_cast<GLenum>(rgb ? GL_SRC2_RGB : GL_SRC2_ALPHA)};
    const GLenum op_name[3] = {static_cast<GLenum>(rgb ? GL_OPERAND0_RGB : GL_OPERAND0_ALPHA),
                               static_cast<GLenum>(rgb ? GL_OPERAND1_RGB : GL_OPERAND1_ALPHA),
                               static_cast<GLenum>(rgb ? GL_OPERAND2_RGB : GL_OPERAND2_ALPHA)};
    const Input i0 = MakeInput(a0, rgb), i1 = MakeInput(a1, rgb), i2 = MakeInput(a2, rgb);
    // The defaults describe a plain modulate of arguments 1 and 2, so cases below change only what
    // differs. Two-input modes ignore in[2]. GL_INTERPOLATE computes in[0] × in[2] + in[1] × (1 −
    // in[2]), and GL_MODULATE_ADD_ATI computes in[0] × in[2] + in[1]; the order of inputs in each
    // case follows from these two formulas.
    GLenum mode = GL_MODULATE;
    Input in[3] = {i1, i2, MakeInput(ta::kCurrent, rgb)};
    float scale = 1.0f;
    const Input texture_alpha{GL_TEXTURE, GL_SRC_ALPHA};
    switch (op) {
        case top::kSelectArg1:
            mode = GL_REPLACE;
            in[0] = i1;
            break;
        case top::kSelectArg2:
            mode = GL_REPLACE;
            in[0] = i2;
            break;
        // The factor is applied through the unit's scale after the modulate, and OpenGL clamps the
        // result: 0.75 × 0.75 × 2 is 1.125 and comes out as 1.
        case top::kModulate2x:
            scale = 2.0f;
            break;
        case top::kModulate4x:
            scale = 4.0f;
            break;
        case top::kAdd:
            mode = GL_ADD;
            break;
        // Adds the inputs and takes away 0.5, so 0.5 in one input leaves the other unchanged.
        case top::kAddSigned:
            mode = GL_ADD_SIGNED;
            break;
        case top::kAddSigned2x:
            mode = GL_ADD_SIGNED;
            scale = 2.0f;
            break;
        case top::kSubtract:
            mode = GL_SUBTRACT;
            break;
        case top::kAddSmooth:
            // Worked with both inputs at 0.5: the three-input mode gives 0.5 × (1 − 0.5) + 0.5 =
            // 0.75. The plain add used without it gives 1.0, since the product isn't taken off.
            if (combine3) {  // a1 + a2 × (1 − a1)
                mode = GL_MODULATE_ADD_ATI;
                in[0] = i2;
                in[1] = i1;
                in[2] = i1;
                in[2].operand = rgb ? GL_ONE_MINUS_SRC_COLOR : GL_ONE_MINUS_SRC_ALPHA;
            } else {
                mode = GL_ADD;
            }
            break;
        case top::kBlendDiffuseAlpha:
            // The weight in in[2] favours argument 1: at diffuse alpha 1 the result is argument 1,
            // at 0 it is argument 2. The three other blends by alpha differ from this in the
            // source of the weight.
            mode = GL_INTERPOLATE;
            in[2] = {GL_PRIMARY_COLOR, GL_SRC_ALPHA};
            break;
        case top::kBlendTextureAlpha:
            mode = GL_INTERPOLATE;
            in[2] = texture_alpha;
            break;
        case top::kBlendFactorAlpha:
            mode = GL_INTERPOLATE;
            in[2] = {GL_CONSTANT, GL_SRC_ALPHA};
            break;
        case top::kBlendCurrentAlpha:
            mode = GL_INTERPOLATE;
            in[2] = {GL_PREVIOUS, GL_SRC_ALPHA};
            break;
        case top::kBlendTextureAlphaPm:
            if (combine3) {  // a1 + a2 × (1 − texture alpha)
                mode = GL_MODULATE_ADD_ATI;
                in[0] = i2;
                in[1] = i1;
                in[2] = {GL_TEXTURE, GL_ONE_MINUS_SRC_ALPHA};
            } else {
                mode = GL_INTERPOLATE;
                in[2] = texture_alpha;
            }
            break;
        case top::kModulateAlphaAddColor:  // a1 + a1.alpha × a2
            if (combine3) {
                mode = GL_MODULATE_ADD_ATI;
                in[0] = i2;
                in[1] = i1;
                in[2] = AlphaOf(i1);
            } else {
                mode = GL_ADD;
            }
            break;
        case top::kModulateColorAddAlpha:  // a1 × a2 + a1.alpha
            // Without the three-input mode this stays a plain modulate of the two arguments, and
            // the added alpha is left out.
            if (combine3) {
                mode = GL_MODULATE_ADD_ATI;
                in[0] = i1;
                in[1] = AlphaOf(i1);
                in[2] = i2;
            }
            break;
        case top::kModulateInvAlphaAddColor:  // (1 − a1.alpha) × a2 + a1
            if (combine3) {
                mode = GL_MODULATE_ADD_ATI;
                in[0] = i2;
                in[1] = i1;
                in[2] = AlphaOf(i1, true);
            } else {
                mode = GL_ADD;
            }
            break;
        case top::kModulateInvColorAddAlpha:  // (1 − a1) × a2 + a1.alpha
            if (combine3) {
                mode = GL_MODULATE_ADD_ATI;
                in[0] = i2;
                in[1] = AlphaOf(i1);
                in[2] = i1;
                in[2].operand = rgb ? GL_ONE_MINUS_SRC_COLOR : GL_ONE_MINUS_SRC_ALPHA;
            }
            break;
        case top::kDotProduct3:
            // GL_DOT3_RGBA writes the dot product to alpha as well and OpenGL then ignores the
            // alpha combiner. The alpha half can't take a dot-product mode, so it gets a valid
            // modulate.
            mode = rgb ? GL_DOT3_RGBA : GL_MODULATE;
            break;
        case top::kMultiplyAdd:  // a0 + a1 × a2
            // One of the two operations that use argument 0. The sum lands in in[1] because that
            // is the term GL_MODULATE_ADD_ATI adds without scaling.
            if (combine3) {
                mode = GL_MODULATE_ADD_ATI;
                in[0] = i1;
                in[1] = i0;
                in[2] = i2;
            } else {
                mode = GL_ADD;
                in[0] = i0;
                in[1] = i1;
            }
            break;
        case top::kLerp:  // a0 × a1 + (1 − a0) × a2
            // Argument 0 is the weight, so in[0] and in[1] keep their defaults: with a0 = 0.25 the
            // result is a quarter of a1 and three quarters of a2.
            mode = GL_INTERPOLATE;
            in[2] = i0;
            break;
        case top::kPreModulate:
        case top::kBumpEnvMap:
        case top::kBumpEnvMapLuminance:
            mode = GL_REPLACE;
            in[0] = i1;
            break;
        default:  // modulate
            break;
    }
    // OpenGL rejects colour operands in the alpha half with an error, which would also turn Draw's
    // result into a failure. Any colour operand still present is replaced by the alpha operand of
    // the same sense.
    if (!rgb) {
        for (auto& i : in)
            if (i.operand == GL_SRC_COLOR || i.operand == GL_ONE_MINUS_SRC_COLOR)
                i.operand = i.operand == GL_SRC_COLOR ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    }
    glTexEnvi(GL_TEXTURE_ENV, mode_name, static_cast<GLint>(mode));
    // All three inputs are sent even for modes that read one or two. The unused ones hold valid
    // values, and nothing set for an earlier stage operation survives.
    for (int k = 0; k < 3; ++k) {
        glTexEnvi(GL_TEXTURE_ENV, src_name[k], static_cast<GLint>(in[k].source));
        glTexEnvi(GL_TEXTURE_ENV, op_name[k], static_cast<GLint>(in[k].operand));
    }
    // Sent on every call, also at 1.0, because the scale stays with the unit: a 2x stage in one
    // draw would otherwise brighten the next.
    glTexEnvf(GL_TEXTURE_ENV, rgb ? GL_RGB_SCALE : GL_ALPHA_SCALE, scale);
}

// Whether an operation reads the texture through one of the arguments it uses.
bool ReadsTexture(uint32_t op, uint32_t a0, uint32_t a1, uint32_t a2) {
    // The select mask drops the complement and alpha-replicate bits, so a modified texture
    // argument still counts.
    const auto is_texture = [](uint32_t a) { return (a & ta::kSelectMask) == ta::kTexture; };
    switch (op) {
        case top::kSelectArg1:
            return is_texture(a1);
        case top::kSelectArg2:
            return is_texture(a2);
        // These take their weight from the texture's alpha, so they read the texture whatever
        // their arguments name.
        case top::kBlendTextureAlpha:
        case top::kBlendTextureAlphaPm:
            return true;
        case top::kMultiplyAdd:
        case top::kLerp:
            return is_texture(a0) || is_texture(a1) || is_texture(a2);
        // Argument 0 is left out on purpose: the remaining operations don't use it, and a texture
        // named there would wrongly make ApplyStages replace a stage that works without one.
        default:
            return is_texture(a1) || is_texture(a2);
    }
}

// Looks at the six colour and alpha arguments of a stage without regard to its operations, so an
// argument that the operation ignores counts too.
bool UsesArg(const uint32_t* st, uint32_t arg) {
    const uint32_t args[] = {st[tss::kColorArg0], st[tss::kColorArg1], st[tss::kColorArg2],
                             st[tss::kAlphaArg0], st[tss::kAlphaArg1], st[tss::kAlphaArg2]};
    for (uint32_t a : args)
        if ((a & ta::kSelectMask) == arg) return true;
    return false;
}

// The texture must already be bound to its target on the active unit, since glTexParameter acts on
// the bound texture. These settings belong to the texture object, so the last values sent are kept
// with the texture and only differences go to OpenGL.
void ApplySampler(BaseTexture& tex, const uint32_t* s, const DeviceCore& core) {
    AppliedSampler& a = tex.applied_sampler();
    const GLenum target = tex.is_cube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // A mipmap filter on a texture with a single level gains nothing, so the plain filters are
    // kept for it.
    const bool mips = tex.level_count() > 1;
    const uint32_t minf = s[ss::kMinFilter], magf = s[ss::kMagFilter], mipf = s[ss::kMipFilter];
    const bool min_linear = minf >= filter::kLinear;
    GLint min = min_linear ? GL_LINEAR : GL_NEAREST;
    // With mip filtering off, neither this nor the next test matches and min keeps a filter that
    // reads the base level only. The comparisons with >= count anisotropic as linear.
    if (mips && mipf == filter::kPoint)
        min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mips && mipf >= filter::kLinear)
        min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    const GLint mag = magf >= filter::kLinear ? GL_LINEAR : GL_NEAREST;
    // The assignment inside the call updates the remembered value and passes it on in one step, so
    // the two can't drift apart. The same pattern is used below.
    if (a.min != min) glTexParameteri(target, GL_TEXTURE_MIN_FILTER, a.min = min);
    if (a.mag != mag) glTexParameteri(target, GL_TEXTURE_MAG_FILTER, a.mag = mag);
    const GLint ws = AddressMode(s[ss::kAddressU], core.has_mirror_once);
    const GLint wt = AddressMode(s[ss::kAddressV], core.has_mirror_once);
    const GLint wr = AddressMode(s[ss::kAddressW], core.has_mirror_once);
    if (a.wrap_s != ws) glTexParameteri(target, GL_TEXTURE_WRAP_S, a.wrap_s = ws);
    if (a.wrap_t != wt) glTexParameteri(target, GL_TEXTURE_WRAP_T, a.wrap_t = wt);
    // Only cube maps have a third coordinate to wrap here; for 2D textures the remembered value is
    // left alone.
    if (tex.is_cube() && a.wrap_r != wr) glTexParameteri(target, GL_TEXTURE_WRAP_R, a.wrap_r = wr);
    // Any 32-bit value is a possible border colour, 0 included, so a separate flag tells whether
    // one has been sent at all.
    if (!a.border_set || a.border != s[ss::kBorderColor]) {
        float c[4];
        ArgbToFloats(s[ss::kBorderColor], c);
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, c);
        a.border = s[ss::kBorderColor];
        a.border_set = true;
    }
    // The state names the most detailed level allowed, which is OpenGL's base level. With four
    // levels, a state of 2 starts at level 2 and a state of 9 is held at 3, the last one.
    const GLint base = static_cast<GLint>(std::min(s[ss::kMaxMipLevel], tex.level_count() - 1));
    if (a.base_level != base) glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, a.base_level = base);
    const float bias = AsFloat(s[ss::kMipMapLodBias]);
    // NaN differs from everything, itself included, so without the finite test it would be sent on
    // every call and stored. A bias that isn't finite leaves the previous one in force.
    if (a.lod_bias != bias && std::isfinite(bias))
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, a.lod_bias = bias);
    if (core.has_anisotropy) {
        // Goes back to 1 when neither filter asks for anisotropy, which undoes a higher value left
        // on the same texture. A request of 0 is raised to 1, the lowest value OpenGL accepts.
        float aniso = 1.0f;
        if (minf == filter::kAnisotropic || magf == filter::kAnisotropic)
            aniso = std::clamp(static_cast<float>(s[ss::kMaxAnisotropy]), 1.0f, core.max_anisotropy);
        if (a.anisotropy != aniso)
            glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, a.anisotropy = aniso);
    }
}

}  // namespace

// Gives code outside this file access to the file-local ApplySampler. The texture has to be bound
// on the active unit here too.
void ApplyTextureSampler(BaseTexture& texture, const uint32_t* sampler_states, const DeviceCore& core) {
    ApplySampler(texture, sampler_states, core);
}

// The smallest stride that holds the format's parts, or 0 for a format Decode doesn't recognise.
uint32_t FvfStride(uint32_t fvf) {
    const VertexLayout l = Decode(fvf);
    return l.valid ? l.stride : 0;
}

// The primitives that `vertices` vertices (or indices) of a type make; the inverse of the count below.
uint32_t DrawnPrimitiveCount(Primitive type, uint32_t vertices) {
    // Leftover vertices that don't complete a primitive are dropped: 7 vertices make 3 separate
    // lines or 2 separate triangles. Draw uses the result for its statistics, not for the draw
    // itself.
    switch (type) {
        case Primitive::LineList:
            return vertices / 2;
        case Primitive::LineStrip:
            return vertices ? vertices - 1 : 0;
        case Primitive::TriangleList:
            return vertices / 3;
        case Primitive::TriangleStrip:
        case Primitive::TriangleFan:
            // The test keeps the unsigned subtraction from wrapping: 0 or 1 vertices would
            // otherwise count as about four billion triangles. A strip of 5 vertices gives 3.
            return vertices >= 2 ? vertices - 2 : 0;
        default:
            return vertices;
    }
}

// Strips and fans share vertices, so 3 triangles need 9 vertices as a list but 5 as a strip. Zero
// primitives give zero vertices for strips as well, not 1 or 2, and Draw then returns success
// without drawing.
uint32_t PrimitiveVertexCount(Primitive type, uint32_t n) {
    switch (type) {
        case Primitive::PointList:
            return n;
        case Primitive::LineList:
            return n * 2;
        case Primitive::LineStrip:
            return n ? n + 1 : 0;
        case Primitive::TriangleList:
            return n * 3;
        case Primitive::TriangleStrip:
        case Primitive::TriangleFan:
            return n ? n + 2 : 0;
    }
    // Reached by a value outside the enumeration; the draw calls then see an empty draw.
    return 0;
}

// One framebuffer object serves all render targets, and its attachments are sent again only after
// fbo_dirty_ was set. render_target_ must not be null here while the flag is set; Draw checks that
// before calling.
void Device::BindFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, core_->draw_fbo);
    if (!fbo_dirty_) return;
    Surface* rt = render_target_.get();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, rt->gl_target(), rt->gl_texture(),
                           static_cast<GLint>(rt->gl_level()));
    Surface* ds = depth_stencil_.get();
    // Without a depth surface, texture 0 detaches the old one, so a draw can't write into a depth
    // buffer that is no longer set. Depth and stencil share one texture and are attached together.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                           ds ? ds->gl_texture() : 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    fbo_dirty_ = false;
}

// Runs for every draw, for screen-space and 3D vertices alike, and reads the whole state copy
// instead of tracking changes. Each switch is set in both directions, on or off, so nothing
// carries over from the previous draw.
void Device::ApplyCommonState() {
    const uint32_t* r = render_states_;
    // Blending.
    if (r[rs::kAlphaBlendEnable]) {
        glEnable(GL_BLEND);
        // The destination is looked up before ResolveBoth, which may overwrite it. In the other
        // order, the second half of a "both" factor would be lost.
        GLenum src, dst = BlendFactor(r[rs::kDestBlend]);
        ResolveBoth(r[rs::kSrcBlend], &src, &dst);
        // Alpha follows the colour factors and equation unless the separate mode replaces all
        // three.
        GLenum src_a = src, dst_a = dst;
        GLenum eq = BlendEquation(r[rs::kBlendOp]), eq_a = eq;
        if (r[rs::kSeparateAlphaBlendEnable]) {
            dst_a = BlendFactor(r[rs::kDestBlendAlpha]);
            ResolveBoth(r[rs::kSrcBlendAlpha], &src_a, &dst_a);
            eq_a = BlendEquation(r[rs::kBlendOpAlpha]);
        }
        glBlendFuncSeparate(src, dst, src_a, dst_a);
        glBlendEquationSeparate(eq, eq_a);
        // This colour is what GL_CONSTANT_COLOR and its inverse stand for in BlendFactor.
        float c[4];
        ArgbToFloats(r[rs::kBlendFactor], c);
        glBlendColor(c[0], c[1], c[2], c[3]);
    } else {
        glDisable(GL_BLEND);
    }
    // Alpha test: the reference is an 8-bit alpha.
    if (r[rs::kAlphaTestEnable]) {
        glEnable(GL_ALPHA_TEST);
        // Higher bits of the reference are dropped before scaling: 0x80 gives 128 / 255, about
        // 0.502, the value an 8-bit alpha of 128 has in OpenGL.
        glAlphaFunc(CompareFunc(r[rs::kAlphaFunc]), (r[rs::kAlphaRef] & 0xFF) / 255.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    // Depth.
    if (r[rs::kZEnable] && depth_stencil_) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareFunc(r[rs::kZFunc]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(r[rs::kZWriteEnable] ? GL_TRUE : GL_FALSE);
    // Both states are float bit patterns. If either isn't finite, the offset is turned off
    // altogether.
    const float bias = AsFloat(r[rs::kDepthBias]), slope = AsFloat(r[rs::kSlopeScaleDepthBias]);
    if ((bias != 0 || slope != 0) && std::isfinite(bias) && std::isfinite(slope)) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        // The bias is a share of the 0..1 depth range, while OpenGL counts in smallest depth
        // steps. 16777216 is 2 to the power 24, the number of steps of a 24-bit depth: a bias of
        // 0.0001 becomes about 1678 units.
        glPolygonOffset(slope, bias * 16777216.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    // Stencil: clockwise faces are OpenGL's front faces.
    if (r[rs::kStencilEnable] && depth_stencil_) {
        glEnable(GL_STENCIL_TEST);
        const GLint ref = static_cast<GLint>(r[rs::kStencilRef] & 0xFF);
        const GLuint mask = r[rs::kStencilMask] & 0xFF;
        glStencilFuncSeparate(GL_FRONT, CompareFunc(r[rs::kStencilFunc]), ref, mask);
        glStencilOpSeparate(GL_FRONT, StencilOp(r[rs::kStencilFail]), StencilOp(r[rs::kStencilZFail]),
                            StencilOp(r[rs::kStencilPass]));
        // In two-sided mode the counter-clockwise states go to the back faces, while reference and
        // masks stay common. Otherwise the back gets the same settings as the front, which must be
        // sent too, since OpenGL keeps the two sides apart and would hold on to older two-sided
        // values.
        if (r[rs::kTwoSidedStencilMode]) {
            glStencilFuncSeparate(GL_BACK, CompareFunc(r[rs::kCcwStencilFunc]), ref, mask);
            glStencilOpSeparate(GL_BACK, StencilOp(r[rs::kCcwStencilFail]),
                                StencilOp(r[rs::kCcwStencilZFail]), StencilOp(r[rs::kCcwStencilPass]));
        } else {
            glStencilFuncSeparate(GL_BACK, CompareFunc(r[rs::kStencilFunc]), ref, mask);
            glStencilOpSeparate(GL_BACK, StencilOp(r[rs::kStencilFail]), StencilOp(r[rs::kStencilZFail]),
                                StencilOp(r[rs::kStencilPass]));
        }
        glStencilMask(r[rs::kStencilWriteMask] & 0xFF);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    // Faces.
    switch (r[rs::kCullMode]) {
        case cull::kNone:
            glDisable(GL_CULL_FACE);
            break;
        case cull::kClockwise:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        default:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, r[rs::kFillMode] == fill::kPoint       ? GL_POINT
                                     : r[rs::kFillMode] == fill::kWireframe ? GL_LINE
                                                                            : GL_FILL);
    glShadeModel(r[rs::kShadeMode] == shade::kFlat ? GL_FLAT : GL_SMOOTH);
    const uint32_t cw = r[rs::kColorWriteEnable];
    // One bit per channel: 1 red, 2 green, 4 blue, 8 alpha. A value of 7 writes colour and leaves
    // the target's alpha alone.
    glColorMask((cw & 1) != 0, (cw & 2) != 0, (cw & 4) != 0, (cw & 8) != 0);
    if (r[rs::kDitherEnable])
        glEnable(GL_DITHER);
    else
        glDisable(GL_DITHER);
    if (r[rs::kScissorTestEnable]) {
        glEnable(GL_SCISSOR_TEST);
        // The top edge is passed without a flip because rows are stored top first. An inverted
        // rectangle becomes an empty one; a negative size would raise a GL error and leave the
        // previous rectangle in force.
        glScissor(scissor_.left, scissor_.top, std::max(0, scissor_.right - scissor_.left),
                  std::max(0, scissor_.bottom - scissor_.top));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    const float point = AsFloat(r[rs::kPointSize]);
    // OpenGL rejects sizes of zero or less, so those and non-finite values become 1.
    glPointSize(std::isfinite(point) && point > 0 ? point : 1.0f);
}

// Sets up the texture units from the stage states, in order, and leaves in active_units_ how many
// take part, which Draw then uses to supply coordinates. The model-view matrix must be identity on
// entry. On return unit 0 is active and the model-view matrix is the current one.
void Device::ApplyStages(bool pretransformed, uint32_t fvf) {
    const VertexLayout layout = Decode(fvf);
    const int units = core_->max_units;
    const bool sprites = render_states_[rs::kPointSpriteEnable] != 0;
    bool enabled = true;
    active_units_ = 0;
    for (int s = 0; s < units; ++s) {
        const uint32_t* st = stage_states_[s];
        glActiveTexture(GL_TEXTURE0 + s);
        // The first disabled stage ends the chain: with stage 1 disabled, stage 2 is off too,
        // whatever its operation says. The loop still visits the remaining units to switch off
        // what an earlier draw enabled.
        if (!enabled || st[tss::kColorOp] == top::kDisable) {
            enabled = false;
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_TEXTURE_CUBE_MAP);
            glDisable(GL_TEXTURE_GEN_S);
            glDisable(GL_TEXTURE_GEN_T);
            glDisable(GL_TEXTURE_GEN_R);
            // A program samples a stage's texture whatever the stage's operation says.
            BaseTexture* tex = textures_[s].get();
            // Binding is enough for a program, which ignores the fixed-function enables switched
            // off above.
            if (core_->program_in_use && tex && tex->gl_name()) {
                glBindTexture(tex->is_cube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, tex->gl_name());
                ApplySampler(*tex, sampler_states_[s], *core_);
            }
            continue;
        }
        active_units_ = s + 1;
        BaseTexture* tex = textures_[s].get();
        // A texture without an OpenGL name can't be bound, so from here on it counts as no
        // texture.
        if (tex && !tex->gl_name()) tex = nullptr;
        const bool cube = tex && tex->is_cube();
        // OpenGL prefers the cube map when both targets of a unit are enabled, so the other kind
        // has to go off when a unit changes from one to the other.
        glDisable(cube ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP);
        glEnable(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
        // A stage combines only with a texture bound: white where none is set.
        glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, tex ? tex->gl_name() : core_->white);
        // The shared white texture gets no sampler settings, which keeps one stage's choices from
        // changing it for others.
        if (tex) ApplySampler(*tex, sampler_states_[s], *core_);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        // Without a texture, a half whose operation reads the texture passes the current
        // value on: untextured draws show their vertex colour and alpha.
        uint32_t colour_op = st[tss::kColorOp], colour_arg1 = st[tss::kColorArg1];
        // Take a modulate of texture and diffuse on stage 0 with nothing bound: it becomes "select
        // current", and current on unit 0 is the vertex colour. An operation that doesn't read the
        // texture runs as set.
        if (!tex && ReadsTexture(colour_op, st[tss::kColorArg0], colour_arg1, st[tss::kColorArg2])) {
            colour_op = top::kSelectArg1;
            colour_arg1 = ta::kCurrent;
        }
        SetCombiner(true, colour_op, st[tss::kColorArg0], colour_arg1, st[tss::kColorArg2],
                    core_->has_combine3);
        uint32_t alpha_op = st[tss::kAlphaOp];
        uint32_t alpha_arg1 = st[tss::kAlphaArg1];
        // A disabled alpha operation doesn't end the chain as a disabled colour operation does; it
        // only passes alpha through.
        if (alpha_op == top::kDisable ||
            (!tex && ReadsTexture(alpha_op, st[tss::kAlphaArg0], alpha_arg1, st[tss::kAlphaArg2]))) {
            alpha_op = top::kSelectArg1;  // keep the alpha of the stage before
            alpha_arg1 = ta::kCurrent;
        }
        SetCombiner(false, alpha_op, st[tss::kAlphaArg0], alpha_arg1, st[tss::kAlphaArg2],
                    core_->has_combine3);
        float env[4];
        // Just one constant fits in a unit. The stage's own constant wins as soon as one of its
        // arguments names it, otherwise the device-wide texture factor is loaded.
        ArgbToFloats(UsesArg(st, ta::kConstant) ? st[tss::kConstant] : render_states_[rs::kTextureFactor],
                     env);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
        // Coordinate replacement is set for each unit, while the point sprite switch after the
        // loop is global; sprites show the whole texture only with both.
        glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, sprites ? GL_TRUE : GL_FALSE);

        // Generated coordinates; eye planes are given while the model-view matrix is identity.
        const uint32_t gen = st[tss::kTexCoordIndex] & 0xFFFF0000u;
        GLint gen_mode = 0;
        // Screen-space vertices have no camera-space position or normal to generate from, so their
        // generators stay off.
        if (!pretransformed) {
            if (gen == 0x10000)
                gen_mode = GL_NORMAL_MAP;
            else if (gen == 0x20000)
                gen_mode = GL_EYE_LINEAR;
            else if (gen == 0x30000)
                gen_mode = GL_REFLECTION_MAP;
            else if (gen == 0x40000)
                gen_mode = GL_SPHERE_MAP;
        }
        const GLenum coords[3] = {GL_S, GL_T, GL_R};
        const GLenum gen_caps[3] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R};
        for (int c = 0; c < 3; ++c) {
            // Sphere mapping yields two coordinates, and OpenGL refuses that mode for the third,
            // so R is switched off there.
            if (gen_mode && !(gen_mode == GL_SPHERE_MAP && c == 2)) {
                glTexGeni(coords[c], GL_TEXTURE_GEN_MODE, gen_mode);
                if (gen_mode == GL_EYE_LINEAR) {
                    float plane[4] = {0, 0, 0, 0};
                    // The plane picks one axis, so S, T and R receive the eye-space x, y and z.
                    // OpenGL multiplies it by the inverse model-view matrix at this moment, which
                    // changes nothing only while that matrix is identity.
                    plane[c] = 1;
                    glTexGenfv(coords[c], GL_EYE_PLANE, plane);
                }
                glEnable(gen_caps[c]);
            } else {
                glDisable(gen_caps[c]);
            }
        }
        // Texture transform. Two-component coordinates are padded (u, v, 1, 0) here and
        // (s, t, 0, 1) by OpenGL, so rows 3 and 4 trade places.
        glMatrixMode(GL_TEXTURE);
        const uint32_t flags = st[tss::kTextureTransformFlags];
        // The low byte is the number of coordinates the transform puts out, and 0 means no
        // transform. The identity has to be loaded then, or the unit would keep an older matrix.
        const uint32_t count = flags & 0xFF;
        if (count == 0) {
            glLoadIdentity();
        } else {
            Matrix m = texture_transforms_[s];
            const uint32_t set = st[tss::kTexCoordIndex] & 0xFFFF;
            // How the input is padded depends on its size, not on the count put out. Generated
            // coordinates have three components; a set that the vertices lack is treated as two.
            const int dims = gen_mode ? 3 : (set < layout.tex_sets ? layout.tex_dims[set] : 2);
            // A scrolling offset kept in the third row, where the padded 1 multiplies it, moves to
            // the fourth row, where OpenGL's q of 1 does. Without the swap, OpenGL's zero third
            // coordinate would cancel it.
            if (dims <= 2) std::swap(m.m[2], m.m[3]);
            const bool projected = (flags & 0x100) != 0;
            // OpenGL always divides by q, the fourth column. A projected transform with three
            // outputs divides by the third, so that column is copied into q. A projected one with
            // four already has its divisor there. In the remaining cases the column becomes (0, 0,
            // 0, 1), so the matrix adds no division of its own.
            for (int row = 0; row < 4; ++row) {
                if (projected && count == 3)
                    m.m[row][3] = m.m[row][2];
                else if (!projected || count < 3)
                    m.m[row][3] = row == 3 ? 1.0f : 0.0f;
            }
            glLoadMatrixf(&m.m[0][0]);
        }
        // Callers go on to load matrices and expect the model-view stack, not the texture stack.
        glMatrixMode(GL_MODELVIEW);
    }
    if (sprites)
        glEnable(GL_POINT_SPRITE);
    else
        glDisable(GL_POINT_SPRITE);
    glActiveTexture(GL_TEXTURE0);
}

// Lighting, material and fog for vertices that still need transforming. While lighting is on it
// leaves the view matrix in the model-view slot, so Draw loads the final matrix afterwards.
void Device::ApplyFixedFunction(uint32_t fvf) {
    const uint32_t* r = render_states_;
    const bool specular = r[rs::kSpecularEnable] != 0;
    if (r[rs::kLighting]) {
        glEnable(GL_LIGHTING);
        // Lights are in world space: give them under the view matrix.
        glMatrixMode(GL_MODELVIEW);
        // OpenGL transforms positions and directions by the current model-view matrix when they
        // are given and keeps the result. With the world matrix included, the lights would move
        // along with each object.
        glLoadMatrixf(&view_.m[0][0]);
        int unit = 0;
        for (const LightSlot& slot : lights_) {
            // Enabled slots are packed into consecutive OpenGL lights: slots 0, 3 and 5 become
            // lights 0, 1 and 2. Once kMaxLights are in use, later slots are skipped.
            if (!slot.enabled || unit >= static_cast<int>(kMaxLights)) continue;
            const GLenum id = GL_LIGHT0 + unit++;
            const Light& l = slot.light;
            glEnable(id);
            const float diffuse[4] = {l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a};
            const float spec[4] = {l.specular.r, l.specular.g, l.specular.b, l.specular.a};
            const float ambient[4] = {l.ambient.r, l.ambient.g, l.ambient.b, l.ambient.a};
            glLightfv(id, GL_DIFFUSE, diffuse);
            glLightfv(id, GL_SPECULAR, spec);
            glLightfv(id, GL_AMBIENT, ambient);
            // The fourth component 0 makes it a direction and not a point. Light shining straight
            // down, (0, −1, 0), is given as (0, 1, 0, 0).
            if (l.type == LightType::Directional) {
                // OpenGL names the direction toward the light.
                const float pos[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0};
                glLightfv(id, GL_POSITION, pos);
                // The cutoff of 180 means no cone. It and the attenuation are reset because the
                // same OpenGL light may have served as a spot or point light in an earlier draw.
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
                glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
                glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
                glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
            } else {
                const float pos[4] = {l.position.x, l.position.y, l.position.z, 1};
                glLightfv(id, GL_POSITION, pos);
                // OpenGL divides by the sum of the attenuation terms. With all three at zero that
                // would be a division by zero, so a constant 1 leaves the light at full strength.
                const bool none = l.attenuation0 == 0 && l.attenuation1 == 0 && l.attenuation2 == 0;
                glLightf(id, GL_CONSTANT_ATTENUATION, none ? 1.0f : l.attenuation0);
                glLightf(id, GL_LINEAR_ATTENUATION, l.attenuation1);
                glLightf(id, GL_QUADRATIC_ATTENUATION, l.attenuation2);
                if (l.type == LightType::Spot) {
                    const float dir[3] = {l.direction.x, l.direction.y, l.direction.z};
                    glLightfv(id, GL_SPOT_DIRECTION, dir);
                    // phi is the whole cone in radians and OpenGL wants half of it in degrees: π/2
                    // becomes 45. Outside 0..90 only the special value 180 is accepted, hence the
                    // clamp.
                    glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.phi * 0.5f * 180.0f / kPi, 0.0f, 90.0f));
                    glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
                } else {
                    glLightf(id, GL_SPOT_CUTOFF, 180.0f);
                }
            }
        }
        // Continues from where the packing stopped, so lights used by an earlier draw with more of
        // them go dark.
        for (; unit < static_cast<int>(kMaxLights); ++unit) glDisable(GL_LIGHT0 + unit);
        const Material& m = material_;
        const float diffuse[4] = {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a};
        const float ambient[4] = {m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a};
        // With the specular state off, a black specular material removes highlights whatever the
        // lights carry.
        const float spec[4] = {specular ? m.specular.r : 0, specular ? m.specular.g : 0,
                               specular ? m.specular.b : 0, specular ? m.specular.a : 0};
        const float emissive[4] = {m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a};
        // Must come before the material calls: while colour tracking is on, OpenGL keeps the
        // tracked properties equal to the current colour and ignores what is set here.
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.power, 0.0f, 128.0f));
        // Vertex colours stand in for material colours where the sources say so.
        if (r[rs::kColorVertex] && (fvf & fvf::kDiffuse)) {
            const bool d = r[rs::kDiffuseMaterialSource] == mcs::kColor1;
            const bool a = r[rs::kAmbientMaterialSource] == mcs::kColor1;
            const bool e = r[rs::kEmissiveMaterialSource] == mcs::kColor1;
            GLenum which = 0;
            if (d && a)
                which = GL_AMBIENT_AND_DIFFUSE;
            else if (d)
                which = GL_DIFFUSE;
            else if (a)
                which = GL_AMBIENT;
            else if (e)
                which = GL_EMISSION;
            if (which) {
                // Chosen before tracking is enabled, because enabling copies the current colour at
                // once into whichever property is selected.
                glColorMaterial(GL_FRONT_AND_BACK, which);
                glEnable(GL_COLOR_MATERIAL);
            }
        }
        float global[4];
        ArgbToFloats(r[rs::kAmbient], global);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
        // Separate specular adds the highlights after texturing, so a dark texture doesn't swallow
        // them.
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, r[rs::kLocalViewer] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
    }
    if (r[rs::kNormalizeNormals])
        glEnable(GL_NORMALIZE);
    else
        glDisable(GL_NORMALIZE);
    // The table mode wins over the vertex mode when both are set. With both at none, fog stays off
    // even if it is enabled.
    const uint32_t fog_mode =
        r[rs::kFogTableMode] != fog::kNone ? r[rs::kFogTableMode] : r[rs::kFogVertexMode];
    if (r[rs::kFogEnable] && fog_mode != fog::kNone) {
        glEnable(GL_FOG);
        // Any mode that isn't one of the exponentials is linear. The coordinate is the fragment's
        // depth, since Draw puts the source back to that after using its own fog coordinates.
        glFogi(GL_FOG_MODE, fog_mode == fog::kExp ? GL_EXP : fog_mode == fog::kExp2 ? GL_EXP2 : GL_LINEAR);
        glFogf(GL_FOG_START, AsFloat(r[rs::kFogStart]));
        glFogf(GL_FOG_END, AsFloat(r[rs::kFogEnd]));
        glFogf(GL_FOG_DENSITY, AsFloat(r[rs::kFogDensity]));
        float c[4];
        ArgbToFloats(r[rs::kFogColor], c);
        glFogfv(GL_FOG_COLOR, c);
    } else {
        glDisable(GL_FOG);
    }
}

// For screen-space vertices the mask counts as 0, so the loop switches every plane off. Otherwise
// the view may stay in the model-view slot, and the caller has to load its own matrix after this.
void Device::ApplyClipPlanes(bool pretransformed) {
    const uint32_t enabled = pretransformed ? 0 : render_states_[rs::kClipPlaneEnable];
    if (enabled) {
        // OpenGL takes a plane through the model-view matrix of the moment: give the
        // world-space planes under the view alone.
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&view_.m[0][0]);
    }
    for (uint32_t i = 0; i < kMaxClipPlanes; ++i) {
        const GLenum id = GL_CLIP_PLANE0 + i;
        // One bit per plane: a mask of 5 enables planes 0 and 2 and disables the rest.
        if (!(enabled & (1u << i))) {
            glDisable(id);
            continue;
        }
        const double plane[4] = {clip_planes_[i][0], clip_planes_[i][1], clip_planes_[i][2],
                                 clip_planes_[i][3]};
        glClipPlane(id, plane);
        glEnable(id);
    }
}

// All four public draw calls end here. Null indices mean vertex_count vertices in sequence;
// otherwise index_count indices are used and vertex_count isn't needed. The vertex and index
// memory is read during the call, so it must stay valid until return, and index ranges have to be
// checked beforehand.
Result Device::Draw(Primitive type, const uint8_t* vertices, uint32_t stride, uint32_t vertex_count,
                    const void* indices, Format index_format, uint32_t index_count, int32_t base_vertex) {
    const VertexLayout layout = Decode(fvf_);
    // A stride larger than the format needs is fine, as the extra bytes are skipped; a smaller one
    // would make neighbouring vertices overlap.
    if (!layout.valid || !vertices || stride < layout.stride) return kInvalidCall;
    if (!render_target_ || !render_target_->valid()) return kInvalidCall;
    const uint32_t element_count = indices ? index_count : vertex_count;
    // An empty draw succeeds without touching OpenGL, but only after the checks above, so a bad
    // format fails even with nothing to draw.
    if (element_count == 0) return kOk;
    BindFramebuffer();
    ApplyCommonState();

    // glDrawElements has no base vertex, so the pointer moves instead: base 10 at stride 28 starts
    // 280 bytes further on. The signed 64-bit product also allows a negative base.
    const uint8_t* base = vertices + int64_t{base_vertex} * stride;
    // Members instead of locals: their storage is reused from draw to draw, and it stays in place
    // until OpenGL has read it through the array pointers.
    std::vector<float>& positions = scratch_positions_;
    std::vector<float>& fog_coords = scratch_fog_;
    // An empty vector doubles as the sign that no fog array was enabled, which the clean-up at the
    // end relies on.
    fog_coords.clear();
    const float w_target = static_cast<float>(TargetWidth()), h_target = static_cast<float>(TargetHeight());
    glMatrixMode(GL_MODELVIEW);
    // Needed before ApplyStages, which gives its eye planes under this matrix.
    glLoadIdentity();
    ApplyStages(layout.pretransformed, fvf_);
    if (layout.pretransformed) {
        ApplyClipPlanes(true);
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_FOG);
        glDisable(GL_NORMALIZE);
        glViewport(0, 0, static_cast<GLsizei>(w_target), static_cast<GLsizei>(h_target));
        glDepthRange(0.0, 1.0);
        // Screen vertices are not clipped by depth: a z a hair outside 0..1 is clamped instead.
        if (core_->has_depth_clamp) glEnable(GL_DEPTH_CLAMP);
        // Screen pixels to clip space: centres move to +0.5, z 0..1 to −w..w.
        const float proj[16] = {2.0f / w_target,
                                0,
                                0,
                                0,
                                0,
                                2.0f / h_target,
                                0,
                                0,
                                0,
                                0,
                                2.0f,
                                0,
                                1.0f / w_target - 1.0f,
                                1.0f / h_target - 1.0f,
                                -1.0f,
                                1.0f};
        // On an 800-pixel-wide target, x = 0 maps to 1/800 − 1 and the viewport turns that into
        // (1/800) × 400 = 0.5, the centre of the first pixel. y isn't flipped, as window rows
        // already run from the top. The offsets sit in the fourth row, so they scale with w and
        // survive the divide.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(proj);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // (x, y, z, rhw) becomes (x·w, y·w, z·w, w) so that interpolation stays perspective-correct.
        uint32_t count = vertex_count;
        // Positions are rewritten into a new array, so its length has to be known. Indexed callers
        // pass a vertex count of 0, and the highest index decides: 0, 5 and 2 give six vertices.
        // The array starts at the base vertex, so the indices fit it unchanged.
        if (indices) {
            uint32_t max_index = 0;
            for (uint32_t i = 0; i < index_count; ++i) {
                const uint32_t v = index_format == Format::Index32 ? static_cast<const uint32_t*>(indices)[i]
                                                                   : static_cast<const uint16_t*>(indices)[i];
                max_index = std::max(max_index, v);
            }
            count = max_index + 1;
        }
        positions.resize(size_t{count} * 4);
        for (uint32_t i = 0; i < count; ++i) {
            float p[4];
            std::memcpy(p, base + size_t{i} * stride, sizeof p);
            // With rhw = 0.5, w is 2 and x = 100 is stored as 200, which the divide by w brings
            // back to 100. A zero or non-finite rhw gives w = 1, which leaves the position as it
            // stands.
            const float w = (p[3] != 0 && std::isfinite(p[3])) ? 1.0f / p[3] : 1.0f;
            positions[i * 4 + 0] = p[0] * w;
            positions[i * 4 + 1] = p[1] * w;
            positions[i * 4 + 2] = p[2] * w;
            positions[i * 4 + 3] = w;
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(4, GL_FLOAT, 0, positions.data());
        // Fog for screen vertices needs a specular colour in the format, since its alpha is the
        // only source. Colours lie in memory as blue, green, red, alpha, hence the + 3. An alpha
        // of 51 gives a coordinate of 0.8, so 80 percent fog colour.
        if (render_states_[rs::kFogEnable] && layout.specular >= 0) {
            // Screen vertices carry their fog factor in the specular alpha (255 clear,
            // 0 all fog colour): linear fog over 0..1 of the coordinate 1 − alpha.
            fog_coords.resize(count);
            for (uint32_t i = 0; i < count; ++i)
                fog_coords[i] =
                    1.0f - static_cast<float>(base[size_t{i} * stride + layout.specular + 3]) / 255.0f;
            glEnable(GL_FOG);
            glFogi(GL_FOG_MODE, GL_LINEAR);
            glFogf(GL_FOG_START, 0.0f);
            glFogf(GL_FOG_END, 1.0f);
            float c[4];
            ArgbToFloats(render_states_[rs::kFogColor], c);
            glFogfv(GL_FOG_COLOR, c);
            // This source setting outlasts the draw; the end of the function sets it back, or 3D
            // fog would read these coordinates instead of depth.
            glFogi(GL_FOG_COORD_SRC, GL_FOG_COORD);
            glEnableClientState(GL_FOG_COORD_ARRAY);
            glFogCoordPointer(GL_FLOAT, 0, fog_coords.data());
        }
    } else {
        // A 3D draw clips against the near and far planes again, so the clamp of an earlier
        // screen-space draw must go.
        if (core_->has_depth_clamp) glDisable(GL_DEPTH_CLAMP);
        // This and ApplyClipPlanes may each leave the view matrix loaded, so both have to run
        // before the combined world and view matrix is set further down.
        ApplyFixedFunction(fvf_);
        ApplyClipPlanes(false);
        const Viewport& vp = viewport_;
        glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
                   static_cast<GLsizei>(vp.height));
        glDepthRange(vp.min_z, vp.max_z);
        // Clip space of the game to OpenGL's: y flips with the rows, the centres move
        // half a pixel, z 0..w becomes −w..w.
        Matrix fix = Matrix::Identity();
        // The viewport spans 2 units of clip space over its width, so adding 1/width moves by half
        // a pixel: 1/640 × 320 = 0.5. The fourth row is multiplied by w, which keeps the shift
        // constant after the divide. Depth becomes 2z − w, so z = 0 goes to −w and z = w stays at
        // w.
        fix.m[1][1] = -1.0f;
        fix.m[2][2] = 2.0f;
        fix.m[3][0] = 1.0f / static_cast<float>(vp.width);
        fix.m[3][1] = 1.0f / static_cast<float>(vp.height);
        fix.m[3][2] = -1.0f;
        // Vectors are rows here, so the correction goes on the right and acts after the
        // projection. The same memory order read as OpenGL's column layout is the matching
        // transform, so no transpose is needed.
        const Matrix proj = projection_ * fix;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&proj.m[0][0]);
        const Matrix model_view = world_ * view_;
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&model_view.m[0][0]);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), base);
        if (layout.normal >= 0) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), base + layout.normal);
        } else {
            // The current normal outlives a draw. A zero normal gives no diffuse light, where a
            // leftover one would light the object at random.
            glNormal3f(0, 0, 0);
        }
    }
    if (layout.diffuse >= 0) {
        glEnableClientState(GL_COLOR_ARRAY);
        // GL_BGRA in the size argument makes OpenGL read the bytes of a packed colour in their
        // memory order, so no converted copy of the vertices is needed.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride), base + layout.diffuse);
    } else {
        // White leaves textures unchanged when they are modulated with it.
        glColor4f(1, 1, 1, 1);
    }
    // The specular colour of the vertex is added after texturing only where OpenGL's lighting
    // doesn't run; lit vertices get their highlights from the material and the lights.
    const bool color_sum = render_states_[rs::kSpecularEnable] && layout.specular >= 0 &&
                           (layout.pretransformed || !render_states_[rs::kLighting]);
    if (color_sum) {
        glEnable(GL_COLOR_SUM);
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride),
                                base + layout.specular);
    } else {
        glDisable(GL_COLOR_SUM);
    }
    // A unit reads coordinate set `set` of the vertices, or (0, 0, 0, 1) where they have none.
    const auto coordinates = [&](int s, uint32_t set) {
        // Array calls follow the client-side active unit, which is separate from the one
        // glActiveTexture selects.
        glClientActiveTexture(GL_TEXTURE0 + s);
        if (set < layout.tex_sets) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(layout.tex_dims[set], GL_FLOAT, static_cast<GLsizei>(stride),
                              base + layout.tex_offset[set]);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glMultiTexCoord4f(GL_TEXTURE0 + s, 0, 0, 0, 1);
        }
    };
    // Stages may share a set: two stages with index 0 both read set 0 of the vertices. The mask
    // drops the generator bits.
    for (int s = 0; s < active_units_; ++s) coordinates(s, stage_states_[s][tss::kTexCoordIndex] & 0xFFFF);
    // Under a program, units past the active stages carry the set of their own number,
    // for sets the stages do not read (a tangent frame); a unit without one reads zeros,
    // never a value left by an earlier draw.
    const int coordinate_units =
        core_->program_in_use ? std::max(active_units_, core_->max_units) : active_units_;
    for (int s = active_units_; s < coordinate_units; ++s) coordinates(s, static_cast<uint32_t>(s));

    const GLenum mode = PrimitiveMode(type);
    ++core_->counters.draw_calls;
    core_->counters.primitives += DrawnPrimitiveCount(type, element_count);
    if (indices) {
        glDrawElements(mode, static_cast<GLsizei>(index_count),
                       index_format == Format::Index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
    } else {
        // The first vertex is 0 because the start has already been added to the pointer.
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertex_count));
    }

    // Arrays left enabled would make the next draw read through pointers into memory that may be
    // gone, or feed it parts its format lacks. Disabling one that wasn't on is harmless.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    if (!fog_coords.empty()) {
        glDisableClientState(GL_FOG_COORD_ARRAY);
        glFogi(GL_FOG_COORD_SRC, GL_FRAGMENT_DEPTH);
    }
    // Covers the same range that was set up above, program units included.
    for (int s = 0; s < coordinate_units; ++s) {
        glClientActiveTexture(GL_TEXTURE0 + s);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
    // OpenGL errors are sticky, so this single test covers all the calls of the draw, and also an
    // error left pending from before it. Reading it clears the reported flag.
    return glGetError() == GL_NO_ERROR ? kOk : kInvalidCall;
}

// Draws straight from the bound stream. The start vertex goes into the pointer, so Draw sees the
// first vertex as number 0.
Result Device::DrawPrimitive(Primitive type, uint32_t start_vertex, uint32_t primitive_count) {
    if (!stream_ || stream_stride_ == 0) return kInvalidCall;
    const uint32_t count = PrimitiveVertexCount(type, primitive_count);
    // Computed in 64 bits so large arguments can't wrap round and pass the check. Two listed
    // triangles from vertex 4 at stride 28 need (4 + 6) × 28 = 280 bytes past the stream offset.
    const uint64_t end = uint64_t{stream_offset_} + (uint64_t{start_vertex} + count) * stream_stride_;
    if (end > stream_->length()) return kInvalidCall;
    return Draw(type, stream_->data() + stream_offset_ + size_t{start_vertex} * stream_stride_,
                stream_stride_, count, nullptr, Format::Unknown, 0, 0);
}

// The range hints are ignored, because each index is checked against the real buffer below.
Result Device::DrawIndexedPrimitive(Primitive type, int32_t base_vertex, uint32_t /*min_index*/,
                                    uint32_t /*vertex_count*/, uint32_t start_index,
                                    uint32_t primitive_count) {
    if (!stream_ || stream_stride_ == 0 || !indices_) return kInvalidCall;
    const uint32_t count = PrimitiveVertexCount(type, primitive_count);
    const uint32_t isize = indices_->format() == Format::Index32 ? 4 : 2;
    // Comes before the loop, which reads `count` indices from the buffer.
    if ((uint64_t{start_index} + count) * isize > indices_->length()) return kInvalidCall;
    const uint8_t* idx = indices_->data() + size_t{start_index} * isize;
    // Every index must name a vertex inside the buffer.
    const uint64_t vertices_in_buffer =
        (stream_->length() - std::min<uint64_t>(stream_offset_, stream_->length())) / stream_stride_;
    // Only whole vertices count: 1000 bytes at stride 28 hold 35, so positions 0 to 34 pass. A
    // stream offset past the end leaves none. The base takes part with its sign, so base −2 with
    // index 1 gives −1 and the draw is refused.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t v;
        if (isize == 4)
            std::memcpy(&v, idx + i * 4, 4);
        else {
            uint16_t v16;
            std::memcpy(&v16, idx + i * 2, 2);
            v = v16;
        }
        const int64_t at = int64_t{base_vertex} + v;
        if (at < 0 || static_cast<uint64_t>(at) >= vertices_in_buffer) return kInvalidCall;
    }
    // The stream pointer goes in without the base vertex, since Draw adds it itself; adding it
    // here as well would count it twice.
    return Draw(type, stream_->data() + stream_offset_, stream_stride_, 0, idx, indices_->format(), count,
                base_vertex);
}

// Vertices come from the caller's own memory, whose length isn't known here: it must hold the
// counted vertices at the given stride. Draw refuses a null pointer or a stride too small for the
// format.
Result Device::DrawPrimitiveUP(Primitive type, uint32_t primitive_count, const void* vertices,
                               uint32_t stride) {
    const uint32_t count = PrimitiveVertexCount(type, primitive_count);
    return Draw(type, static_cast<const uint8_t*>(vertices), stride, count, nullptr, Format::Unknown, 0, 0);
}

// `vertices` points at vertex 0 and not at min_index, so the indices are used as they are with a
// base of 0.
Result Device::DrawIndexedPrimitiveUP(Primitive type, uint32_t min_index, uint32_t vertex_count,
                                      uint32_t primitive_count, const void* indices, Format index_format,
                                      const void* vertices, uint32_t stride) {
    if (!indices || (index_format != Format::Index16 && index_format != Format::Index32)) return kInvalidCall;
    const uint32_t count = PrimitiveVertexCount(type, primitive_count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = index_format == Format::Index32 ? static_cast<const uint32_t*>(indices)[i]
                                                           : static_cast<const uint16_t*>(indices)[i];
        // The declared range is the only bound known for this memory. With min_index 4 and three
        // vertices, 4 to 6 pass and 7 is refused; the sum is taken in 64 bits so it can't wrap to
        // a small number.
        if (v < min_index || v >= uint64_t{min_index} + vertex_count) return kInvalidCall;
    }
    return Draw(type, static_cast<const uint8_t*>(vertices), stride, 0, indices, index_format, count, 0);
}

}  // namespace platform::d3d
