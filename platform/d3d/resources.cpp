/*
 * Implements textures, cube textures, surfaces and buffers over OpenGL, with copies in main memory
 * where the pool or a lock calls for them. A lock hands out a pointer into the memory copy,
 * reading it back from the GPU first if it is out of date; the unlock converts changed pixels to
 * ARGB and uploads them. The ImageLevel carries the lock state and a flag that tells whether its
 * memory is current. A surface either stands for one level of a texture, and passes its work to
 * that texture, or owns its storage. Vertex and index buffers live in plain memory and make no
 * OpenGL calls.
 */
#include "platform/d3d/resources.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d/gl_core.h"
#include "platform/d3d/pixels.h"

namespace platform::d3d {

// Storage may be wider than the named format: 16-bit colours are kept with 8 bits per channel, and
// the memory copy alone has the original layout. False means there is no OpenGL storage for the
// format, and then *internal is not written.
bool GlInternalFormat(Format f, GLint* internal) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::A8B8G8R8:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
            *internal = GL_RGBA8;
            return true;
        case Format::X8R8G8B8:
        case Format::X8B8G8R8:
        case Format::R8G8B8:
        case Format::R5G6B5:
        case Format::X1R5G5B5:
        case Format::X4R4G4B4:
            // No alpha channel: sampling and destination alpha read as 1.
            *internal = GL_RGB8;
            return true;
        case Format::A8:
            *internal = GL_ALPHA8;
            return true;
        case Format::L8:
            *internal = GL_LUMINANCE8;
            return true;
        case Format::A8L8:
            *internal = GL_LUMINANCE8_ALPHA8;
            return true;
        case Format::A16B16G16R16F:
            *internal = GL_RGBA16F;
            return true;
        case Format::A32B32G32R32F:
            *internal = GL_RGBA32F;
            return true;
        case Format::R16F:
            *internal = GL_R16F;
            return true;
        case Format::R32F:
            *internal = GL_R32F;
            return true;
        case Format::G16R16F:
            *internal = GL_RG16F;
            return true;
        case Format::G32R32F:
            *internal = GL_RG32F;
            return true;
        case Format::D16:
        case Format::D16Lockable:
        case Format::D24S8:
        case Format::D24X8:
        case Format::D24X4S4:
        case Format::D15S1:
        case Format::D32:
            // Every depth buffer gets an 8-bit stencil.
            *internal = GL_DEPTH24_STENCIL8;
            return true;
        default:
            return false;
    }
}

// Puts a texture on one of the two copy framebuffers: 0 for reading, otherwise for drawing. The
// framebuffer stays bound afterwards, so the caller has to bind the drawing one again. A depth
// texture is attached at level 0 as a 2D texture, whatever target and level say.
bool AttachCopy(DeviceCore& core, int which, GLuint texture, GLenum target, GLint level, bool depth) {
    const GLenum binding = which == 0 ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
    glBindFramebuffer(binding, core.copy_fbo[which]);
    glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, depth ? GL_TEXTURE_2D : target, depth ? 0 : texture,
                           level);
    // The kind not in use is attached as texture 0, which removes what an earlier copy left there;
    // a leftover of another size or kind could spoil this one.
    glFramebufferTexture2D(binding, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth ? texture : 0, 0);
    // A depth copy has no colour attachment, so the colour buffer is switched off to keep the
    // framebuffer complete.
    if (which == 0)
        glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    else
        glDrawBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    return glCheckFramebufferStatus(binding) == GL_FRAMEBUFFER_COMPLETE;
}

// The caller provides room for width times height pixels at out. This reads colour only; depth
// textures do not pass through here.
bool ReadArgb(DeviceCore& core, GLuint texture, GLenum target, GLint level, const Rect& part, uint32_t* out) {
    if (!AttachCopy(core, 0, texture, target, level, false)) return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    ++core.counters.read_backs;
    // BGRA with the reversed packed type gives 0xAARRGGBB as one 32-bit value on any byte order,
    // the form ToArgb and FromArgb use.
    glReadPixels(part.left, part.top, part.right - part.left, part.bottom - part.top, GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, out);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, core.draw_fbo);
    return glGetError() == GL_NO_ERROR;
}

// The two targets differ for cube maps: the texture is bound as a cube, but the pixels go to one
// face. The pixels must be tightly packed rows of the part's width. Afterwards unit 0 is active
// with nothing bound to bind_target, so a caller that draws next has to bind its texture again.
void UploadArgb(DeviceCore& core, GLuint texture, GLenum bind_target, GLenum target, GLint level,
                const Rect& part, const uint32_t* argb) {
    const auto w = static_cast<uint32_t>(part.right - part.left),
               h = static_cast<uint32_t>(part.bottom - part.top);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(bind_target, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(target, level, part.left, part.top, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    glBindTexture(bind_target, 0);
    ++core.counters.texture_uploads;
    core.counters.upload_bytes += uint64_t{w} * h * 4;
}

namespace {

// The six face targets have consecutive values in OpenGL, so adding the face number picks the
// right one.
GLenum FaceTarget(bool cube, uint32_t face) {
    return cube ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
}

// Creates the storage of one OpenGL texture level.
void DefineLevel(GLenum target, GLint level, GLint internal, uint32_t w, uint32_t h) {
    if (internal == GL_DEPTH24_STENCIL8) {
        // No pixels are passed, yet OpenGL still checks that the format and type suit the internal
        // format; depth with stencil accepts only this kind of pair. The contents stay undefined
        // until something is uploaded or drawn.
        glTexImage2D(target, level, internal, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
    } else if (internal == GL_RGBA16F || internal == GL_RGBA32F || internal == GL_R16F ||
               internal == GL_R32F || internal == GL_RG16F || internal == GL_RG32F) {
        glTexImage2D(target, level, internal, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
    } else {
        glTexImage2D(target, level, internal, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
}

// The ARGB pixels of a rectangle of a memory picture, rows top first.
std::vector<uint32_t> ArgbOfPart(Format format, const ImageLevel& img, const Rect& part) {
    const auto w = static_cast<uint32_t>(part.right - part.left),
               h = static_cast<uint32_t>(part.bottom - part.top);
    // The memory holds the whole level without row padding, so a row starts at a multiple of width
    // times bpp. With 4 bytes and a width of 64, a part at left 8, top 2 begins at (2 * 64 + 8) *
    // 4 = 544.
    const size_t bpp = FormatBytes(format);
    std::vector<uint32_t> argb(size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
        ToArgb(format, img.memory.data() + ((size_t(part.top) + y) * img.width + size_t(part.left)) * bpp,
               argb.data() + size_t{y} * w, w);
    return argb;
}

// Shared by textures and surfaces. It checks the request, makes sure the memory exists and records
// what the unlock needs; bringing the memory up to date is the caller's task beforehand.
Result LockLevel(ImageLevel& img, Format format, LockedRect* locked, const Rect* rect, uint32_t flags) {
    if (!locked) return kInvalidCall;
    // One lock at a time per level: a second would overwrite the rectangle and the read-only flag
    // of the first.
    if (img.locked) return kInvalidCall;
    Rect r{0, 0, static_cast<int32_t>(img.width), static_cast<int32_t>(img.height)};
    if (rect) {
        // An empty rectangle is accepted; the upload later skips it.
        if (rect->left < 0 || rect->top < 0 || rect->right > r.right || rect->bottom > r.bottom ||
            rect->left > rect->right || rect->top > rect->bottom)
            return kInvalidCall;
        r = *rect;
    }
    const uint32_t bpp = FormatBytes(format);
    // Formats without a size per pixel cannot be addressed this way.
    if (bpp == 0) return kInvalidCall;
    const size_t pitch = size_t{img.width} * bpp;
    // An unlock may have freed the memory. If it is already full size, this changes nothing and
    // keeps the pixels.
    img.memory.resize(pitch * img.height);
    img.locked = true;
    img.lock_rect = r;
    img.lock_read_only = (flags & kLockReadOnly) != 0;
    locked->pitch = static_cast<int32_t>(pitch);
    // The pitch is that of the whole level even for a small rectangle. At 2 bytes and a width of
    // 64 the pitch is 128, and a rectangle at left 8, top 2 starts at 2 * 128 + 16 = 272.
    locked->bits = img.memory.data() + size_t(r.top) * pitch + size_t(r.left) * bpp;
    return kOk;
}

}  // namespace

Resource::~Resource() = default;

// ---- textures ---------------------------------------------------------------------

BaseTexture::~BaseTexture() {
    // OpenGL is called only while the core is alive; a texture can outlast the device because it
    // shares the core.
    if (gl_texture_ && core_ && core_->alive) glDeleteTextures(1, &gl_texture_);
}

bool BaseTexture::CreateGl(uint32_t width, uint32_t height) {
    // A texture without a GPU copy has nothing to create and counts as a success, so it is still
    // valid.
    if (!has_gl()) return true;
    GLint internal = 0;
    if (!GlInternalFormat(format_, &internal)) return false;
    const GLenum bind = cube_ ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glGenTextures(1, &gl_texture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(bind, gl_texture_);
    // A cube map needs all six faces, each with the same chain of levels, to be usable.
    for (uint32_t face = 0; face < (cube_ ? 6u : 1u); ++face) {
        uint32_t w = width, h = height;
        for (uint32_t level = 0; level < level_count_; ++level) {
            DefineLevel(FaceTarget(cube_, face), level, internal, w, h);
            // Sides halve on their own and stop at 1: 8×2 is followed by 4×1 and 2×1. The
            // constructors size their memory levels by the same rule, and the two must stay in
            // step.
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    // Only the levels that exist, so that a texture with one level is complete.
    glTexParameteri(bind, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(level_count_) - 1);
    glTexParameteri(bind, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(bind, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(bind, 0);
    return glGetError() == GL_NO_ERROR;
}

// Sends the rectangle `part` of a texture level's memory copy to the GPU copy.
void UploadTexturePart(const std::shared_ptr<DeviceCore>& core, GLuint texture, bool cube, uint32_t face,
                       uint32_t level, Format format, const ImageLevel& img, const Rect& part) {
    // These conditions end the call quietly: no GPU copy, a format without conversion, no memory
    // or an empty part leave the texture as it was.
    if (!texture || !core || !core->alive) return;
    if (!FormatConvertible(format) || img.memory.empty()) return;
    if (part.right <= part.left || part.bottom <= part.top) return;
    UploadArgb(*core, texture, cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, FaceTarget(cube, face),
               static_cast<GLint>(level), part, ArgbOfPart(format, img, part).data());
}

void BaseTexture::UploadLevel(uint32_t face, uint32_t level) {
    if (!has_gl()) return;
    const ImageLevel& img = image(face, level);
    UploadTexturePart(core_, gl_texture_, cube_, face, level, format_, img,
                      Rect{0, 0, static_cast<int32_t>(img.width), static_cast<int32_t>(img.height)});
}

bool BaseTexture::ReadBackLevel(uint32_t face, uint32_t level) {
    ImageLevel& img = image(face, level);
    const uint32_t bpp = FormatBytes(format_);
    // The memory is sized before the checks, so it exists even when nothing can be read.
    img.memory.resize(size_t{img.width} * img.height * bpp);
    if (!has_gl() || !gl_texture_ || !core_ || !core_->alive || !FormatConvertible(format_)) return false;
    std::vector<uint32_t> argb(size_t{img.width} * img.height);
    if (!ReadArgb(*core_, gl_texture_, FaceTarget(cube_, face), level,
                  Rect{0, 0, static_cast<int32_t>(img.width), static_cast<int32_t>(img.height)}, argb.data()))
        return false;
    // The whole level is converted as one long row, which works because neither side has gaps
    // between rows.
    FromArgb(format_, argb.data(), img.memory.data(), static_cast<uint32_t>(argb.size()));
    img.memory_valid = true;
    return true;
}

Result BaseTexture::LockImage(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect,
                              uint32_t flags) {
    if (level >= level_count_ || face >= (cube_ ? 6u : 1u)) return kInvalidCall;
    ImageLevel& img = image(face, level);
    // Reading back is slow, so it is done only when the memory is out of date and the caller wants
    // the old pixels. A level already locked is skipped as well: LockLevel will refuse it, and its
    // memory is in the hands of the first caller.
    if (!img.memory_valid && !(flags & kLockDiscard) && !img.locked) ReadBackLevel(face, level);
    const Result r = LockLevel(img, format_, locked, rect, flags);
    // After a discard lock too the memory counts as current, since the caller is expected to fill
    // it.
    if (Succeeded(r)) img.memory_valid = true;
    return r;
}

// The upload must come before the memory is freed. As it covers just the locked rectangle, pixels
// outside keep their GPU values even after a discard lock, which did not read them back. A
// read-only lock uploads nothing, so changes made under one do not reach the GPU.
Result BaseTexture::UnlockImage(uint32_t face, uint32_t level) {
    if (level >= level_count_ || face >= (cube_ ? 6u : 1u)) return kInvalidCall;
    ImageLevel& img = image(face, level);
    if (!img.locked) return kInvalidCall;
    img.locked = false;
    // Only the locked rectangle can have changed: a glyph added to a cache sheet sends its own cell.
    if (!img.lock_read_only && has_gl())
        UploadTexturePart(core_, gl_texture_, cube_, face, level, format_, img, img.lock_rect);
    if (!keeps_memory()) {
        // The GPU copy is the only copy of a default-pool texture.
        img.memory_valid = false;
        // Swapping with an empty vector gives the storage back; clear() would keep the capacity.
        std::vector<uint8_t>().swap(img.memory);
    }
    return kOk;
}

Texture::Texture(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height, uint32_t levels,
                 uint32_t usage, Format format, Pool pool)
    : BaseTexture(std::move(core), pool, usage, format, levels, false) {
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
        ImageLevel img;
        img.width = w;
        img.height = h;
        // Managed memory starts as zeros and counts as current, so the first lock needs no read
        // back.
        if (keeps_memory() && FormatBytes(format) != 0) {
            img.memory.assign(size_t{w} * h * FormatBytes(format), 0);
            img.memory_valid = true;
        }
        images_.push_back(std::move(img));
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    // A constructor returns no result, so valid_ records whether the GPU side could be made.
    valid_ = CreateGl(width, height);
}

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const {
    if (level >= level_count_ || !desc) return kInvalidCall;
    desc->format = format_;
    desc->type = ResourceType::Surface;
    desc->usage = usage_;
    desc->pool = pool_;
    desc->multisample = 0;
    desc->multisample_quality = 0;
    desc->width = images_[level].width;
    desc->height = images_[level].height;
    return kOk;
}

std::shared_ptr<Surface> Texture::GetSurfaceLevel(uint32_t level) {
    if (level >= level_count_) return nullptr;
    // Makes a new Surface on each call, but the lock state lies in the texture's level, so two
    // surfaces of one level see each other's locks. The surface holds the texture, which therefore
    // lives as long as it does. shared_from_this needs the texture to be owned by a shared_ptr
    // already.
    return std::make_shared<Surface>(shared_from_this(), 0, level);
}

Result Texture::LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) {
    return LockImage(0, level, locked, rect, flags);
}

Result Texture::UnlockRect(uint32_t level) {
    return UnlockImage(0, level);
}

CubeTexture::CubeTexture(std::shared_ptr<DeviceCore> core, uint32_t edge, uint32_t levels, uint32_t usage,
                         Format format, Pool pool)
    : BaseTexture(std::move(core), pool, usage, format, levels, true) {
    // Levels are stored face by face: with 3 levels, face 2 level 1 is entry 2 * 3 + 1 = 7. Code
    // that looks up an image has to use the same order.
    for (uint32_t face = 0; face < 6; ++face) {
        uint32_t e = edge;
        for (uint32_t i = 0; i < levels; ++i) {
            ImageLevel img;
            img.width = img.height = e;
            if (keeps_memory() && FormatBytes(format) != 0) {
                img.memory.assign(size_t{e} * e * FormatBytes(format), 0);
                img.memory_valid = true;
            }
            images_.push_back(std::move(img));
            e = std::max(1u, e / 2);
        }
    }
    valid_ = CreateGl(edge, edge);
}

std::shared_ptr<Surface> CubeTexture::GetCubeMapSurface(CubeFace face, uint32_t level) {
    if (level >= level_count_ || static_cast<uint32_t>(face) >= 6) return nullptr;
    return std::make_shared<Surface>(shared_from_this(), static_cast<uint32_t>(face), level);
}

Result CubeTexture::LockRect(CubeFace face, uint32_t level, LockedRect* locked, const Rect* rect,
                             uint32_t flags) {
    return LockImage(static_cast<uint32_t>(face), level, locked, rect, flags);
}

Result CubeTexture::UnlockRect(CubeFace face, uint32_t level) {
    return UnlockImage(static_cast<uint32_t>(face), level);
}

// ---- surfaces ---------------------------------------------------------------------

Surface::Surface(std::shared_ptr<BaseTexture> owner, uint32_t face, uint32_t level)
    : Resource(owner->core_, owner->pool(), owner->usage()),
      owner_(std::move(owner)),
      face_(face),
      level_(level) {
    // The base class is initialised before owner_, so its arguments are read from owner before
    // that pointer is moved away.
    valid_ = true;
}

// A surface with its own storage. The system-memory and scratch pools get zeroed memory and no
// texture; the other pools get a one-level 2D texture and no memory until the first lock.
Surface::Surface(std::shared_ptr<DeviceCore> core, uint32_t width, uint32_t height, Format format, Pool pool,
                 uint32_t usage)
    : Resource(std::move(core), pool, usage), format_(format) {
    own_.width = width;
    own_.height = height;
    const bool memory_only = pool == Pool::SystemMem || pool == Pool::Scratch;
    if (memory_only) {
        own_.memory.assign(size_t{width} * height * FormatBytes(format), 0);
        own_.memory_valid = true;
        // A format without a size would have given an empty buffer, so the surface is marked
        // invalid.
        valid_ = FormatBytes(format) != 0;
        return;
    }
    GLint internal = 0;
    if (!GlInternalFormat(format, &internal) || !core_ || !core_->alive) return;
    glGenTextures(1, &gl_own_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl_own_);
    DefineLevel(GL_TEXTURE_2D, 0, internal, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    valid_ = glGetError() == GL_NO_ERROR;
}

Surface::~Surface() {
    // Covers only a texture the surface made itself; that of a texture level belongs to its owner.
    if (gl_own_ && core_ && core_->alive) glDeleteTextures(1, &gl_own_);
}

// Width, height and format come through the owner for a texture level, so nothing is stored twice.
const ImageLevel& Surface::image() const {
    return owner_ ? owner_->image(face_, level_) : own_;
}

uint32_t Surface::width() const {
    return image().width;
}
uint32_t Surface::height() const {
    return image().height;
}
Format Surface::format() const {
    return owner_ ? owner_->format() : format_;
}

uint32_t Surface::gl_texture() const {
    return owner_ ? owner_->gl_name() : gl_own_;
}
uint32_t Surface::gl_target() const {
    return FaceTarget(owner_ && owner_->is_cube(), face_);
}
bool Surface::is_depth() const {
    return IsDepthFormat(format());
}

Result Surface::GetDesc(SurfaceDesc* desc) const {
    if (!desc) return kInvalidCall;
    *desc = SurfaceDesc{format(), ResourceType::Surface, usage_, pool_, 0, 0, width(), height()};
    return kOk;
}

bool Surface::ReadBack() {
    // A texture level is read into the texture's memory, where other surfaces of that level find
    // it too.
    if (owner_) return owner_->ReadBackLevel(face_, level_);
    ImageLevel& img = own_;
    img.memory.resize(size_t{img.width} * img.height * FormatBytes(format_));
    if (!gl_own_ || !core_ || !core_->alive || !FormatConvertible(format_)) return false;
    std::vector<uint32_t> argb(size_t{img.width} * img.height);
    if (!ReadArgb(*core_, gl_own_, GL_TEXTURE_2D, 0,
                  Rect{0, 0, static_cast<int32_t>(img.width), static_cast<int32_t>(img.height)}, argb.data()))
        return false;
    FromArgb(format_, argb.data(), img.memory.data(), static_cast<uint32_t>(argb.size()));
    img.memory_valid = true;
    return true;
}

// Sends the whole picture, not a part, and does nothing for surfaces without a GPU copy.
void Surface::Upload() {
    if (owner_) {
        owner_->UploadLevel(face_, level_);
        return;
    }
    if (!gl_own_ || !core_ || !core_->alive || !FormatConvertible(format_) || own_.memory.empty()) return;
    const Rect whole{0, 0, static_cast<int32_t>(own_.width), static_cast<int32_t>(own_.height)};
    UploadArgb(*core_, gl_own_, GL_TEXTURE_2D, GL_TEXTURE_2D, 0, whole,
               ArgbOfPart(format_, own_, whole).data());
}

Result Surface::LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) {
    if (owner_) return owner_->LockImage(face_, level_, locked, rect, flags);
    // A surface whose storage could not be made refuses to lock; a texture level is checked by its
    // owner instead.
    if (!valid_) return kInvalidCall;
    ImageLevel& img = own_;
    if (!img.memory_valid && !(flags & kLockDiscard) && !img.locked) ReadBack();
    const Result r = LockLevel(img, format_, locked, rect, flags);
    if (Succeeded(r)) img.memory_valid = true;
    return r;
}

Result Surface::UnlockRect() {
    if (owner_) return owner_->UnlockImage(face_, level_);
    ImageLevel& img = own_;
    if (!img.locked) return kInvalidCall;
    img.locked = false;
    // With a GPU copy the memory serves one lock only: it is uploaded if it was writable, then
    // freed, and the next lock reads back. Without one, the memory is the surface and has to stay.
    if (gl_own_) {
        if (!img.lock_read_only) Upload();
        img.memory_valid = false;
        std::vector<uint8_t>().swap(img.memory);
    }
    return kOk;
}

// ---- buffers ------------------------------------------------------------------------

VertexBuffer::VertexBuffer(std::shared_ptr<DeviceCore> core, uint32_t length, uint32_t usage, uint32_t fvf,
                           Pool pool)
    : Resource(std::move(core), pool, usage), data_(length), fvf_(fvf) {}

// Offset and size are in bytes. A size of 0 skips the length test and gives a pointer from offset
// on. The flags are ignored, and the pointer leads straight into the buffer's own memory.
Result VertexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/) {
    if (!data || offset > data_.size()) return kInvalidCall;
    // The offset was checked first, so the subtraction cannot wrap. With 100 bytes and offset 80,
    // a size of 20 passes and 30 is refused.
    if (size != 0 && size > data_.size() - offset) return kInvalidCall;
    *data = data_.data() + offset;
    return kOk;
}

// The writes went directly to data_, so there is nothing to send or release, and an unlock without
// a lock succeeds too.
Result VertexBuffer::Unlock() {
    return kOk;
}

IndexBuffer::IndexBuffer(std::shared_ptr<DeviceCore> core, uint32_t length, uint32_t usage, Format format,
                         Pool pool)
    : Resource(std::move(core), pool, usage), data_(length), format_(format) {}

// The index format plays no part here: offsets count bytes, so index 10 of a 16-bit buffer lies at
// offset 20.
Result IndexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/) {
    if (!data || offset > data_.size()) return kInvalidCall;
    if (size != 0 && size > data_.size() - offset) return kInvalidCall;
    *data = data_.data() + offset;
    return kOk;
}

Result IndexBuffer::Unlock() {
    return kOk;
}

}  // namespace platform::d3d
