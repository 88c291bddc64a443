// Values and records of the device layer.
//
// The game's code was written for a fixed-function Direct3D 9 device. This layer
// keeps the numbers that its code, data files and settings store (result codes,
// formats, pools, render-state and texture-stage ids, blend factors, vertex format
// bits), under names of our own. Colours are ARGB in one 32-bit value; matrices
// are row-vector, left-handed (math.h).
#pragma once

#include <cstdint>

#include "platform/d3d/math.h"

namespace platform::d3d {

// ---- result codes ---------------------------------------------------------
using Result = uint32_t;
inline constexpr Result kOk = 0;
// The top bit is clear, so Succeeded(kFalse) is true. Code that must tell it from kOk has to
// compare the value itself.
inline constexpr Result kFalse = 1;
inline constexpr Result kFail = 0x80004005u;
inline constexpr Result kInvalidArg = 0x80070057u;
inline constexpr Result kOutOfMemory = 0x8007000Eu;
inline constexpr Result kNotImplemented = 0x80004001u;
inline constexpr Result kDeviceLost = 0x88760868u;
// In Direct3D 9 terms kDeviceLost means the device cannot be reset yet, while this code means a
// reset may now be tried.
inline constexpr Result kDeviceNotReset = 0x88760869u;
inline constexpr Result kNotAvailable = 0x8876086Au;
inline constexpr Result kInvalidCall = 0x8876086Cu;
inline constexpr Result kWasStillDrawing = 0x8876021Cu;
inline constexpr Result kInvalidData = 0x88760B59u;  // an image the loader cannot read
// Tests the severity bit alone: kInvalidCall (0x8876086C) has it set, kFalse (1) does not.
// Comparing with kOk instead would turn kFalse into an error.
inline bool Failed(Result r) {
    return (r & 0x80000000u) != 0;
}
inline bool Succeeded(Result r) {
    return !Failed(r);
}

// ---- formats, pools, usage ------------------------------------------------
enum class Format : uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    // Channel names run from the highest bits to the lowest. A pixel 0xAARRGGBB therefore lies in
    // little-endian memory as the bytes B, G, R, A, whereas A8B8G8R8 lies as R, G, B, A.
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    R3G3B2 = 27,
    A8 = 28,
    A8R3G3B2 = 29,
    X4R4G4B4 = 30,
    A2B10G10R10 = 31,
    A8B8G8R8 = 32,
    X8B8G8R8 = 33,
    G16R16 = 34,
    A2R10G10B10 = 35,
    A16B16G16R16 = 36,
    L8 = 50,
    A8L8 = 51,
    A4L4 = 52,
    D16Lockable = 70,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    L16 = 81,
    VertexData = 100,
    Index16 = 101,
    Index32 = 102,
    R16F = 111,
    G16R16F = 112,
    A16B16G16R16F = 113,
    R32F = 114,
    G32R32F = 115,
    A32B32G32R32F = 116,
    // The compressed formats are numbered by their four-character code, first letter in the lowest
    // byte: 0x44 'D', 0x58 'X', 0x54 'T', 0x31 '1'. They store blocks of 4×4 pixels, 8 bytes each
    // for Dxt1 and 16 for Dxt3 and Dxt5, so size arithmetic by pixel does not fit them.
    Dxt1 = 0x31545844,
    Dxt3 = 0x33545844,
    Dxt5 = 0x35545844,
};
// Bytes of one pixel of the formats this layer stores (0 for the others).
uint32_t FormatBytes(Format f);
bool FormatHasAlpha(Format f);
bool IsDepthFormat(Format f);

// BaseTexture tests pools by exclusion: has_gl() rejects SystemMem and Scratch, keeps_memory()
// rejects Default. Managed passes both, and so would any value added here.
enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

inline constexpr uint32_t kUsageRenderTarget = 0x1;
inline constexpr uint32_t kUsageDepthStencil = 0x2;
inline constexpr uint32_t kUsageWriteOnly = 0x8;
inline constexpr uint32_t kUsageDynamic = 0x200;
inline constexpr uint32_t kUsageAutoGenMipMap = 0x400;

enum class ResourceType : uint32_t {
    Surface = 1,
    Volume = 2,
    Texture = 3,
    VolumeTexture = 4,
    CubeTexture = 5
};

enum class DeviceType : uint32_t { Hal = 1, Reference = 2, Software = 3, NullReference = 4 };

// Lock flags.
inline constexpr uint32_t kLockReadOnly = 0x10;
// Because the old content is not read back for a default-pool texture level, the caller must write
// everything it wants the level to hold after the unlock.
inline constexpr uint32_t kLockDiscard = 0x2000;
// A promise by the caller not to change bytes that draws already issued still use.
inline constexpr uint32_t kLockNoOverwrite = 0x1000;

// Clear flags.
inline constexpr uint32_t kClearTarget = 1;
inline constexpr uint32_t kClearZBuffer = 2;
inline constexpr uint32_t kClearStencil = 4;

// ---- render states (ids and values keep their numbers) ---------------------
namespace rs {
// Every state travels as a 32-bit value. Those that are fractions in Direct3D 9, such as
// kFogStart, kFogDensity, kPointSize and kDepthBias, carry the bit pattern of a float: 1.0 is
// 0x3F800000, not 1.
inline constexpr uint32_t kZEnable = 7, kFillMode = 8, kShadeMode = 9, kZWriteEnable = 14,
                          kAlphaTestEnable = 15, kLastPixel = 16, kSrcBlend = 19, kDestBlend = 20,
                          kCullMode = 22, kZFunc = 23, kAlphaRef = 24, kAlphaFunc = 25, kDitherEnable = 26,
                          kAlphaBlendEnable = 27, kFogEnable = 28, kSpecularEnable = 29, kFogColor = 34,
                          kFogTableMode = 35, kFogStart = 36, kFogEnd = 37, kFogDensity = 38,
                          kRangeFogEnable = 48, kStencilEnable = 52, kStencilFail = 53, kStencilZFail = 54,
                          kStencilPass = 55, kStencilFunc = 56, kStencilRef = 57, kStencilMask = 58,
                          kStencilWriteMask = 59, kTextureFactor = 60, kWrap0 = 128, kClipping = 136,
                          kLighting = 137, kAmbient = 139, kFogVertexMode = 140, kColorVertex = 141,
                          kLocalViewer = 142, kNormalizeNormals = 143, kDiffuseMaterialSource = 145,
                          kSpecularMaterialSource = 146, kAmbientMaterialSource = 147,
                          kEmissiveMaterialSource = 148, kVertexBlend = 151, kClipPlaneEnable = 152,
                          kPointSize = 154, kPointSizeMin = 155, kPointSpriteEnable = 156,
                          kPointScaleEnable = 157, kPointScaleA = 158, kPointScaleB = 159, kPointScaleC = 160,
                          kMultisampleAntialias = 161, kMultisampleMask = 162, kPointSizeMax = 166,
                          kIndexedVertexBlendEnable = 167, kColorWriteEnable = 168, kTweenFactor = 170,
                          kBlendOp = 171, kScissorTestEnable = 174, kSlopeScaleDepthBias = 175,
                          kAntialiasedLineEnable = 176, kTwoSidedStencilMode = 185, kCcwStencilFail = 186,
                          kCcwStencilZFail = 187, kCcwStencilPass = 188, kCcwStencilFunc = 189,
                          kColorWriteEnable1 = 190, kColorWriteEnable2 = 191, kColorWriteEnable3 = 192,
                          kBlendFactor = 193, kSrgbWriteEnable = 194, kDepthBias = 195,
                          kSeparateAlphaBlendEnable = 206, kSrcBlendAlpha = 207, kDestBlendAlpha = 208,
                          kBlendOpAlpha = 209;
// One more than the highest id, kBlendOpAlpha (209), so a table of this size can be indexed by id
// directly, gaps included. It must grow if a higher id is added.
inline constexpr uint32_t kCount = 210;  // ids are below this
}  // namespace rs

namespace blend {
// With kSrcAlpha and kInvSrcAlpha, a source alpha of 0.25 gives 0.25 × source + 0.75 ×
// destination. blend::kBlendFactor (14) is a factor that refers to the constant colour;
// rs::kBlendFactor (193) is the state that holds that colour.
inline constexpr uint32_t kZero = 1, kOne = 2, kSrcColor = 3, kInvSrcColor = 4, kSrcAlpha = 5,
                          kInvSrcAlpha = 6, kDestAlpha = 7, kInvDestAlpha = 8, kDestColor = 9,
                          kInvDestColor = 10, kSrcAlphaSat = 11, kBothSrcAlpha = 12, kBothInvSrcAlpha = 13,
                          kBlendFactor = 14, kInvBlendFactor = 15;
}
namespace blendop {
// kSubtract is source minus destination and kRevSubtract is destination minus source. kMin and
// kMax ignore the blend factors.
inline constexpr uint32_t kAdd = 1, kSubtract = 2, kRevSubtract = 3, kMin = 4, kMax = 5;
}
namespace cmp {
// The new value stands on the left: kLess passes when new < stored. A value less one is a mask of
// less (1), equal (2) and greater (4), so kLessEqual is 4 − 1 = 1 + 2. OpenGL's comparison
// constants follow the same order from GL_NEVER.
inline constexpr uint32_t kNever = 1, kLess = 2, kEqual = 3, kLessEqual = 4, kGreater = 5, kNotEqual = 6,
                          kGreaterEqual = 7, kAlways = 8;
}
namespace cull {
// Names the winding that is dropped, not the one that is kept.
inline constexpr uint32_t kNone = 1, kClockwise = 2, kCounterClockwise = 3;
}
namespace fill {
inline constexpr uint32_t kPoint = 1, kWireframe = 2, kSolid = 3;
}
namespace shade {
inline constexpr uint32_t kFlat = 1, kGouraud = 2;
}
namespace stencilop {
// The saturating forms stop at the ends of the range, the plain ones wrap: in an 8-bit stencil,
// 255 stays 255 under kIncrSat and becomes 0 under kIncr.
inline constexpr uint32_t kKeep = 1, kZero = 2, kReplace = 3, kIncrSat = 4, kDecrSat = 5, kInvert = 6,
                          kIncr = 7, kDecr = 8;
}
namespace fog {
// Linear fog keeps (end − d) / (end − start) of the object's colour: with start 10 and end 30, a
// distance of 15 keeps 0.75.
inline constexpr uint32_t kNone = 0, kExp = 1, kExp2 = 2, kLinear = 3;
}
namespace mcs {  // material colour source
inline constexpr uint32_t kMaterial = 0, kColor1 = 1, kColor2 = 2;
}

// ---- texture stages ---------------------------------------------------------
namespace tss {
inline constexpr uint32_t kColorOp = 1, kColorArg1 = 2, kColorArg2 = 3, kAlphaOp = 4, kAlphaArg1 = 5,
                          kAlphaArg2 = 6, kBumpEnvMat00 = 7, kBumpEnvMat01 = 8, kBumpEnvMat10 = 9,
                          kBumpEnvMat11 = 10, kTexCoordIndex = 11, kBumpEnvLScale = 22, kBumpEnvLOffset = 23,
                          kTextureTransformFlags = 24, kColorArg0 = 26, kAlphaArg0 = 27, kResultArg = 28,
                          kConstant = 32;
inline constexpr uint32_t kCount = 33;
}  // namespace tss
namespace top {  // texture-stage operations
// kAddSigned is a + b − 0.5 and kAddSmooth is a + b − a·b, so two inputs of 0.5 give 0.5 and 0.75.
// kDisable as a colour operation ends the chain: later stages do not run either.
inline constexpr uint32_t kDisable = 1, kSelectArg1 = 2, kSelectArg2 = 3, kModulate = 4, kModulate2x = 5,
                          kModulate4x = 6, kAdd = 7, kAddSigned = 8, kAddSigned2x = 9, kSubtract = 10,
                          kAddSmooth = 11, kBlendDiffuseAlpha = 12, kBlendTextureAlpha = 13,
                          kBlendFactorAlpha = 14, kBlendTextureAlphaPm = 15, kBlendCurrentAlpha = 16,
                          kPreModulate = 17, kModulateAlphaAddColor = 18, kModulateColorAddAlpha = 19,
                          kModulateInvAlphaAddColor = 20, kModulateInvColorAddAlpha = 21, kBumpEnvMap = 22,
                          kBumpEnvMapLuminance = 23, kDotProduct3 = 24, kMultiplyAdd = 25, kLerp = 26;
}
namespace ta {  // texture-stage arguments
// An argument is a source number in the low four bits plus modifier bits. 0x12 masked with
// kSelectMask is 2, kTexture, and its kComplement bit makes it 1 − texture. kDiffuse is 0, so the
// source must be compared after masking, not tested as a bit.
inline constexpr uint32_t kDiffuse = 0, kCurrent = 1, kTexture = 2, kTFactor = 3, kSpecular = 4, kTemp = 5,
                          kConstant = 6, kSelectMask = 0xF, kComplement = 0x10, kAlphaReplicate = 0x20;
}
inline constexpr uint32_t kTextureTransformCount2 = 2;
inline constexpr uint32_t kMaxStages = 8;

// ---- samplers ---------------------------------------------------------------
namespace ss {
// kMaxMipLevel is the index of the finest level that may be used: 0 allows the full-size picture,
// 1 starts at the half-size one. kMipMapLodBias carries a float's bit pattern.
inline constexpr uint32_t kAddressU = 1, kAddressV = 2, kAddressW = 3, kBorderColor = 4, kMagFilter = 5,
                          kMinFilter = 6, kMipFilter = 7, kMipMapLodBias = 8, kMaxMipLevel = 9,
                          kMaxAnisotropy = 10, kSrgbTexture = 11, kElementIndex = 12, kDMapOffset = 13;
inline constexpr uint32_t kCount = 14;
}  // namespace ss
namespace filter {
inline constexpr uint32_t kNone = 0, kPoint = 1, kLinear = 2, kAnisotropic = 3;
}
namespace address {
inline constexpr uint32_t kWrap = 1, kMirror = 2, kClamp = 3, kBorder = 4, kMirrorOnce = 5;
}
// Twice kMaxStages, so a sampler index is not necessarily a valid stage index.
inline constexpr uint32_t kMaxSamplers = 16;

// ---- transforms, primitives, vertex formats ---------------------------------
namespace ts {
// kTexture0 and kWorld are bases to add to: stage 7 uses 16 + 7 = 23. The ids are too sparse to
// serve as a plain table index.
inline constexpr uint32_t kView = 2, kProjection = 3, kTexture0 = 16, kWorld = 256;
}
// Ten primitives take 10 vertices as points, 20 as a line list, 11 as a line strip, 30 as a
// triangle list, and 12 as a triangle strip or fan.
enum class Primitive : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6
};
// Vertex count of `primitives` primitives of a kind.
uint32_t PrimitiveVertexCount(Primitive type, uint32_t primitives);

namespace fvf {
// Position kinds are values within kPositionMask, not separate flags: kXyzB1 (6) contains the bits
// of both kXyz and kXyzRhw. Mask first, then compare for equality.
inline constexpr uint32_t kXyz = 0x2, kXyzRhw = 0x4, kXyzB1 = 0x6, kXyzB2 = 0x8, kXyzB3 = 0xA, kXyzB4 = 0xC,
                          kXyzB5 = 0xE, kPositionMask = 0x400E, kXyzW = 0x4002, kNormal = 0x10, kPSize = 0x20,
                          kDiffuse = 0x40, kSpecular = 0x80, kTexCountMask = 0xF00, kTexCountShift = 8,
                          kLastBetaUByte4 = 0x1000, kLastBetaColor = 0x8000;
// The count field is four bits wide; 16 would spill into kLastBetaUByte4. Example: kXyz | kNormal
// | Tex(1) is 0x112, a vertex of 12 + 12 + 8 = 32 bytes.
inline constexpr uint32_t Tex(uint32_t n) {
    return n << kTexCountShift;
}
// The size bits of texture-coordinate set `set` (two floats when clear), and the bits
// that make it three floats.
inline constexpr uint32_t TexCoordSizeMask(uint32_t set) {
    return 3u << (16 + 2 * set);
}
// The other nonzero codes of the pair stand for four floats (2) and one float (3), so compare the
// masked pair with this value rather than testing its bit.
inline constexpr uint32_t TexCoordSize3(uint32_t set) {
    return 1u << (16 + 2 * set);
}
}  // namespace fvf
// Byte size of one vertex of a format (0 when the format has no position).
uint32_t FvfStride(uint32_t fvf);

// ---- lights and materials -----------------------------------------------------
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};
enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };
// Point and spot lights are scaled by 1 / (a0 + a1·d + a2·d²): terms 1, 0, 0.25 at distance 2 give
// 0.5. The defaults make that divisor zero, so such a light must set a term. Directional lights
// use neither position nor attenuation.
struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse, specular, ambient;
    Vector3 position, direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};
// Ambient comes before specular here but after it in Light, which matters when either is filled by
// position.
struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};
inline constexpr uint32_t kMaxLights = 8;
// User clip planes (world space, a·x + b·y + c·z + d ≥ 0 is kept), enabled by the bits of
// rs::kClipPlaneEnable.
inline constexpr uint32_t kMaxClipPlanes = 6;

// ---- device records -------------------------------------------------------
struct Viewport {
    // Measured from the top-left corner, whereas OpenGL counts y from the bottom: y 100 and height
    // 200 in a 600-high target become 300.
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float min_z = 0, max_z = 1;
};
// Right and bottom lie just outside: left 10 and right 30 cover columns 10 to 29, a width of 20.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// One rectangle of a batch of colour fills.
struct FillRect {
    Rect rect;
    uint32_t argb = 0;
};
struct LockedRect {
    // Bytes from one row to the next. Step rows by this, not by the width of the locked rectangle,
    // which may be narrower than the picture.
    int32_t pitch = 0;
    void* bits = nullptr;
};
struct SurfaceDesc {
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t multisample = 0;
    uint32_t multisample_quality = 0;
    uint32_t width = 0, height = 0;
};
struct DisplayMode {
    uint32_t width = 0, height = 0, refresh_rate = 0;
    Format format = Format::Unknown;
};

inline constexpr uint32_t kSwapDiscard = 1;
inline constexpr uint32_t kPresentFlagLockableBackBuffer = 1;
inline constexpr uint32_t kPresentFlagDiscardDepthStencil = 2;
// Zero still waits for the vertical blank, much as kPresentIntervalOne does. It must not be handed
// on as an OpenGL swap interval, where 0 means no waiting.
inline constexpr uint32_t kPresentIntervalDefault = 0;
inline constexpr uint32_t kPresentIntervalOne = 1;
inline constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

// The window handle the device presents to (an SDL window made for OpenGL).
using WindowHandle = void*;

struct PresentParameters {
    uint32_t back_buffer_width = 0, back_buffer_height = 0;
    Format back_buffer_format = Format::Unknown;
    uint32_t back_buffer_count = 1;
    uint32_t multisample = 0, multisample_quality = 0;
    uint32_t swap_effect = kSwapDiscard;
    WindowHandle device_window = nullptr;
    int32_t windowed = 1;
    int32_t enable_auto_depth_stencil = 0;
    Format auto_depth_stencil_format = Format::Unknown;
    uint32_t flags = 0;
    uint32_t fullscreen_refresh_rate = 0;
    uint32_t presentation_interval = kPresentIntervalDefault;
};

// Behaviour flags of device creation.
inline constexpr uint32_t kCreateFpuPreserve = 0x2;
inline constexpr uint32_t kCreateMultithreaded = 0x4;
inline constexpr uint32_t kCreateSoftwareVertexProcessing = 0x20;
inline constexpr uint32_t kCreateHardwareVertexProcessing = 0x40;

// Capabilities the game reads.
inline constexpr uint32_t kDevCapsHwTransformAndLight = 0x10000;
// A restriction, not an ability. Together with kTextureCapsNonPow2Conditional it means other sizes
// work under conditions, such as clamped addressing and no mip levels.
inline constexpr uint32_t kTextureCapsPow2 = 0x2;
inline constexpr uint32_t kTextureCapsAlpha = 0x4;
inline constexpr uint32_t kTextureCapsNonPow2Conditional = 0x100;
inline constexpr uint32_t kTextureCapsMipMap = 0x4000;
inline constexpr uint32_t kTextureCapsCubeMap = 0x800;
inline constexpr uint32_t kCursorCapsColor = 1;
inline constexpr uint32_t kPrimitiveMiscCapsBlendOp = 0x800;
inline constexpr uint32_t kPrimitiveMiscCapsSeparateAlphaBlend = 0x20000;
inline constexpr uint32_t kRasterCapsScissorTest = 0x1000000;
// Same number as kRasterCapsScissorTest; each bit has meaning only in its own Caps field.
inline constexpr uint32_t kTextureOpCapsMultiplyAdd = 0x1000000;
// Version (2, 0) gives 0xFFFE0200, above 0xFFFE0104 for (1, 4), so versions of one shader kind can
// be compared with >=. The zero default in Caps is below them all.
inline constexpr uint32_t VertexShaderVersion(uint32_t major, uint32_t minor) {
    return 0xFFFE0000u | (major << 8) | minor;
}
inline constexpr uint32_t PixelShaderVersion(uint32_t major, uint32_t minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}
struct Caps {
    DeviceType device_type = DeviceType::Hal;
    uint32_t adapter = 0;
    uint32_t dev_caps = 0;
    uint32_t primitive_misc_caps = 0;
    uint32_t raster_caps = 0;
    uint32_t texture_caps = 0;
    // Of the stage operations only those not every device does: kTextureOpCapsMultiplyAdd
    // (without it a stage's multiply-add adds its first two arguments only).
    uint32_t texture_op_caps = 0;
    uint32_t cursor_caps = 0;
    uint32_t max_texture_width = 0, max_texture_height = 0;
    uint32_t max_anisotropy = 1;
    uint32_t max_texture_blend_stages = kMaxStages, max_simultaneous_textures = kMaxStages;
    uint32_t max_active_lights = kMaxLights;
    uint32_t max_user_clip_planes = kMaxClipPlanes;
    uint32_t max_primitive_count = 0xFFFFF, max_vertex_index = 0xFFFFFF;
    uint32_t vertex_shader_version = 0, pixel_shader_version = 0;
};

struct AdapterIdentifier {
    char driver[512] = {};
    char description[512] = {};
    char device_name[32] = {};
    uint64_t driver_version = 0;  // four 16-bit parts, most significant first
    uint32_t vendor_id = 0, device_id = 0, sub_sys_id = 0, revision = 0;
    uint32_t whql_level = 0;
};

// Image information of the image loader (image.h).
enum class ImageFileFormat : uint32_t { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4, Ppm = 5, Dib = 6 };
struct ImageInfo {
    uint32_t width = 0, height = 0, depth = 1, mip_levels = 1;
    Format format = Format::Unknown;
    ResourceType resource_type = ResourceType::Texture;
    ImageFileFormat file_format = ImageFileFormat::Png;
};

// Filter values of the image loader (none, point, linear, triangle, box).
namespace imgfilter {
// These numbers differ from the sampler's: kLinear is 3 here but 2 in namespace filter.
inline constexpr uint32_t kDefault = 0xFFFFFFFFu, kNone = 1, kPoint = 2, kLinear = 3, kTriangle = 4, kBox = 5;
}
// A 300 × 200 image becomes 512 × 256, while 256 stays 256. Both markers are huge numbers, so they
// must be replaced before any size arithmetic.
inline constexpr uint32_t kDefaultSize = 0xFFFFFFFFu;     // size of the image, rounded up to a power of two
inline constexpr uint32_t kDefaultNonPow2 = 0xFFFFFFFEu;  // size of the image as it is

}  // namespace platform::d3d
