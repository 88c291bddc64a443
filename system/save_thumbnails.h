// Save thumbnails: a picture of the screen at the save point, kept beside the slot
// file as "saveNNN.bmp", with a comment block hidden before the pixel data.
//
// The block (132 bytes: "VRNX", size, version 2, slot, flags, a caption of at most
// 106 bytes, a CRC-32 of the first 128 bytes) names the slot the picture belongs to,
// so a stray or stale picture is never shown for another slot. Pictures are
// outside input: every offset is checked against the file's size first. Main
// thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/d3d/types.h"

class D3DTexture;

namespace quenlow::system {

inline constexpr uint32_t kCommentBlockSize = 132;

// Writes the BMP bytes with the block inserted before their pixel data, through a
// temporary beside the file. No bytes or 54 or fewer: the file is deleted and the
// result is false; a failed write deletes it too.
bool WriteSnapshotBmp(const std::wstring& path, int32_t slot, const char* caption, const uint8_t* bytes,
                      size_t count, uint32_t flag);
// The slot's picture from a texture: 0 written, 2 failed (the slot's ".bmp" is
// deleted then, so it never keeps an older picture).
int32_t WriteSlotThumbnail(int32_t slot, D3DTexture* texture, uint32_t flag, const std::string& caption);
// True when the slot's ".bmp" was deleted or did not exist.
bool DeleteSlotThumbnail(int32_t slot);

// A picture file taken apart: the plain bitmap (block removed), the flag bit and
// the caption as shown. False when it is short or its block does not check out for
// the expected slot.
struct ThumbnailContent {
    std::vector<uint8_t> bitmap;
    uint32_t flag = 0;
    std::string caption;
};
bool ParseThumbnail(std::span<const uint8_t> file, int32_t slot, ThumbnailContent& out);
// 0 read (the texture holds the picture, drawn at most 16:9 high), 1 no usable
// thumbnail (the caption is emptied, the texture untouched).
// The texture is made with three mip levels.
int32_t ReadSlotThumbnail(int32_t slot, D3DTexture** texture, uint32_t* flag, std::string* caption);
// The formats a thumbnail's texture is tried in, on a display of that format
// (Unknown: the file's own).
std::vector<platform::d3d::Format> ThumbnailTextureFormats(platform::d3d::Format display);
// The picture at the path, checked for the old slot, restamped for the new one
// and written back flushed. A picture that fails its checks is deleted (true); a
// file of 54 bytes or fewer is false; a missing one is true.
bool RenumberThumbnail(const std::wstring& path, int32_t new_slot, int32_t old_slot);

// A caption as shown: ruby groups give their base text, colour tags and CR LF
// breaks are dropped (Shift-JIS aware).
std::string PlainCommentText(const std::string& caption);

}  // namespace quenlow::system
