/*
 * Loads sprite files into shared, reference-counted records held in one process-wide list. A
 * record enters the list through Make, is looked up by path with Find, and is freed when Release
 * brings its count to zero. LoadSpriteFile reads the file into memory, and LoadFromBytes works out
 * where the sections lie and runs their loaders in order: textures, point lists, parts, part
 * transforms, animations. Later sections rely on earlier ones, since transforms are matched to
 * parts already loaded. Animation scripts are compiled into one buffer that the animation records
 * point into, with sounds supplied by a service installed beforehand.
 */
#include "graphics/sprite_data.h"

#include <cctype>
#include <cstring>

#include "graphics/settings.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "platform/os/text.h"

namespace quenlow::graphic {
namespace {
// Not owned. While it is null, sprites still load, but their sounds get slot -1.
sprite_sound_service_i* installed_sound_service = nullptr;
}
sprite_sound_service_i* sprite_sound_service() {
    return installed_sound_service;
}
// Affects later loads only: a sprite loaded earlier keeps the sound slots it was given then.
void set_sprite_sound_service(sprite_sound_service_i* service) {
    installed_sound_service = service;
}
}  // namespace quenlow::graphic

std::list<std::unique_ptr<SpriteData>>& SpriteDataList() {
    // Built on first use, so the list exists whichever caller comes first.
    static std::list<std::unique_ptr<SpriteData>> list;
    return list;
}

// The list owns the record and the caller gets a plain pointer. Each record has its own
// allocation, so the pointer stays valid while others come and go, until Release frees it.
SpriteData* SpriteData::Make() {
    SpriteDataList().push_back(std::make_unique<SpriteData>());
    return SpriteDataList().back().get();
}

int SpriteData::Release() {
    // The count is copied to a local because the record may be gone by the time it is returned.
    const int count = --refcount;
    if (count <= 0) {
        auto& list = SpriteDataList();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() != this) continue;
            // Ownership moves out before the erase, so the list no longer holds this entry when
            // the record's destructor runs. No member may be touched after this block.
            std::unique_ptr<SpriteData> self = std::move(*it);
            list.erase(it);
            break;  // `self` releases the textures and sounds and frees the record
        }
    }
    return count;
}

// Adds no reference; a caller that keeps the result must count it itself.
SpriteData* SpriteData::Find(const char* find_path) {
    if (!find_path) return nullptr;
    for (const auto& d : SpriteDataList())
        if (platform::os::SameTextIgnoringCase(d->path, find_path)) return d.get();
    return nullptr;
}

namespace {

// Reads little-endian values at checked offsets of the file.
class FileView {
public:
    FileView(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    // Subtracts instead of adding offset and count, so a huge count cannot wrap around. With size
    // 100, offset 96 and count 8, 8 exceeds the 4 bytes left and the answer is false. The readers
    // below check nothing themselves, so Has must cover their range first.
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    int16_t I16(size_t o) const { return static_cast<int16_t>(U16(o)); }
    uint16_t U16(size_t o) const { return static_cast<uint16_t>(bytes_[o] | bytes_[o + 1] << 8); }
    uint32_t U32(size_t o) const {
        // The top byte is widened to unsigned before its shift, because shifting it as an int
        // could reach the sign bit.
        return bytes_[o] | bytes_[o + 1] << 8 | bytes_[o + 2] << 16 |
               static_cast<uint32_t>(bytes_[o + 3]) << 24;
    }
    int32_t I32(size_t o) const { return static_cast<int32_t>(U32(o)); }
    float F32(size_t o) const {
        const uint32_t u = U32(o);
        float f;
        // Copies the bits, as reading the integer through a float pointer would be undefined.
        std::memcpy(&f, &u, 4);
        return f;
    }
    const char* Text(size_t o) const { return reinterpret_cast<const char*>(bytes_ + o); }
    size_t size() const { return size_; }

private:
    const uint8_t* bytes_;
    size_t size_;
};

// A name of a fixed-size field that ends within it.
bool TerminatedName(const char* field, size_t size, std::string* out) {
    // A field filled to its last byte has no terminator and is refused, so a 32-byte field holds
    // at most 31 characters. On failure the output is left unchanged.
    const void* nul = std::memchr(field, 0, size);
    if (!nul) return false;
    out->assign(field, static_cast<const char*>(nul));
    return true;
}

// A relative name that stays below the folder it is joined to.
bool StaysInFolder(const std::string& name) {
    // An empty name, a leading separator or a colon (as in a drive letter) is refused outright.
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Runs one step past the last character so that the final component is checked too. In
    // "a\..\b" the component starting at 2 has length 2 and is "..", so the name is refused; "..a"
    // has length 3 and passes.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return false;
            start = i + 1;
        }
    }
    return true;
}

// What the section loaders share during one load. It holds references, so the record and the file
// view must outlive it.
struct Loader {
    SpriteData& data;
    const char* path;
    const FileView& file;
    uint32_t version = 0;

    // Returns false whatever the reason, so a loader can log and fail in one statement.
    bool Refuse(const char* why) const {
        WriteLogLine("LoadSpriteFile: %s \"%s\"", why, LoggedPath(path).c_str());
        return false;
    }
};

constexpr size_t kHeaderSize = 12;
// A 252-byte name field followed by a 32-bit blend value.
constexpr size_t kTextureEntry = 256;
constexpr size_t kPartEntry = 16;
// A 16-bit frame, a 16-bit position within the frame, then six floats.
constexpr size_t kTransformEntry = 28;
// A 32-byte name, then the script's 16-bit offset and 16-bit length.
constexpr size_t kAnimationEntry = 36;
constexpr size_t kMaxJoinedPath = 259;

bool LoadTextures(Loader& ld, size_t offset, uint32_t mip_levels) {
    SpriteData& d = ld.data;
    if (!ld.file.Has(offset, size_t(d.texture_count) * kTextureEntry))
        return ld.Refuse("texture section past the end");
    std::string folder = ld.path;
    const size_t cut = folder.find_last_of("\\/");
    // Keeps the separator, so names can be appended directly. A path without one gives an empty
    // folder, and the texture name is then used alone.
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
    // The level count is a global that other code shares. The loop therefore ends through `ok`
    // rather than an early return, so the old value is put back on a refusal as well.
    const uint32_t saved_levels = texture_mip_levels;
    texture_mip_levels = quenlow::graphic::settings::mip_map ? mip_levels : 1;
    bool ok = true;
    for (int32_t i = 0; i < d.texture_count && ok; ++i) {
        const size_t entry = offset + size_t(i) * kTextureEntry;
        std::string name;
        if (!TerminatedName(ld.file.Text(entry), 252, &name)) {
            ok = ld.Refuse("texture name without its end");
        } else if (!StaysInFolder(name)) {
            ok = ld.Refuse("texture name leaves the sprite folder");
        } else if (folder.size() + name.size() > kMaxJoinedPath) {
            ok = ld.Refuse("texture path too long");
        } else {
            const std::string joined = folder + name;
            D3DTexture* t = nullptr;
            D3DTexture::NewFromFile(joined.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t);
            if (!t) ok = ld.Refuse(("texture cannot be loaded: " + joined).c_str());
            d.textures[static_cast<size_t>(i)] = TextureRef::Adopt(t);
            d.texture_blend[static_cast<size_t>(i)] = ld.file.I32(entry + 252);
        }
    }
    texture_mip_levels = saved_levels;
    return ok;
}

// Returns the offset after the section, or 0 on a refusal.
size_t LoadPointLists(Loader& ld, size_t offset) {
    SpriteData& d = ld.data;
    d.point_lists.resize(static_cast<size_t>(d.point_list_count));
    for (auto& list : d.point_lists) {
        // Version 3 lists take a fixed 8 bytes with room for two values, and 0x7FFF7FFF ends the
        // list early. The offset still moves by 8, so a list of one value takes as much space as a
        // list of two.
        if (ld.version == 3) {
            if (!ld.file.Has(offset, 8)) return ld.Refuse("point lists past the end"), 0;
            for (int k = 0; k < 2; ++k) {
                const uint32_t v = ld.file.U32(offset + 4 * size_t(k));
                if (v == 0x7FFF7FFFu) break;
                list.values.push_back(v);
            }
            offset += 8;
        } else {
            if (!ld.file.Has(offset, 4)) return ld.Refuse("point lists past the end"), 0;
            // Later versions store a count and then that many 32-bit values: a list of 3 takes 4 +
            // 12 = 16 bytes.
            const int32_t n = ld.file.I32(offset);
            offset += 4;
            if (n < 0 || !ld.file.Has(offset, size_t(n) * 4))
                return ld.Refuse("point list count past the end"), 0;
            for (int32_t k = 0; k < n; ++k) list.values.push_back(ld.file.U32(offset + 4 * size_t(k)));
            offset += size_t(n) * 4;
        }
        list.count = static_cast<int32_t>(list.values.size());
    }
    return offset;
}

bool LoadParts(Loader& ld, size_t offset) {
    SpriteData& d = ld.data;
    if (!ld.file.Has(offset, size_t(d.part_count) * kPartEntry))
        return ld.Refuse("part section past the end");
    d.parts.resize(static_cast<size_t>(d.part_count));
    for (int32_t i = 0; i < d.part_count; ++i) {
        const size_t e = offset + size_t(i) * kPartEntry;
        SpritePart& p = d.parts[static_cast<size_t>(i)];
        p.texture = ld.file.U16(e);
        // Ensures that a part's texture number is always below the texture count.
        if (p.texture >= d.texture_count) return ld.Refuse("part names a texture past the list");
        p.frame = ld.file.U16(e + 2);
        const int32_t x = ld.file.I16(e + 4), y = ld.file.I16(e + 6);
        // The file stores position and size, the record stores edges: x 10, y 20, width 32, height
        // 16 become 10, 20, 42, 36.
        p.source = {x, y, x + ld.file.I16(e + 8), y + ld.file.I16(e + 10)};
        p.offset_x = ld.file.I16(e + 12);
        p.offset_y = ld.file.I16(e + 14);
    }
    return true;
}

// Must run after LoadParts, since it writes into parts that already exist.
bool LoadPartTransforms(Loader& ld, size_t offset) {
    SpriteData& d = ld.data;
    if (!ld.file.Has(offset, 4)) return ld.Refuse("part transforms past the end");
    const int32_t count = ld.file.I32(offset);
    offset += 4;
    if (count < 0 || !ld.file.Has(offset, size_t(count) * kTransformEntry))
        return ld.Refuse("part transform count past the end");
    for (int32_t i = 0; i < count; ++i) {
        const size_t e = offset + size_t(i) * kTransformEntry;
        const int32_t frame = ld.file.I16(e);
        const size_t position = ld.file.U16(e + 2);
        // An entry names a part by frame and by position counted from that frame's first part.
        // With part frames 0, 0, 1, 1, 1, frame 1 position 2 gives first = 2 and at = 4.
        size_t first = 0;
        while (first < d.parts.size() && d.parts[first].frame != frame) ++first;
        const size_t at = first + position;
        // An entry that matches no part is skipped, not refused. In the example above, position 3
        // gives at = 5, past the list. The frame is compared again so that a position too large
        // for its frame cannot land on a part of the next one.
        if (first == d.parts.size() || at >= d.parts.size() || d.parts[at].frame != frame) continue;
        SpritePart& p = d.parts[at];
        p.pitch = ld.file.F32(e + 4);
        p.yaw = ld.file.F32(e + 8);
        p.roll = ld.file.F32(e + 12);
        p.scale_x = ld.file.F32(e + 16);
        p.scale_y = ld.file.F32(e + 20);
        p.sixth = ld.file.F32(e + 24);
    }
    return true;
}

// Compiles the scripts into one run of 16-bit words. Each record is a size word, the padded name
// and then the commands.
bool LoadAnimations(Loader& ld, size_t offset) {
    SpriteData& d = ld.data;
    if (!ld.file.Has(offset, size_t(d.animation_count) * kAnimationEntry))
        return ld.Refuse("animation section past the end");
    constexpr size_t kWords = SpriteData::kMaxCommandBytes / 2;
    std::vector<uint16_t> buffer;
    buffer.reserve(kWords);
    // Positions are kept as indexes until the end, because the words are copied to their final
    // storage only once the buffer is complete.
    std::vector<size_t> record_at(static_cast<size_t>(d.animation_count));
    std::vector<size_t> commands_at(static_cast<size_t>(d.animation_count));
    d.animations.resize(static_cast<size_t>(d.animation_count));
    // Loads a sound into the next free slot and returns that slot. It returns -1 when there is no
    // service, the table is full or the load fails, and the sprite itself still loads. Each
    // successful call takes a new slot, even for a name loaded before.
    auto slot_of = [&d](const std::string& name) -> int {
        auto* service = quenlow::graphic::sprite_sound_service();
        if (!service || d.sound_count >= SpriteData::kMaxSounds) return -1;
        auto sound = service->load(GetDataPathA(g_data_file_table, 9, name.c_str()));
        if (!sound) return -1;
        d.sounds[static_cast<size_t>(d.sound_count)] = std::move(sound);
        return d.sound_count++;
    };
    for (int32_t i = 0; i < d.animation_count; ++i) {
        const size_t e = offset + size_t(i) * kAnimationEntry;
        SpriteAnimation& a = d.animations[static_cast<size_t>(i)];
        if (!TerminatedName(ld.file.Text(e), 32, &a.name)) return ld.Refuse("animation name without its end");
        // The offset counts from the start of the file, not of this section. Being 16-bit, it
        // requires scripts to begin within the first 65536 bytes.
        const size_t script_at = ld.file.U16(e + 32), script_length = ld.file.U16(e + 34);
        if (!ld.file.Has(script_at, script_length)) return ld.Refuse("animation script past the end");
        // size word, name with its terminator padded to an even length
        const size_t name_words = (a.name.size() + 2) / 2;
        // Leaves room for the size word, the name and at least one command word.
        if (buffer.size() + 1 + name_words + 1 > kWords) return ld.Refuse("compiled commands exceed 64 KiB");
        record_at[static_cast<size_t>(i)] = buffer.size();
        // Placeholder for the size, filled in once the script has been compiled.
        buffer.push_back(0);
        std::vector<uint16_t> name_words_buffer(name_words, 0);
        std::memcpy(name_words_buffer.data(), a.name.data(), a.name.size());
        buffer.insert(buffer.end(), name_words_buffer.begin(), name_words_buffer.end());
        commands_at[static_cast<size_t>(i)] = buffer.size();
        CompiledScript compiled;
        const char* error = nullptr;
        if (!CompileSpriteScript(ld.file.Text(script_at), script_length, d.float_moves != 0, slot_of,
                                 kWords - buffer.size(), &compiled, &error))
            return ld.Refuse(error);
        buffer.insert(buffer.end(), compiled.words.begin(), compiled.words.end());
        // The size covers the whole record, its own word included: "walk" with 5 command words is
        // 1 + 3 + 5 = 9 words, or 18 bytes.
        const size_t record_bytes = (buffer.size() - record_at[static_cast<size_t>(i)]) * 2;
        // The size must fit its 16-bit word; a larger value would be cut off in the cast.
        if (record_bytes > 0xFFFF) return ld.Refuse("compiled commands exceed 64 KiB");
        buffer[record_at[static_cast<size_t>(i)]] = static_cast<uint16_t>(record_bytes);
        a.total_ms = compiled.total_ms;
        a.frame_count = compiled.frame_count;
        // Only the ASCII letters a to z are raised, so a lookup must fold its name the same way to
        // match.
        std::string key = a.name;
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        d.index.emplace(key, i);
    }
    // The final buffer holds exactly the bytes used; the records point into it.
    d.commands.assign(buffer.begin(), buffer.end());
    // From here on the command storage must not be resized or reassigned, or these pointers would
    // dangle.
    for (size_t i = 0; i < d.animations.size(); ++i) {
        d.animations[i].record = d.commands.data() + record_at[i];
        d.animations[i].commands = d.commands.data() + commands_at[i];
    }
    return true;
}

bool LoadFromBytes(Loader& ld, uint32_t mip_levels) {
    SpriteData& d = ld.data;
    const FileView& f = ld.file;
    if (!f.Has(0, kHeaderSize)) return ld.Refuse("file shorter than its header");
    const char* magic = f.Text(0);
    if (std::memcmp(magic, "SPA", 3) == 0) {
        d.float_moves = 0;
        if (magic[3] < '2' || magic[3] > '5') return ld.Refuse("unknown sprite file version");
    } else if (std::memcmp(magic, "SPX", 3) == 0) {
        d.float_moves = 1;
        if (magic[3] != '0' && (magic[3] < '3' || magic[3] > '5'))
            return ld.Refuse("unknown sprite file version");
    } else {
        return ld.Refuse("not a sprite file (wrong magic)");
    }
    // Digit 0, accepted only with "SPX", is read with the version 2 layout; other digits are the
    // version itself.
    ld.version = magic[3] == '0' ? 2u : static_cast<uint32_t>(magic[3] - '0');
    d.texture_count = f.I16(4);
    d.part_count = f.I16(6);
    d.point_list_count = f.I16(8);
    d.animation_count = f.I16(10);
    d.path = ld.path;
    // The counts are signed 16-bit values. A negative one must be stopped here, because the
    // loaders convert them to size_t, where it would become enormous.
    if (d.texture_count < 0 || d.part_count < 0 || d.point_list_count < 0 || d.animation_count < 0)
        return ld.Refuse("negative count");
    // Checked before LoadTextures, which indexes the texture slots by this count.
    if (d.texture_count > SpriteData::kMaxTextures) return ld.Refuse("more than 256 textures");
    // Version 2 has no point list section, so the header's value is dropped.
    if (ld.version == 2) d.point_list_count = 0;

    // Before version 5 the sections follow one another, each starting where the last ended. A
    // version 2 file with 2 textures and 10 parts has its textures at 12, parts at 12 + 512 = 524
    // and animations at 524 + 160 = 684.
    size_t texture_at = kHeaderSize, lists_at = 0, parts_at = 0, transforms_at = 0, animations_at = 0;
    if (ld.version == 5) {
        if (!f.Has(kHeaderSize, 24)) return ld.Refuse("section table past the end");
        const int32_t table[6] = {f.I32(12), f.I32(16), f.I32(20), f.I32(24), f.I32(28), f.I32(32)};
        // Only the starting offsets are checked here; each loader checks that its own entries fit.
        for (int k = 1; k < 6; ++k)
            if (table[k] < 0 || static_cast<size_t>(table[k]) > f.size())
                return ld.Refuse("section offset past the end");
        texture_at = static_cast<size_t>(table[1]);
        lists_at = static_cast<size_t>(table[2]);
        parts_at = static_cast<size_t>(table[3]);
        transforms_at = static_cast<size_t>(table[4]);
        animations_at = static_cast<size_t>(table[5]);
    }
    if (!LoadTextures(ld, texture_at, mip_levels)) return false;
    if (ld.version != 5) lists_at = texture_at + size_t(d.texture_count) * kTextureEntry;
    if (ld.version >= 3) {
        const size_t after = LoadPointLists(ld, lists_at);
        if (after == 0) return false;
        if (ld.version != 5) parts_at = after;
    } else if (ld.version != 5) {
        parts_at = lists_at;
    }
    if (!LoadParts(ld, parts_at)) return false;
    if (ld.version != 5) animations_at = parts_at + size_t(d.part_count) * kPartEntry;
    // An offset of 0 means the file has no transform section.
    if (ld.version == 5 && transforms_at != 0 && !LoadPartTransforms(ld, transforms_at)) return false;
    return LoadAnimations(ld, animations_at);
}

}  // namespace

// Returns 1 or 0. After a 0 the record may be partly filled, for example with its path and some
// textures, and it still belongs to the caller.
int LoadSpriteFile(const char* path, SpriteData* data, uint32_t mip_levels) {
    if (!path || !data) return 0;
    uint32_t size = 0;
    local_block_t bytes = LoadFileToMemoryA(path, &size, 0);
    if (!bytes) return 0;
    // The view borrows the bytes, which are needed only during the load: names are copied out and
    // scripts are compiled into the record's own storage.
    const FileView file(static_cast<const uint8_t*>(bytes.get()), size);
    Loader loader{*data, path, file};
    return LoadFromBytes(loader, mip_levels) ? 1 : 0;
}
