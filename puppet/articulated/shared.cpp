/*
 * Turns a project path into one shared, prepared project: GetProject looks the path up in the weak
 * cache and, on a miss, loads the source, builds the player's tables over it and stores the
 * result. Preparation runs cell maps first, because the packs keep pointers to them, and hands the
 * source to the project last. Path helpers bring names to one canonical lower-case form, on which
 * both the cache keys and the data folder checks depend. The Find functions read a prepared
 * project only and take no lock.
 */
#include "puppet/articulated/shared.h"

#include <algorithm>
#include <mutex>

#include "graphics/d3d_texture.h"
#include "graphics/settings.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "puppet/articulated/shared_caches.h"

namespace quenlow::articulated::shared {

// Built on the first call, so code running during static initialisation can use it too. Callers
// take the lock themselves before they touch the members.
Caches& TheCaches() {
    static Caches caches;
    return caches;
}

namespace {

constexpr int kArticulatedId = 15;
constexpr int kDataRootId = 0;
constexpr size_t kPurgeThreshold = 15;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Resolves "." and ".." and turns separators into '/', stepping over the trail bytes
// of double-byte characters (one may look like '\').
std::string Canonical(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    // The loop drops empty parts, so a leading separator has to be remembered here or "/a" and "a"
    // would come out alike.
    const bool rooted = !path.empty() && IsSeparator(path[0]);
    auto flush = [&] {
        if (current == "..") {
            // A ".." with no part left to remove is dropped, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!current.empty() && current != ".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (platform::os::IsShiftJisLeadByte(c) && i + 1 < path.size()) {
            current += path[i];
            current += path[++i];
        } else if (IsSeparator(path[i])) {
            flush();
        } else {
            current += path[i];
        }
    }
    // Taken from the input because the parts no longer show it. Folder prefixes rely on the final
    // '/': "c:/data/" does not match "c:/database/x", while "c:/data" would.
    const bool folder = !path.empty() && IsSeparator(path.back());
    flush();
    std::string out = rooted ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    if (folder && !parts.empty()) out += '/';
    return out;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    // An empty prefix matches nothing, so a folder that is not known yet lets no path through.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// The prefixes are worked out once per program folder.
void UpdatePrefixes(Caches& c) {
    const std::string program = platform::os::ProgramFolder();
    // Call with the cache lock held. An empty data root also counts as out of date, so the folders
    // are asked for again on the next call.
    if (program == c.prefix_program && !c.data_root.empty()) return;
    c.prefix_program = program;
    c.articulated_folder = DataFolderOf(kArticulatedId);
    c.data_root = DataFolderOf(kDataRootId);
}

bool ReadThroughFileLayer(const std::string& path, std::string& bytes) {
    uint32_t size = 0;
    local_block_t block = LoadFileToMemoryA(path.c_str(), &size, 0);
    if (!block) return false;
    bytes.assign(reinterpret_cast<const char*>(block.get()), size);
    return true;
}

void LogError(const char* what, const std::string& path) {
    WriteLogLine("%s: error: %s \"%s\"", "articulated::shared::GetProject", what, path.c_str());
}

// Key values as the player reads them: a leaf is its text, an element with children
// an object of them (the first of equal names wins).
any::CAny ToAny(const kit::Value& v) {
    // An element with children loses its own text; one with neither text nor children becomes an
    // empty text.
    if (v.members.empty()) return any::CAny(v.text);
    any::CAny::object_t object;
    for (const auto& [name, member] : v.members) object.emplace(name, ToAny(member));
    return any::CAny(std::move(object));
}

// Kinds whose keys are read as single floats: their texts are converted once here, as
// every evaluation would convert them (flags stay texts: they are read both ways).
bool IsFloatKind(int32_t kind) {
    switch (kind) {
        case kit::kCell:
        case kit::kFlph:
        case kit::kFlpv:
        case kit::kHide:
        case kit::kVcol:
        case kit::kVert:
        case kit::kIflh:
        case kit::kIflv:
        case kit::kBndr:
        case kit::kUser:
            return false;
        default:
            return true;
    }
}

std::vector<Attribute> PrepareAttributes(kit::PartAnime& source) {
    std::vector<Attribute> out;
    out.reserve(source.attributes.size());
    for (kit::Attribute& a : source.attributes) {
        Attribute attribute;
        attribute.kind = a.kind;
        attribute.keys.reserve(a.keys.size());
        for (kit::Keyframe& k : a.keys) {
            any::CAny value = ToAny(k.value);
            // Only text leaves are converted. A value with child elements stays an object even
            // when its kind is read as floats.
            if (IsFloatKind(a.kind) && value.GetString()) value = value.AsFloat();
            attribute.keys.push_back({k.time, k.ip_type, k.curve, std::move(value)});
            // Empties the loaded source as it goes, so a source can be prepared only once and its
            // key values must not be read afterwards.
            k.value = {};  // the player keeps its own form only
        }
        out.push_back(std::move(attribute));
    }
    // The partition is stable: CELL moves to the front and the other attributes keep their file
    // order.
    std::stable_partition(out.begin(), out.end(), [](const Attribute& a) { return a.kind == kit::kCell; });
    return out;
}

std::shared_ptr<D3DTexture> LoadTexture(const std::string& first, const std::string& full) {
    // The mip level count and the log switch are globals that texture creation works under, so
    // both are saved here and put back before any return. An early return added in between would
    // leave them changed.
    const uint32_t saved_mips = texture_mip_levels;
    const int saved_log = g_log_enabled.exchange(0);  // a failed attempt is no error yet
    texture_mip_levels = graphic::settings::mip_map ? 3 : 1;
    D3DTexture* t = nullptr;
    if (!first.empty() && d3d::Failed(D3DTexture::NewFromFile(first.c_str(), 0, 0, d3d::Format::Unknown,
                                                              d3d::Pool::Managed, &t)))
        t = nullptr;
    if (!t && d3d::Failed(
                  D3DTexture::NewFromFile(full.c_str(), 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &t)))
        t = nullptr;
    texture_mip_levels = saved_mips;
    g_log_enabled = saved_log;
    if (!t) return nullptr;
    // The shared pointer takes over the reference NewFromFile handed out, so the deleter calls
    // Release where a plain delete would bypass the reference count.
    return std::shared_ptr<D3DTexture>(t, [](D3DTexture* p) { p->Release(); });
}

void PrepareCellMap(Caches& c, CellMap& map, const std::string& texture_folder, bool folder_ok) {
    // Filled before the path check, so a map whose image is refused still answers cell look-ups;
    // it just has no texture and zero scales.
    for (const kit::Cell& cell : map.source->cells) map.cells.emplace(cell.name, &cell);
    const std::string& image = map.source->image_path;
    const std::string full = MakePathKey(texture_folder + image);
    if (!folder_ok || !platform::os::PathIsRelative(image) || !StartsWith(full, c.data_root)) {
        LogError("image path outside the data folders.", texture_folder + image);
        return;
    }
    const std::string key = MakeCacheKey(full);
    // The key comes from the full path even when the file was found through the shorter one. A
    // failed load stores nothing, so the next project naming this image tries again.
    std::weak_ptr<D3DTexture>& entry = c.textures[key];
    map.texture = entry.lock();
    if (!map.texture) {
        // For an image "sub/a.png" the first try is "a.png" directly in the texture folder, then
        // "sub/a.png". With no folder part both would be the same file, so the first try is left
        // empty.
        const size_t name_at = platform::os::FileNamePosition(image);
        const std::string first =
            name_at ? MakePathKey(texture_folder + image.substr(name_at)) : std::string();
        map.texture = LoadTexture(first, full);
        if (map.texture) entry = map.texture;
    }
    const D3DTexture* t = map.texture.get();
    if (t && t->image_width && t->image_height && t->width && t->height) {
        // Cell coordinates are in pixels of the original image, which may have been scaled down on
        // loading. With an image 512 wide stored as 256 texels in a texture 256 wide, the scale is
        // (256 / 512) / 256 = 1/512, so pixel 512 lands on 1.0. The test above keeps zero sizes
        // out of the divisions.
        map.u_scale = (static_cast<float>(t->content_width) / static_cast<float>(t->image_width)) /
                      static_cast<float>(t->width);
        map.v_scale = (static_cast<float>(t->content_height) / static_cast<float>(t->image_height)) /
                      static_cast<float>(t->height);
    }
}

void PreparePack(AnimePack& pack, kit::AnimePack& source,
                 const std::unordered_map<std::string, const CellMap*>& maps_by_name) {
    pack.source = &source;
    std::unordered_map<std::string, const kit::Part*> parts;
    for (const kit::Part& p : source.parts) parts.emplace(p.name, &p);
    auto model_part = [&](int32_t array_index) -> const kit::Part* {
        for (const kit::Part& p : source.parts)
            if (p.array_index == array_index) return &p;
        return nullptr;
    };

    // Sized once, before any address is taken: by_name points into this vector, and growing it
    // later would leave those pointers dangling.
    pack.animations.resize(source.animations.size());
    for (size_t i = 0; i < source.animations.size(); ++i) {
        kit::Animation& a = source.animations[i];
        Animation& anim = pack.animations[i];
        anim.source = &a;
        anim.part_animes.resize(a.part_animes.size());
        for (size_t j = 0; j < a.part_animes.size(); ++j) {
            PartAnime& pa = anim.part_animes[j];
            pa.source = &a.part_animes[j];
            pa.attributes = PrepareAttributes(a.part_animes[j]);
            // Every part link has to be set before the ancestor walk below, which searches the
            // whole list by it.
            auto it = parts.find(a.part_animes[j].name);
            pa.part = it == parts.end() ? nullptr : it->second;
        }
        // Nearest animated ancestor; a cycle in the model's parent chain ends the walk
        // after as many steps as there are parts.
        for (PartAnime& pa : anim.part_animes) {
            if (!pa.part) continue;
            int32_t p = pa.part->parent_index;
            // With a chain hand, arm, body where only hand and body are animated, the walk from
            // hand finds no animation for arm, steps up to body and stores body's index. Without
            // an animated ancestor the parent stays -1.
            for (size_t steps = 0; p != -1 && steps <= source.parts.size(); ++steps) {
                auto found =
                    std::find_if(anim.part_animes.begin(), anim.part_animes.end(),
                                 [&](const PartAnime& o) { return o.part && o.part->array_index == p; });
                if (found != anim.part_animes.end()) {
                    pa.parent = static_cast<int32_t>(found - anim.part_animes.begin());
                    break;
                }
                const kit::Part* up = model_part(p);
                if (!up) break;
                p = up->parent_index;
            }
        }
        pack.by_name.emplace(LowerName(a.name), &anim);
    }
    for (const std::string& name : source.cellmap_names) {
        std::string stem = name.substr(0, std::min<size_t>(name.size(), 255));
        const size_t dot = stem.rfind('.');
        // Only a dot within the file name starts an extension: "face.x" becomes "face", while the
        // dot in "a.b/face" is left alone.
        if (dot != std::string::npos && dot >= platform::os::FileNamePosition(stem)) stem.resize(dot);
        auto it = maps_by_name.find(LowerName(stem));
        // A name without a match still adds a null entry, so positions here stay equal to those in
        // cellmap_names.
        pack.cell_maps.push_back(it == maps_by_name.end() ? nullptr : it->second);
    }
}

std::shared_ptr<const Project> Prepare(Caches& c, std::unique_ptr<kit::Project> source) {
    auto project = std::make_shared<Project>();
    kit::Project& kp = *source;
    const std::string& base = kp.image_base_directory;
    const bool folder_ok = platform::os::PathIsRelative(base);
    // The image folder is taken relative to the folder of the project file, not to the data root.
    std::string texture_folder = kp.file_path.substr(0, platform::os::FileNamePosition(kp.file_path)) + base;
    if (!texture_folder.empty() && !IsSeparator(texture_folder.back())) texture_folder += '/';
    texture_folder = LowerName(texture_folder);

    std::unordered_map<std::string, const CellMap*> maps_by_name;
    // Like the packs below, sized in one go, since the name tables and packs keep pointers to the
    // elements. For the same reason a prepared project must not be copied.
    project->cell_maps.resize(kp.cell_maps.size());
    for (size_t i = 0; i < kp.cell_maps.size(); ++i) {
        CellMap& map = project->cell_maps[i];
        map.source = &kp.cell_maps[i];
        maps_by_name.emplace(LowerName(map.source->name), &map);
        PrepareCellMap(c, map, texture_folder, folder_ok);
    }
    project->packs.resize(kp.anime_packs.size());
    for (size_t i = 0; i < kp.anime_packs.size(); ++i) {
        PreparePack(project->packs[i], kp.anime_packs[i], maps_by_name);
        project->by_name.emplace(LowerName(kp.anime_packs[i].name), &project->packs[i]);
    }
    // Moving the pointer leaves the source object where it is, so the raw pointers collected above
    // stay valid for as long as the project lives.
    project->source = std::move(source);
    return project;
}

}  // namespace

std::string LowerName(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        // The trail byte may have the value of a capital: in 0x83 0x41 the second byte equals 'A',
        // and changing it would turn the character into another one.
        if (platform::os::IsShiftJisLeadByte(c))
            ++i;  // the trail byte is no letter
        else if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string MakePathKey(const std::string& name) {
    std::string path = name;
    if (platform::os::PathIsRelative(name)) {
        // A relative name is looked up in the articulated folder; if that gives nothing, the name
        // itself is used. An absolute "C:\Data\x\..\A.B" becomes "c:/data/a.b".
        const char* resolved = GetDataPathA(g_data_file_table, kArticulatedId, name.c_str());
        path = resolved ? resolved : name;
    }
    return LowerName(Canonical(path));
}

std::string DataFolderOf(int file_id) {
    const char* resolved = GetDataPathA(g_data_file_table, file_id, "_");
    std::string path = resolved ? resolved : "";
    path.resize(platform::os::FileNamePosition(path));
    // The added separator makes sure the result ends in '/'; a doubled one collapses in Canonical.
    return MakePathKey(path + "\\");
}

std::string MakeCacheKey(const std::string& path) {
    Caches& c = TheCaches();
    // GetProject and Prepare come here with the lock already held, which works only because the
    // mutex is recursive.
    std::lock_guard guard(c.lock);
    UpdatePrefixes(c);
    // The articulated folder is tried first, so if it lies below the data root its files get the
    // shorter key. A path outside both folders is its own key.
    if (StartsWith(path, c.articulated_folder)) return path.substr(c.articulated_folder.size());
    if (StartsWith(path, c.data_root)) return path.substr(c.data_root.size());
    return path;
}

std::shared_ptr<const Project> GetProject(const std::string& path) {
    Caches& c = TheCaches();
    std::lock_guard guard(c.lock);
    UpdatePrefixes(c);
    const std::string key = MakeCacheKey(path);
    // Creates an empty entry on a miss. After a failed load it stays behind as expired, so the
    // next call tries the file again.
    std::weak_ptr<const Project>& entry = c.projects[key];
    if (auto live = entry.lock()) return live;

    // Project files are data: only those inside the data folders are read.
    std::unique_ptr<kit::Project> source;
    // The prefix test compares plain text, so the path must already be in the form MakePathKey
    // gives; one with capitals or backslashes would be refused.
    if (StartsWith(path, c.data_root)) source = kit::LoadProject(path, ReadThroughFileLayer, nullptr);
    if (!source) {
        LogError("Articulated project load error.", path);
        return nullptr;
    }
    std::shared_ptr<const Project> project = Prepare(c, std::move(source));
    c.projects[key] = project;  // the entry reference may have moved while textures were cached

    const size_t n = c.projects.size();
    // The difference is taken from the larger side because the counts are unsigned. After a purge
    // that left 4 entries, 19 do not trigger another and 20 do. The new project survives it, being
    // held by the local pointer.
    if ((n > c.count_at_purge ? n - c.count_at_purge : c.count_at_purge - n) > kPurgeThreshold)
        PurgeExpired();
    return project;
}

void PurgeExpired() {
    Caches& c = TheCaches();
    std::lock_guard guard(c.lock);
    // Dropping an expired entry also frees memory: a project made by make_shared shares its block
    // with the reference counts, which weak pointers keep allocated.
    std::erase_if(c.projects, [](const auto& e) { return e.second.expired(); });
    std::erase_if(c.textures, [](const auto& e) { return e.second.expired(); });
    c.count_at_purge = c.projects.size();
}

const AnimePack* FindAnimePack(const Project& project, const std::string& name) {
    // The result points into the project, so the caller must keep its shared pointer for as long
    // as it uses the pack.
    auto it = project.by_name.find(LowerName(name));
    return it == project.by_name.end() ? nullptr : it->second;
}

const Animation* FindAnimationInPack(const AnimePack& pack, const std::string& name) {
    auto it = pack.by_name.find(LowerName(name));
    return it == pack.by_name.end() ? nullptr : it->second;
}

const kit::Cell* FindCell(const CellMap& map, const std::string& name) {
    // Unlike packs and animations, cells are matched with their case as written.
    auto it = map.cells.find(name);
    return it == map.cells.end() ? nullptr : it->second;
}

}  // namespace quenlow::articulated::shared
