// Image files for the device: reading PNG, JPEG, BMP and TGA (the formats of the
// game's files, and no other) from memory into textures and surfaces, and writing
// surfaces back to files.
//
// Loads take the sizes, level counts, formats, pools and filters of the image
// loader the game was written for: kDefaultSize rounds the image's size up to a
// power of two, kDefaultNonPow2 keeps it, a given size scales the image with the
// filter (imgfilter). A colour key (ARGB, 0 = none) turns matching pixels
// transparent black. Pixel data from files is outside input: sizes are checked
// and a bad file gives kInvalidData, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/device.h"
#include "platform/d3d/pixels.h"

namespace platform::d3d {

// Largest picture side, and largest picture, accepted from a file (the latter a
// 128 MB decode).
inline constexpr uint32_t kMaxImageSide = 16384;
inline constexpr uint64_t kMaxImagePixels = uint64_t{8192} * 4096;

Result GetImageInfoFromMemory(const void* data, size_t size, ImageInfo* info);
// Decodes into ARGB pixels, rows top first.
Result DecodeImage(const void* data, size_t size, ArgbImage* image, ImageInfo* info);
// A complete BMP file of the picture: 32 bits with an alpha mask when `with_alpha`,
// else 24 bits.
std::vector<uint8_t> EncodeBmp(const ArgbImage& image, bool with_alpha);

// A texture like Device::CreateTexture, with the loader's size rules.
Result CreateTextureEx(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       Format format, Pool pool, std::shared_ptr<Texture>* out);
// format Unknown takes the image's own format. mip_filter applies to levels below 0.
Result CreateTextureFromMemoryEx(Device* device, const void* data, size_t size, uint32_t width,
                                 uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                 uint32_t filter, uint32_t mip_filter, uint32_t color_key, ImageInfo* info,
                                 std::shared_ptr<Texture>* out);
// A flat picture goes to all six faces.
Result CreateCubeTextureFromMemoryEx(Device* device, const void* data, size_t size, uint32_t edge,
                                     uint32_t levels, uint32_t usage, Format format, Pool pool,
                                     uint32_t filter, uint32_t mip_filter, uint32_t color_key,
                                     ImageInfo* info, std::shared_ptr<CubeTexture>* out);
// Loads (part of) an image into (part of) a surface, scaled with the filter.
Result LoadSurfaceFromMemory(Surface* dest, const Rect* dest_rect, const void* data, size_t size,
                             const Rect* source_rect, uint32_t filter, uint32_t color_key, ImageInfo* info);
Result LoadSurfaceFromSurface(Surface* dest, const Rect* dest_rect, Surface* source, const Rect* source_rect,
                              uint32_t filter, uint32_t color_key);
// Whole pictures of surfaces as ARGB (both through the surface's lock).
Result ReadSurfacePixels(Surface* surface, ArgbImage* out);
Result WriteSurfacePixels(Surface* surface, const Rect* dest_rect, const ArgbImage& image);

// Writes a surface as PNG, BMP or JPEG (path in UTF-8).
Result SaveSurfaceToFile(const std::string& path, ImageFileFormat format, Surface* surface, const Rect* rect);
Result SaveSurfaceToMemory(std::vector<uint8_t>* out, ImageFileFormat format, Surface* surface,
                           const Rect* rect);

}  // namespace platform::d3d
