/*
 * Puts a comment block into the BMP pictures of save slots and checks it again on reading. Writing
 * goes from a texture through BMP bytes in memory to WriteSnapshotBmp, which inserts the block
 * before the pixels and raises the header's pixel offset and file size by its length. Reading goes
 * the other way: ParseThumbnail finds and verifies the block and cuts it out, and
 * ReadSlotThumbnail makes a texture from the plain bitmap left. RenumberThumbnail restamps the
 * block in place for slot copies and swaps.
 */
#include "system/save_thumbnails.h"

#include <algorithm>
#include <cstring>

#include "engine/script/script_name.h"
#include "graphics/d3d_texture.h"
#include "olib/checksum.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "platform/d3d/image.h"
#include "platform/os/text.h"
#include "system/save_bytes.h"
#include "system/save_slot_files.h"
#include "system/slot_copy.h"

namespace quenlow::system {

namespace {

constexpr uint32_t kBlockVersion = 2;
// The caption field runs from byte 20 to byte 127, 108 bytes in all; stopping at 106 leaves at
// least two zero bytes before the CRC at 128.
constexpr size_t kCaptionLimit = 106;
constexpr size_t kBmpHeadersLeast = 54;
constexpr uint8_t kMagic[4] = {'V', 'R', 'N', 'X'};

// The length of the character at `at` (two for a lead byte with its trail).
size_t CharLength(const std::string& text, size_t at) {
    return script::is_lead_byte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}
// The next single-byte `c` from `at`, stepping over double-byte characters.
size_t FindChar(const std::string& text, char c, size_t at) {
    // Only character starts are compared. In Shift-JIS the second byte of a pair can equal '[',
    // ']', '{' or '}', as in 83 5B, and a plain byte search would cut such a character in half.
    while (at < text.size()) {
        if (text[at] == c) return at;
        at += CharLength(text, at);
    }
    return std::string::npos;
}

// Where the game's bitmaps have their pixel data: after the file header, the info
// header and a colour table of 8 bits per pixel or fewer. Zero when the file cannot
// hold the block there.
size_t BlockOffset(std::span<const uint8_t> file) {
    if (file.size() <= kBmpHeadersLeast) return 0;
    const uint64_t info = ReadLe32(file.data() + 14);
    const uint32_t bits = static_cast<uint32_t>(file[28]) | static_cast<uint32_t>(file[29]) << 8;
    const uint64_t palette = bits <= 8 ? uint64_t{4} << bits : 0;
    // The sum is in 64 bits, so a huge header size from the file cannot wrap round to a small
    // offset. With a 40-byte info header, 24-bit pictures give 14 + 40 = 54 and 8-bit ones 14 + 40
    // + 1024 = 1078.
    const uint64_t at = 14 + info + palette;
    if (at < kBmpHeadersLeast || at + kCommentBlockSize > file.size()) return 0;
    return static_cast<size_t>(at);
}

// Reads all 132 bytes, so the caller must have a nonzero BlockOffset first. An intact picture of
// another slot fails here too.
bool BlockMatches(const uint8_t* block, int32_t slot) {
    return std::memcmp(block, kMagic, 4) == 0 && ReadLe32(block + 4) == kCommentBlockSize &&
           ReadLe32(block + 8) == kBlockVersion && static_cast<int32_t>(ReadLe32(block + 12)) == slot &&
           ReadLe32(block + 128) == Crc32Of128(block);
}

std::string Native(const std::wstring& path) {
    return platform::os::Utf8FromWide(path);
}

void DeleteQuietly(const std::wstring& path) {
    if (!path.empty()) platform::os::DeleteFileAt(Native(path));
}

// The whole file from disk, or nothing.
bool LoadWhole(const std::wstring& path, std::vector<uint8_t>& out) {
    if (FindDataFileW(path.c_str(), nullptr, nullptr) == 0) return false;
    uint32_t size = 0;
    local_block_t file = LoadFileToMemory(path.c_str(), &size, 0);
    if (!file) return false;
    out.assign(file.get(), file.get() + size);
    return true;
}

}  // namespace

bool WriteSnapshotBmp(const std::wstring& path, int32_t slot, const char* caption, const uint8_t* bytes,
                      size_t count, uint32_t flag) {
    if (path.empty()) return false;
    const uint32_t offset = bytes != nullptr && count > kBmpHeadersLeast ? ReadLe32(bytes + 10) : 0;
    // The upper bound on count keeps the enlarged size within the header's 32-bit fields and the
    // 32-bit length of the write.
    if (offset < kBmpHeadersLeast || offset > count || count > UINT32_MAX - kCommentBlockSize) {
        DeleteQuietly(path);
        return false;
    }
    uint8_t block[kCommentBlockSize] = {};
    std::memcpy(block, kMagic, 4);
    StoreLe32(block + 4, kCommentBlockSize);
    StoreLe32(block + 8, kBlockVersion);
    StoreLe32(block + 12, static_cast<uint32_t>(slot));
    StoreLe32(block + 16, flag & 1u);
    if (caption != nullptr) std::memcpy(block + 20, caption, std::min(std::strlen(caption), kCaptionLimit));
    StoreLe32(block + 128, Crc32Of128(block));

    std::vector<uint8_t> out;
    out.reserve(count + kCommentBlockSize);
    // With 1000 bytes and pixels at 54 the result is 54 + 132 + 946 = 1132 bytes, and its header
    // points to the pixels at 186.
    out.insert(out.end(), bytes, bytes + offset);
    out.insert(out.end(), block, block + kCommentBlockSize);
    out.insert(out.end(), bytes + offset, bytes + count);
    StoreLe32(out.data() + 10, offset + kCommentBlockSize);
    StoreLe32(out.data() + 2, ReadLe32(bytes + 2) + kCommentBlockSize);
    // Flushed like every file of the save folder: a crash leaves the old picture or the new.
    const bool written =
        WriteBufferSafely(path.c_str(), out.data(), static_cast<uint32_t>(out.size()), true) != 0;
    if (!written) DeleteQuietly(path);
    return written;
}

int32_t WriteSlotThumbnail(int32_t slot, D3DTexture* texture, uint32_t flag, const std::string& caption) {
    const std::wstring path = SlotFilePath(slot, L".bmp");
    d3d::Texture* plain = texture != nullptr ? texture->plain() : nullptr;
    std::shared_ptr<d3d::Surface> surface = plain != nullptr ? plain->GetSurfaceLevel(0) : nullptr;
    std::vector<uint8_t> bmp;
    if (!surface ||
        d3d::Failed(d3d::SaveSurfaceToMemory(&bmp, d3d::ImageFileFormat::Bmp, surface.get(), nullptr))) {
        DeleteQuietly(path);
        return 2;
    }
    return WriteSnapshotBmp(path, slot, caption.c_str(), bmp.data(), bmp.size(), flag) ? 0 : 2;
}

bool DeleteSlotThumbnail(int32_t slot) {
    return DeleteFileRetry(SlotFilePath(slot, L".bmp")) == 0;
}

bool ParseThumbnail(std::span<const uint8_t> file, int32_t slot, ThumbnailContent& out) {
    // The block's place is worked out from the header sizes, because the stored pixel offset
    // already points behind the block: 186 when the block is at 54.
    const size_t at = BlockOffset(file);
    if (at == 0 || !BlockMatches(file.data() + at, slot)) return false;
    const uint8_t* block = file.data() + at;
    const char* caption = reinterpret_cast<const char*>(block + 20);
    out.caption = PlainCommentText(std::string(caption, strnlen(caption, 108)));
    out.flag = ReadLe32(block + 16) & 1u;
    out.bitmap.assign(file.begin(), file.begin() + static_cast<ptrdiff_t>(at));
    out.bitmap.insert(out.bitmap.end(), file.begin() + static_cast<ptrdiff_t>(at + kCommentBlockSize),
                      file.end());
    // Undoes what WriteSnapshotBmp added, 186 back to 54, so that an image loader finds the pixels
    // in the shortened file.
    StoreLe32(out.bitmap.data() + 10, ReadLe32(out.bitmap.data() + 10) - kCommentBlockSize);
    StoreLe32(out.bitmap.data() + 2, static_cast<uint32_t>(out.bitmap.size()));
    return true;
}

int32_t ReadSlotThumbnail(int32_t slot, D3DTexture** texture, uint32_t* flag, std::string* caption) {
    if (caption != nullptr) caption->clear();
    std::vector<uint8_t> file;
    ThumbnailContent content;
    if (!LoadWhole(SlotFilePath(slot, L".bmp"), file) || !ParseThumbnail(file, slot, content)) return 1;
    if (caption != nullptr) *caption = content.caption;
    if (flag != nullptr) *flag = content.flag;
    if (texture == nullptr) return 0;
    d3d::DisplayMode mode;
    d3d::Device* device = D3DDevice();
    if (device == nullptr || d3d::Failed(device->GetDisplayMode(0, &mode)))
        mode.format = d3d::Format::Unknown;
    // Thumbnails are made with three mip levels, whatever the caller had set.
    const uint32_t saved_levels = texture_mip_levels;
    texture_mip_levels = 3;
    int32_t result = 1;
    // The first format that works wins, and its reference passes to the caller. The height cap
    // uses whole numbers: 320 by 240 becomes 320 * 720 / 1280 = 180 high.
    for (d3d::Format format : ThumbnailTextureFormats(mode.format)) {
        D3DTexture* made = nullptr;
        if (d3d::Succeeded(D3DTexture::NewFromMemory(
                content.bitmap.data(), static_cast<uint32_t>(content.bitmap.size()), format, &made)) &&
            made != nullptr) {
            // Drawn at most 16:9 high.
            made->image_height = std::min(made->image_height, made->image_width * 720 / 1280);
            *texture = made;
            result = 0;
            break;
        }
        if (made != nullptr) made->Release();
        *texture = nullptr;
    }
    // The setting is shared, so success and failure both have to come through here; the loop
    // leaves by break, not by return.
    texture_mip_levels = saved_levels;
    return result;
}

std::vector<d3d::Format> ThumbnailTextureFormats(d3d::Format display) {
    // A 16-bit display takes the picture in 16 bits first.
    if (display == d3d::Format::R5G6B5 || display == d3d::Format::X1R5G5B5 ||
        display == d3d::Format::A1R5G5B5)
        return {d3d::Format::X1R5G5B5, d3d::Format::R8G8B8, d3d::Format::Unknown};
    return {d3d::Format::R8G8B8, d3d::Format::Unknown};
}

bool RenumberThumbnail(const std::wstring& path, int32_t new_slot, int32_t old_slot) {
    if (path.empty()) return false;
    if (FindDataFileW(path.c_str(), nullptr, nullptr) == 0) return true;
    std::vector<uint8_t> file;
    if (!LoadWhole(path, file) || file.size() <= kBmpHeadersLeast) return false;
    const size_t at = BlockOffset(file);
    if (at == 0 || !BlockMatches(file.data() + at, old_slot)) {
        // A foreign or damaged picture is dropped rather than kept under a wrong number.
        DeleteFileRetry(path);
        return true;
    }
    uint8_t* block = file.data() + at;
    // The slot lies inside the bytes the CRC covers, so the CRC is stored after it; the other way
    // round BlockMatches would refuse the picture.
    StoreLe32(block + 12, static_cast<uint32_t>(new_slot));
    StoreLe32(block + 128, Crc32Of128(block));
    // A picture that cannot be rewritten is removed and the result is still true: the copy goes
    // on, and the missing work file then makes the destination's picture missing too.
    if (WriteBufferSafely(path.c_str(), file.data(), static_cast<uint32_t>(file.size()), true) == 0)
        DeleteFileRetry(path);
    return true;
}

// Three passes: ruby, colour tags, line breaks. "{AB/cd}[x]E", CR LF, "F" becomes "AB[x]E", CR LF,
// "F", then "ABE", CR LF, "F", and last "ABEF".
std::string PlainCommentText(const std::string& caption) {
    // Ruby groups: "{base/reading}" keeps the base.
    std::string ruby;
    for (size_t at = 0; at < caption.size();) {
        const size_t open = FindChar(caption, '{', at);
        if (open == std::string::npos) {
            ruby.append(caption, at);
            break;
        }
        ruby.append(caption, at, open - at);
        const size_t close = FindChar(caption, '}', open + 1);
        // An unclosed group runs to the end of the text: both "{AB" and "{AB/cd" give "AB". A
        // slash counts only before the closing brace, and a closed group without one adds nothing.
        const size_t end = close == std::string::npos ? caption.size() : close;
        const size_t slash = FindChar(caption, '/', open + 1);
        if (slash != std::string::npos && slash < end)
            ruby.append(caption, open + 1, slash - open - 1);
        else if (close == std::string::npos)
            ruby.append(caption, open + 1);
        at = close == std::string::npos ? caption.size() : close + 1;
    }
    // Colour tags "[...]" go with their contents.
    std::string plain;
    for (size_t at = 0; at < ruby.size();) {
        const size_t open = FindChar(ruby, '[', at);
        if (open == std::string::npos) {
            plain.append(ruby, at);
            break;
        }
        plain.append(ruby, at, open - at);
        const size_t close = FindChar(ruby, ']', open + 1);
        // An unclosed tag takes the rest of the text with it: "A[b" gives "A".
        if (close == std::string::npos) break;
        at = close + 1;
    }
    // Lines joined.
    std::string joined;
    for (size_t at = 0; at < plain.size();) {
        // Only the pair is dropped, with no space put in its place; a lone CR or LF stays.
        if (plain[at] == '\r' && at + 1 < plain.size() && plain[at + 1] == '\n') {
            at += 2;
            continue;
        }
        const size_t length = CharLength(plain, at);
        joined.append(plain, at, length);
        at += length;
    }
    return joined;
}

}  // namespace quenlow::system
