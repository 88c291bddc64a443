/*
 * Turns picture files in memory into ARGB pixels and moves such pixels to and from textures and
 * surfaces. File bytes go through DecodeImage, which recognises the format, checks the size and
 * data, and yields 0xAARRGGBB pixels with the top row first. The loaders then apply the colour
 * key, resample to the target size and convert row by row with FromArgb into locked memory. Saving
 * runs the other way: ReadSurfacePixels, a crop, then EncodeBmp or stb_image_write. Nothing is
 * kept between calls, and failures come back as a Result.
 */
#include "platform/d3d/image.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace platform::d3d {

namespace {

// The top byte is widened before the shift: as a plain int, a byte of 0x80 or more shifted by 24
// would reach the sign bit. Bytes are read singly, so `p` needs no alignment.
uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

// A TGA header the picture's bytes can fill: colour-mapped, true-colour or grey,
// plain or run-length coded. TGA has no signature; a valid header (colour-map type
// 0 or 1 in the second byte) also tells it from every other format stb_image knows.
bool TgaFits(const uint8_t* p, size_t size) {
    // The fixed header is 18 bytes; every read below stays within it.
    if (size < 18) return false;
    const uint32_t id_length = p[0], map_type = p[1], type = p[2];
    const uint32_t map_length = Le16(p + 5), map_bits = p[7];
    const uint64_t w = Le16(p + 12), h = Le16(p + 14);
    const uint32_t bpp = p[16];
    if (map_type > 1 || w == 0 || h == 0) return false;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
    // Only the colour-mapped types 1 and 9 may have a map, and they must have one.
    if ((type == 1 || type == 9) != (map_type == 1)) return false;
    if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    // The pixels start after the header, the id text and the colour map, whose entries are rounded
    // up to whole bytes: 256 entries of 24 bits take 768 bytes.
    const uint64_t header =
        18 + id_length + (map_type == 1 ? uint64_t{map_length} * ((map_bits + 7) / 8) : 0);
    if (header > size) return false;
    const uint64_t data = size - header;
    // A run-length packet gives at most 128 pixels for its two or more bytes.
    if (type >= 9) return w * h <= data * 64;
    // Plain pixels take whole bytes each, so 15 bits count as 2: 100 × 100 pixels of 24 bits need
    // 30000 bytes.
    return w * h * ((bpp + 7) / 8) <= data;
}

// The picture formats of the game's files; anything else is not decoded at all.
bool Sniff(const uint8_t* p, size_t size, ImageFileFormat* format) {
    if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        *format = ImageFileFormat::Bmp;
    else if (size >= 8 && std::memcmp(p, "\x89PNG", 4) == 0)
        *format = ImageFileFormat::Png;
    else if (size >= 2 && p[0] == 0xFF && p[1] == 0xD8)
        *format = ImageFileFormat::Jpg;
    else if (TgaFits(p, size))
        *format = ImageFileFormat::Tga;
    else
        return false;
    return true;
}

uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Whether a PNG's compressed picture data ends inside its IDAT chunks without
// inflating to more than the picture can hold. stb_image reads zeros past the end of
// the data and grows its output without bound, so a few bytes of broken data could
// make it allocate gigabytes; such files are refused before it sees them.
bool PngDataEnds(const uint8_t* p, size_t size) {
    // The chunks start after the 8-byte signature.
    size_t at = 8;
    bool raw = false;  // "CgBI" files keep their deflate data without the zlib wrapper
    uint64_t w = 0, h = 0, bits = 0;
    bool interlaced = false;
    std::vector<uint8_t> data;
    // Each chunk has 12 bytes besides its body: length, type and checksum. The loop condition also
    // keeps `size - at - 12` below from wrapping round.
    while (at + 12 <= size) {
        const uint32_t length = Be32(p + at);
        const uint8_t* type = p + at + 4;
        if (length > size - at - 12) return false;
        const uint8_t* body = p + at + 8;
        if (std::memcmp(type, "CgBI", 4) == 0) raw = true;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length < 13) return false;
            w = Be32(body);
            h = Be32(body + 4);
            // Channels by PNG colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4.
            // The zeros mark types 1 and 5, which do not exist.
            static const uint8_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
            if (body[9] > 6 || kChannels[body[9]] == 0) return false;
            bits = uint64_t{body[8]} * kChannels[body[9]];
            interlaced = body[12] != 0;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The picture is one deflate stream that may be cut at any byte between IDAT chunks,
            // so the pieces are joined before inflating.
            data.insert(data.end(), body, body + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += size_t{length} + 12;
    }
    // A file without a header chunk or without picture data ends here.
    if (w == 0 || h == 0 || bits == 0 || data.empty()) return false;
    // The filtered rows: a filter byte and the packed pixels each. The passes of an
    // interlaced picture add up to less than twice that, plus a partial row per pass.
    const uint64_t row = 1 + (w * bits + 7) / 8;
    // An RGB picture of 100 × 10 at 8 bits has rows of 1 + 300 = 301 bytes, so the limit is 3010 +
    // 64 = 3074. The 64 bytes are slack.
    const uint64_t limit = (interlaced ? 2 * h * row + 7 * row : h * row) + 64;
    size_t skip = 0;
    if (!raw) {
        // The zlib header: method 8 (deflate), a two-byte value divisible by 31, and no preset
        // dictionary. For example 0x78 0x9C is 30876 = 31 * 996.
        if (data.size() < 2 || (data[0] & 0x0F) != 8 || (data[0] * 256 + data[1]) % 31 != 0 ||
            (data[1] & 0x20))
            return false;
        skip = 2;
    }
    z_stream zs{};
    // Negative window bits select raw deflate, which fits both kinds of file as the two-byte
    // wrapper is skipped by hand. The checksum after the stream is therefore not compared.
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = data.data() + skip;
    zs.avail_in = static_cast<uInt>(data.size() - skip);
    uint8_t out[16384];
    bool ended = false;
    for (;;) {
        // The same buffer is overwritten each round because only the amount of output matters, so
        // memory use does not grow with the data.
        zs.next_out = out;
        zs.avail_out = sizeof out;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        // Tested before the end of the stream, so a stream that ends but is too long is refused as
        // well.
        if (zs.total_out > limit) break;
        if (ret == Z_STREAM_END) {
            ended = true;
            break;
        }
        if (ret != Z_OK) break;  // broken data, or the data ran out before its end
    }
    inflateEnd(&zs);
    return ended;
}

// Uncompressed 24- and 32-bit BMP files (what EncodeBmp writes) are read here, so that
// their alpha is taken as it is; everything else goes to stb_image.
bool DecodeOwnBmp(const uint8_t* p, size_t size, ArgbImage* image, bool* has_alpha) {
    if (size < 54 || p[0] != 'B' || p[1] != 'M') return false;
    const uint32_t offset = Le32(p + 10), header = Le32(p + 14);
    if (header < 40 || size_t{14} + header > size) return false;
    const int32_t w = static_cast<int32_t>(Le32(p + 18)), h_raw = static_cast<int32_t>(Le32(p + 22));
    const uint16_t bpp = Le16(p + 28);
    const uint32_t compression = Le32(p + 30);
    // INT32_MIN is excluded because its negation does not fit in an int32_t. A negative height is
    // valid and means that the rows run from the top down.
    if (w <= 0 || h_raw == 0 || h_raw == INT32_MIN) return false;
    const uint32_t h = static_cast<uint32_t>(h_raw < 0 ? -h_raw : h_raw);
    if (static_cast<uint32_t>(w) > kMaxImageSide || h > kMaxImageSide || uint64_t(w) * h > kMaxImagePixels)
        return false;
    bool alpha = false;
    // Alpha counts only when the header gives all four channel masks, and these must match the
    // ARGB layout exactly, since the pixels are then copied without rearranging. The masks lie at
    // bytes 54 to 69, which a header of at least 56 bytes covers.
    if (bpp == 32 && compression == 3 && header >= 56) {
        if (Le32(p + 54) != 0xFF0000 || Le32(p + 58) != 0xFF00 || Le32(p + 62) != 0xFF ||
            Le32(p + 66) != 0xFF000000u)
            return false;
        alpha = true;
    } else if (!(bpp == 24 && compression == 0)) {
        return false;
    }
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 9 bytes, stored as 12.
    const size_t row = ((size_t(w) * bpp / 8) + 3) & ~size_t{3};
    // Comparing with `size - offset` after `offset > size` avoids an addition that could overflow.
    if (offset > size || row * h > size - offset) return false;
    image->width = static_cast<uint32_t>(w);
    image->height = h;
    image->pixels.assign(size_t(w) * h, 0);
    for (uint32_t y = 0; y < h; ++y) {
        // With 4 rows stored bottom-up, output row 0 comes from stored row 3.
        const uint8_t* src = p + offset + row * (h_raw < 0 ? y : h - 1 - y);
        uint32_t* dst = &image->pixels[size_t{y} * w];
        for (int32_t x = 0; x < w; ++x) {
            if (bpp == 32)
                dst[x] = Le32(src + x * 4);
            else
                dst[x] = 0xFF000000u | (uint32_t{src[x * 3 + 2]} << 16) | (uint32_t{src[x * 3 + 1]} << 8) |
                         src[x * 3];
        }
    }
    *has_alpha = alpha;
    return true;
}

// A bitmap whose header promises more uncompressed rows than the file holds: the
// general decoder would read zeros past the end for every missing pixel (a 43-byte
// file claiming 768 × 15616 pixels took seconds), so it is refused first.
bool BmpRowsMissing(const uint8_t* p, size_t size) {
    // Returns true only when rows are certainly missing; a file it cannot judge gives false and is
    // left to the decoder.
    if (size < 34 || p[0] != 'B' || p[1] != 'M') return false;
    const uint32_t offset = Le32(p + 10), compression = Le32(p + 30);
    if (compression != 0 && compression != 3) return false;  // run-length data has no fixed size
    const int32_t w = static_cast<int32_t>(Le32(p + 18)), h_raw = static_cast<int32_t>(Le32(p + 22));
    const uint16_t bpp = Le16(p + 28);
    if (w <= 0 || h_raw == 0 || h_raw == INT32_MIN || bpp == 0) return false;  // refused elsewhere
    const uint64_t h = static_cast<uint64_t>(h_raw < 0 ? -int64_t{h_raw} : int64_t{h_raw});
    // Rounds the row up to whole 32-bit words, also for depths below a byte: 10 pixels of 1 bit
    // take 4 bytes.
    const uint64_t row = ((uint64_t(w) * bpp + 31) / 32) * 4;
    return offset > size || row * h > size - offset;
}

// The whole ARGB value must match, alpha included: magenta in an opaque picture matches 0xFFFF00FF
// but not 0x00FF00FF. Matching pixels become transparent black, and a key of 0 turns the step off.
void ApplyColorKey(ArgbImage& image, uint32_t key) {
    if (key == 0) return;
    for (uint32_t& p : image.pixels)
        if (p == key) p = 0;
}

// 300 gives 512, 256 stays 256 and 0 gives 1. The bound in the loop stops at the highest power
// that fits; one more shift would make `p` 0 and the loop endless.
uint32_t RoundUpPow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// For a picture 300 wide, the default (or 0) gives 512 and `kDefaultNonPow2` gives 300; any other
// request is taken as it is.
uint32_t ResolveSize(uint32_t requested, uint32_t image) {
    if (requested == kDefaultSize || requested == 0) return RoundUpPow2(image);
    if (requested == kDefaultNonPow2) return image;
    return requested;
}

// Fills every level of a face from the decoded picture.
template <typename WriteLevel>
void FillLevels(const ArgbImage& picture, uint32_t width, uint32_t height, uint32_t levels, uint32_t filter,
                WriteLevel write) {
    ArgbImage level =
        ResampleArgb(picture, width, height, filter == imgfilter::kDefault ? imgfilter::kLinear : filter);
    for (uint32_t i = 0; i < levels; ++i) {
        write(i, level);
        if (i + 1 < levels) level = HalveArgb(level);
    }
}

// The texture format to use: the requested one, else the image's.
Format PickFormat(Format requested, const ImageInfo& info) {
    return requested == Format::Unknown ? info.format : requested;
}

// The image must have the level's own size, because the loop goes by the image's height and width.
// Rows are placed by the lock's pitch, which may be larger than the packed pixels.
Result WriteToLevel(Texture& texture, uint32_t level, const ArgbImage& image) {
    LockedRect lr;
    const Result r = texture.LockRect(level, &lr, nullptr, kLockDiscard);
    if (Failed(r)) return r;
    for (uint32_t y = 0; y < image.height; ++y)
        FromArgb(texture.format(), &image.pixels[size_t{y} * image.width],
                 static_cast<uint8_t*>(lr.bits) + size_t{y} * lr.pitch, image.width);
    return texture.UnlockRect(level);
}

}  // namespace

// Runs the cheap checks first and allocates pixels only once the size is known to be acceptable.
// `info` is filled only on success.
Result DecodeImage(const void* data, size_t size, ArgbImage* image, ImageInfo* info) {
    if (!data || size == 0 || !image) return kInvalidArg;
    const auto* p = static_cast<const uint8_t*>(data);
    ImageInfo local;
    if (!Sniff(p, size, &local.file_format)) return kInvalidData;
    bool has_alpha = false;
    if (!DecodeOwnBmp(p, size, image, &has_alpha)) {
        // stb_image takes the length as an int.
        if (size > 0x7FFFFFFF) return kInvalidData;
        // The header's size is checked before anything is decoded.
        int w = 0, h = 0, comp = 0;
        if (!stbi_info_from_memory(p, static_cast<int>(size), &w, &h, &comp)) return kInvalidData;
        if (w <= 0 || h <= 0 || static_cast<uint32_t>(w) > kMaxImageSide ||
            static_cast<uint32_t>(h) > kMaxImageSide || uint64_t(w) * uint64_t(h) > kMaxImagePixels)
            return kInvalidData;
        // These two checks come after the size limits and before the load, which is the step that
        // would do the costly work on broken data.
        if (local.file_format == ImageFileFormat::Png && !PngDataEnds(p, size)) return kInvalidData;
        if (BmpRowsMissing(p, size)) return kInvalidData;
        // Asks for four channels whatever the file has; `comp` still reports the file's own count.
        unsigned char* rgba = stbi_load_from_memory(p, static_cast<int>(size), &w, &h, &comp, 4);
        if (!rgba) return kInvalidData;
        image->width = static_cast<uint32_t>(w);
        image->height = static_cast<uint32_t>(h);
        image->pixels.resize(size_t(w) * h);
        for (size_t i = 0; i < image->pixels.size(); ++i) {
            const unsigned char* s = rgba + i * 4;
            // stb_image delivers R, G, B, A bytes, which are packed here into 0xAARRGGBB.
            image->pixels[i] = (uint32_t{s[3]} << 24) | (uint32_t{s[0]} << 16) | (uint32_t{s[1]} << 8) | s[2];
        }
        stbi_image_free(rgba);
        // Two channels are grey with alpha and four are RGBA. Without alpha the picture is
        // reported as X8R8G8B8, which PickFormat then uses by default.
        has_alpha = comp == 2 || comp == 4;
    }
    local.width = image->width;
    local.height = image->height;
    local.format = has_alpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
    if (info) *info = local;
    return kOk;
}

// Decodes the whole picture and discards it, so it costs as much as a load, and a file with a good
// header but broken pixels fails here too.
Result GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info) {
    ArgbImage image;
    return DecodeImage(data, size, &image, info);
}

// Writes a 24-bit file with a 40-byte header, or a 32-bit one with a 108-byte header carrying
// channel masks. Both are forms that DecodeOwnBmp reads, so alpha survives a save and a load.
std::vector<uint8_t> EncodeBmp(const ArgbImage& image, bool with_alpha) {
    const uint32_t bpp = with_alpha ? 32 : 24;
    const uint32_t header = with_alpha ? 108 : 40;
    const size_t row = ((size_t{image.width} * bpp / 8) + 3) & ~size_t{3};
    // The pixels start at byte 54 without alpha and at byte 122 with it. The fields below must add
    // up to exactly that.
    const uint32_t offset = 14 + header;
    std::vector<uint8_t> out;
    out.reserve(offset + row * image.height);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(offset + row * image.height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, header);
    Put32(out, image.width);
    Put32(out, image.height);  // bottom-up rows
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(bpp));
    Put32(out, with_alpha ? 3 : 0);
    Put32(out, static_cast<uint32_t>(row * image.height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    if (with_alpha) {
        // The masks in the order red, green, blue, alpha. They begin at byte 54, where
        // DecodeOwnBmp looks for them.
        Put32(out, 0x00FF0000u);
        Put32(out, 0x0000FF00u);
        Put32(out, 0x000000FFu);
        Put32(out, 0xFF000000u);
        Put32(out, 0x73524742u);  // sRGB
        // With the four masks and the colour space these 48 bytes make the 68 that bring the
        // header from 40 to 108.
        for (int i = 0; i < 12; ++i) Put32(out, 0);
    }
    // The positive height in the header promises the bottom row first. The decrement sits in the
    // condition so that the unsigned counter stops after row 0, and a height of 0 writes no rows.
    for (uint32_t y = image.height; y-- > 0;) {
        const size_t start = out.size();
        const uint32_t* src = &image.pixels[size_t{y} * image.width];
        for (uint32_t x = 0; x < image.width; ++x) {
            if (with_alpha) {
                Put32(out, src[x]);
            } else {
                // Lowest byte first gives the blue, green, red order of the file.
                out.push_back(static_cast<uint8_t>(src[x]));
                out.push_back(static_cast<uint8_t>(src[x] >> 8));
                out.push_back(static_cast<uint8_t>(src[x] >> 16));
            }
        }
        while (out.size() - start < row) out.push_back(0);
    }
    return out;
}

// Without a picture to take a size from, a default or zero side becomes 256. A default level count
// is passed to the device as 0.
Result CreateTextureEx(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       Format format, Pool pool, std::shared_ptr<Texture>* out) {
    if (!device) return kInvalidCall;
    width = width == kDefaultSize || width == 0 ? 256 : width;
    height = height == kDefaultSize || height == 0 ? 256 : height;
    return device->CreateTexture(width, height, levels == kDefaultSize ? 0 : levels, usage, format, pool,
                                 out);
}

Result CreateTextureFromMemoryEx(Device* device, const void* data, size_t size, uint32_t width,
                                 uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                 uint32_t filter, uint32_t mip_filter, uint32_t color_key, ImageInfo* info,
                                 std::shared_ptr<Texture>* out) {
    if (!device || !out) return kInvalidCall;
    // Emptied first, so a failure below leaves no old texture in `out`. `out` and `info` are
    // filled only when everything has succeeded.
    out->reset();
    ArgbImage picture;
    ImageInfo image_info;
    Result r = DecodeImage(data, size, &picture, &image_info);
    if (Failed(r)) return r;
    // The key is applied before resampling, since filtering would blend key pixels with their
    // neighbours and they would no longer match.
    ApplyColorKey(picture, color_key);
    const uint32_t w = ResolveSize(width, picture.width), h = ResolveSize(height, picture.height);
    const Format f = PickFormat(format, image_info);
    std::shared_ptr<Texture> texture;
    r = device->CreateTexture(w, h, levels == kDefaultSize ? 0 : levels, usage, f, pool, &texture);
    if (Failed(r)) return r;
    (void)mip_filter;  // the levels below 0 are always box-filtered
    Result write = kOk;
    // FillLevels cannot be stopped from the callback, so `write` keeps the first failure and the
    // remaining levels are skipped.
    FillLevels(picture, w, h, texture->level_count(), filter, [&](uint32_t level, const ArgbImage& img) {
        if (Succeeded(write)) write = WriteToLevel(*texture, level, img);
    });
    if (Failed(write)) return write;
    if (info) *info = image_info;
    *out = std::move(texture);
    return kOk;
}

Result CreateCubeTextureFromMemoryEx(Device* device, const void* data, size_t size, uint32_t edge,
                                     uint32_t levels, uint32_t usage, Format format, Pool pool,
                                     uint32_t filter, uint32_t mip_filter, uint32_t color_key,
                                     ImageInfo* info, std::shared_ptr<CubeTexture>* out) {
    if (!device || !out) return kInvalidCall;
    out->reset();
    ArgbImage picture;
    ImageInfo image_info;
    Result r = DecodeImage(data, size, &picture, &image_info);
    if (Failed(r)) return r;
    ApplyColorKey(picture, color_key);
    // The edge comes from the width alone; a picture that is not square is stretched to fit.
    const uint32_t e = ResolveSize(edge, picture.width);
    std::shared_ptr<CubeTexture> cube;
    r = device->CreateCubeTexture(e, levels == kDefaultSize ? 0 : levels, usage,
                                  PickFormat(format, image_info), pool, &cube);
    if (Failed(r)) return r;
    (void)mip_filter;
    Result write = kOk;
    // All six faces receive the same picture, each resampled afresh. After a failure the callback
    // returns at once for the remaining levels and faces.
    for (uint32_t face = 0; face < 6; ++face) {
        FillLevels(picture, e, e, cube->level_count(), filter, [&](uint32_t level, const ArgbImage& img) {
            if (Failed(write)) return;
            LockedRect lr;
            write = cube->LockRect(static_cast<CubeFace>(face), level, &lr, nullptr, kLockDiscard);
            if (Failed(write)) return;
            for (uint32_t y = 0; y < img.height; ++y)
                FromArgb(cube->format(), &img.pixels[size_t{y} * img.width],
                         static_cast<uint8_t*>(lr.bits) + size_t{y} * lr.pitch, img.width);
            write = cube->UnlockRect(static_cast<CubeFace>(face), level);
        });
    }
    if (Failed(write)) return write;
    if (info) *info = image_info;
    *out = std::move(cube);
    return kOk;
}

// Formats that cannot be converted to ARGB are refused before the lock. The result is packed,
// without the surface's row padding.
Result ReadSurfacePixels(Surface* surface, ArgbImage* out) {
    if (!surface || !out || !FormatConvertible(surface->format())) return kInvalidCall;
    LockedRect lr;
    const Result r = surface->LockRect(&lr, nullptr, kLockReadOnly);
    if (Failed(r)) return r;
    out->width = surface->width();
    out->height = surface->height();
    out->pixels.resize(size_t{out->width} * out->height);
    for (uint32_t y = 0; y < out->height; ++y)
        ToArgb(surface->format(), static_cast<uint8_t*>(lr.bits) + size_t{y} * lr.pitch,
               &out->pixels[size_t{y} * out->width], out->width);
    return surface->UnlockRect();
}

// Does not scale or clip: the image must have exactly the size of the rectangle, or of the whole
// surface when `dest_rect` is null.
Result WriteSurfacePixels(Surface* surface, const Rect* dest_rect, const ArgbImage& image) {
    if (!surface || !FormatConvertible(surface->format())) return kInvalidCall;
    Rect r{0, 0, static_cast<int32_t>(surface->width()), static_cast<int32_t>(surface->height())};
    if (dest_rect) r = *dest_rect;
    if (r.right - r.left != static_cast<int32_t>(image.width) ||
        r.bottom - r.top != static_cast<int32_t>(image.height))
        return kInvalidCall;
    // Discarding the old contents is allowed only when every pixel is replaced; with a smaller
    // rectangle the pixels around it must be kept.
    const bool whole =
        !dest_rect || (r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(surface->width()) &&
                       r.bottom == static_cast<int32_t>(surface->height()));
    LockedRect lr;
    const Result res = surface->LockRect(&lr, &r, whole ? kLockDiscard : 0);
    if (Failed(res)) return res;
    for (uint32_t y = 0; y < image.height; ++y)
        FromArgb(surface->format(), &image.pixels[size_t{y} * image.width],
                 static_cast<uint8_t*>(lr.bits) + size_t{y} * lr.pitch, image.width);
    return surface->UnlockRect();
}

namespace {

// A null rectangle means the whole area. One that is empty or reaches outside is refused, not
// clipped: on a width of 64, a right edge of 65 fails.
bool CropRect(const Rect* in, uint32_t w, uint32_t h, Rect* out) {
    Rect r{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    if (in) {
        if (in->left < 0 || in->top < 0 || in->right > r.right || in->bottom > r.bottom ||
            in->left >= in->right || in->top >= in->bottom)
            return false;
        r = *in;
    }
    *out = r;
    return true;
}

// Expects a rectangle that CropRect has accepted and does not check it again.
ArgbImage Crop(const ArgbImage& src, const Rect& r) {
    if (r.left == 0 && r.top == 0 && static_cast<uint32_t>(r.right) == src.width &&
        static_cast<uint32_t>(r.bottom) == src.height)
        return src;
    ArgbImage out{static_cast<uint32_t>(r.right - r.left), static_cast<uint32_t>(r.bottom - r.top), {}};
    out.pixels.resize(size_t{out.width} * out.height);
    for (uint32_t y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[size_t{y} * out.width], &src.pixels[size_t(r.top + y) * src.width + r.left],
                    out.width * 4);
    return out;
}

Result LoadPicture(Surface* dest, const Rect* dest_rect, const ArgbImage& source, const Rect* source_rect,
                   uint32_t filter, uint32_t color_key) {
    Rect sr, dr;
    if (!CropRect(source_rect, source.width, source.height, &sr) ||
        !CropRect(dest_rect, dest->width(), dest->height(), &dr))
        return kInvalidArg;
    // Cropping before scaling keeps pixels outside the source rectangle from being filtered into
    // its edges. The key works on this copy, so the caller's picture is unchanged.
    ArgbImage part = Crop(source, sr);
    ApplyColorKey(part, color_key);
    // Scaling to the rectangle's size meets the exact-size rule of WriteSurfacePixels. The default
    // filter here is triangle, whereas the texture loaders use linear.
    const ArgbImage scaled = ResampleArgb(part, static_cast<uint32_t>(dr.right - dr.left),
                                          static_cast<uint32_t>(dr.bottom - dr.top),
                                          filter == imgfilter::kDefault ? imgfilter::kTriangle : filter);
    return WriteSurfacePixels(dest, &dr, scaled);
}

}  // namespace

Result LoadSurfaceFromMemory(Surface* dest, const Rect* dest_rect, const void* data, size_t size,
                             const Rect* source_rect, uint32_t filter, uint32_t color_key, ImageInfo* info) {
    if (!dest) return kInvalidCall;
    ArgbImage picture;
    ImageInfo image_info;
    const Result r = DecodeImage(data, size, &picture, &image_info);
    if (Failed(r)) return r;
    // Filled as soon as the decoding succeeds, so it is set even if a bad rectangle or the write
    // fails afterwards. It describes the whole picture, not the source rectangle.
    if (info) *info = image_info;
    return LoadPicture(dest, dest_rect, picture, source_rect, filter, color_key);
}

Result LoadSurfaceFromSurface(Surface* dest, const Rect* dest_rect, Surface* source, const Rect* source_rect,
                              uint32_t filter, uint32_t color_key) {
    if (!dest || !source) return kInvalidCall;
    ArgbImage picture;
    // Copies the whole source and unlocks it before the destination is locked, so the two locks
    // are never held together.
    const Result r = ReadSurfacePixels(source, &picture);
    if (Failed(r)) return r;
    return LoadPicture(dest, dest_rect, picture, source_rect, filter, color_key);
}

Result SaveSurfaceToMemory(std::vector<uint8_t>* out, ImageFileFormat format, Surface* surface,
                           const Rect* rect) {
    if (!out || !surface) return kInvalidCall;
    ArgbImage picture;
    Result r = ReadSurfacePixels(surface, &picture);
    if (Failed(r)) return r;
    Rect cr;
    if (!CropRect(rect, picture.width, picture.height, &cr)) return kInvalidArg;
    picture = Crop(picture, cr);
    // Taken from the surface's format, because the ARGB copy has an alpha byte in any case.
    const bool alpha = FormatHasAlpha(surface->format());
    // The sink below appends, so old contents must go first. A format that is refused at the end
    // still leaves `out` empty.
    out->clear();
    if (format == ImageFileFormat::Bmp || format == ImageFileFormat::Dib) {
        *out = EncodeBmp(picture, alpha);
        return kOk;
    }
    std::vector<uint8_t> rgba(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t p = picture.pixels[i];
        rgba[i * 4] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        // A surface without alpha is written as opaque, whatever its unused byte holds.
        rgba[i * 4 + 3] = alpha ? static_cast<uint8_t>(p >> 24) : 0xFF;
    }
    // stb_image_write may deliver a file in many pieces, so each call adds to the end. The lambda
    // captures nothing, so it converts to the plain function pointer the library takes, and the
    // vector travels as `context`.
    const auto sink = [](void* context, void* bytes, int n) {
        auto* v = static_cast<std::vector<uint8_t>*>(context);
        v->insert(v->end(), static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + n);
    };
    const int w = static_cast<int>(picture.width), h = static_cast<int>(picture.height);
    int ok = 0;
    if (format == ImageFileFormat::Png)
        ok = stbi_write_png_to_func(sink, out, w, h, 4, rgba.data(), w * 4);
    else if (format == ImageFileFormat::Jpg)
        ok = stbi_write_jpg_to_func(sink, out, w, h, 4, rgba.data(), 90);
    else if (format == ImageFileFormat::Tga)
        ok = stbi_write_tga_to_func(sink, out, w, h, 4, rgba.data());
    else
        return kInvalidArg;
    return ok ? kOk : kFail;
}

Result SaveSurfaceToFile(const std::string& path, ImageFileFormat format, Surface* surface,
                         const Rect* rect) {
    std::vector<uint8_t> bytes;
    // The picture is encoded before the file is opened, so a failed read or encoding does not
    // truncate an existing file.
    const Result r = SaveSurfaceToMemory(&bytes, format, surface, rect);
    if (Failed(r)) return r;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return kFail;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file ? kOk : kFail;
}

}  // namespace platform::d3d
