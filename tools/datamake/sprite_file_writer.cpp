/*
 * Packs a sprite description into one byte string: a 12-byte header, 256 bytes per texture, 16 per
 * part, 36 per animation entry, then the scripts end to end. Numbers go low byte first. The entry
 * table is reserved as zeros before the scripts are appended, because an entry needs the position
 * its script lands at. Rejected input gives an empty string, which a finished image cannot be,
 * since it holds at least the header.
 */
#include "tools/datamake/sprite_file_writer.h"

#include <cstring>

namespace quenlow {

namespace {

constexpr size_t kTextureName = 252;
constexpr size_t kAnimationName = 32;
constexpr size_t kAnimationEntry = 36;
constexpr size_t kMaxCount = 0x7FFF;  // the header's counts are signed 16-bit

void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string sprite_file_image(const sprite_file_source_t& s) {
    if (s.textures.size() > 256 || s.parts.size() > kMaxCount || s.animations.size() > kMaxCount) return {};
    std::string out = "SPA4";
    put16(out, static_cast<uint16_t>(s.textures.size()));
    put16(out, static_cast<uint16_t>(s.parts.size()));
    put16(out, 0);  // no point lists
    put16(out, static_cast<uint16_t>(s.animations.size()));
    for (const auto& t : s.textures) {
        if (t.name.size() >= kTextureName) return {};
        std::string name = t.name;
        name.resize(kTextureName, '\0');
        out += name;
        put32(out, static_cast<uint32_t>(t.blend));
    }
    for (const auto& p : s.parts) {
        if (p.texture >= s.textures.size()) return {};
        put16(out, p.texture);
        put16(out, p.frame);
        for (const int16_t v : {p.x, p.y, p.w, p.h, p.dx, p.dy}) put16(out, static_cast<uint16_t>(v));
    }
    const size_t entries_at = out.size();
    out.append(s.animations.size() * kAnimationEntry, '\0');
    for (size_t i = 0; i < s.animations.size(); ++i) {
        const auto& a = s.animations[i];
        // Checked before the casts below, so offset and length both fit 16 bits.
        if (a.name.size() >= kAnimationName || out.size() + a.script.size() > 0xFFFF) return {};
        // Taken afresh on each pass, since appending a script may move the string's storage.
        char* entry = out.data() + entries_at + i * kAnimationEntry;
        std::memcpy(entry, a.name.data(), a.name.size());
        // With one texture, one part and two animations the first script starts at 12 + 256 + 16 +
        // 72 = 356, stored as 0x64 0x01.
        const auto at = static_cast<uint16_t>(out.size());
        const auto length = static_cast<uint16_t>(a.script.size());
        entry[32] = static_cast<char>(at & 0xFF);
        entry[33] = static_cast<char>(at >> 8);
        entry[34] = static_cast<char>(length & 0xFF);
        entry[35] = static_cast<char>(length >> 8);
        out += a.script;
    }
    return out;
}

}  // namespace quenlow
