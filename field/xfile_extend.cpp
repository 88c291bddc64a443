/*
 * Turns the extension text into a list of entries and finds them again by kind and name. `Parse`
 * handles the block level: a block word, a name, then items up to the next block word. `ParseItem`
 * reads the arguments of one item straight into the newest entry, on top of the defaults the entry
 * was built with. The first error ends the parse, and what was stored until then stays in the
 * list. `LoadMaterialExtension` ties this to a mesh path.
 */
#include "field/xfile_extend.h"

#include <algorithm>
#include <cstdlib>

#include "engine/script/script_name.h"
#include "field/keywords.h"
#include "olib/file_ids.h"
#include "olib/text_convert.h"

namespace quenlow::field {

namespace {

namespace mf = material_flag;

// `Fail` uses these as printf formats with the token as the argument, so a message passed to it
// has one `%s`. `kNoName` has no token to show and is printed through a plain `%s` instead.
constexpr const char* kBadXWord = "拡張データの記述が間違ってます。%s";
constexpr const char* kNoName = "名前の指定がありません。";
constexpr const char* kBlend = "ブレンドの指定が間違ってます。%s";
constexpr const char* kLayer = "レイヤーの指定が間違ってます。%s";
constexpr const char* kZEnable = "Ｚバッファチェックの指定が間違ってます。%s";
constexpr const char* kZWrite = "Ｚバッファ書き込みの指定が間違ってます。%s";
constexpr const char* kCull = "カリングの指定が間違ってます。%s";
constexpr const char* kTrans = "トランスの指定が間違ってます。%s";
constexpr const char* kWater = "水面の指定が間違ってます。%s";
constexpr const char* kReflectCaster = "特殊な映り込み対象物の指定が間違ってます。%s";
constexpr const char* kBump = "バンプの指定が間違ってます。%s";
constexpr const char* kCubeMap = "キューブマップの指定が間違ってます。%s";
constexpr const char* kNormalMap = "法線マップの指定が間違ってます。%s";
constexpr const char* kMulti = "マルチレイヤ－の指定が間違ってます。%s";
constexpr const char* kScroll = "スクロールの指定が間違ってます。%s";
constexpr const char* kAnime = "アニメーションの指定が間違ってます。%s";
constexpr const char* kCaster = "キャスターの指定が間違ってます。%s";
constexpr const char* kReceiver = "レシーバーの指定が間違ってます。%s";
constexpr const char* kZBias = "Ｚバイアスの指定が間違ってます。%s";
constexpr const char* kTrace = "トレースの指定が間違ってます。%s";

struct word_value_t {
    keyword_t word;
    int32_t value;
};

// Each item has its own table because the same word can mean different values: `none` is 0 for
// blending but 1 for culling.
constexpr word_value_t kBlendWords[] = {
    {keyword_t::none, kBlendNone},   {keyword_t::copy, kBlendCopy},     {keyword_t::copya, kBlendCopyA},
    {keyword_t::copym, kBlendCopyM}, {keyword_t::mask, kBlendMask},     {keyword_t::step, kBlendStep},
    {keyword_t::multi, kBlendMulti}, {keyword_t::anti, kBlendAnti},     {keyword_t::alpha0, kBlendAlpha0},
    {keyword_t::alpha, kBlendAlpha}, {keyword_t::alpha2, kBlendAlpha2}, {keyword_t::alpha3, kBlendAlpha3},
    {keyword_t::add0, kBlendAdd0},   {keyword_t::add, kBlendAdd},       {keyword_t::sub, kBlendSub},
};
constexpr word_value_t kZEnableWords[] = {
    {keyword_t::true_word, 1}, {keyword_t::false_word, 0}, {keyword_t::usew, 2}};
constexpr word_value_t kZWriteWords[] = {
    {keyword_t::true_word, 1}, {keyword_t::false_word, 0}, {keyword_t::only, 2}};
constexpr word_value_t kCullWords[] = {{keyword_t::none, 1},
                                       {keyword_t::cw, 2},
                                       {keyword_t::ccw, 3},
                                       {keyword_t::cw_ccw, 12},
                                       {keyword_t::ccw_cw, 13}};

// Works both ways because casting and receiving are on by default, so a text needs a way to switch
// them off.
void set_flag(uint32_t& flags, uint32_t bit, bool on) {
    flags = on ? flags | bit : flags & ~bit;
}

}  // namespace

// The inner loop stops at the next block word and leaves it in `token`, so the outer loop takes it
// up without a push-back. A block without items is valid and keeps the defaults.
bool CXFileExtend::Parse(char* token) {
    while (token) {
        const keyword_t block = find_keyword(token);
        if (block != keyword_t::texture && block != keyword_t::material) return Fail(kBadXWord, token);
        const char* name = NextToken();
        if (!name) {
            PrintError("%s", kNoName);
            return false;
        }
        // The entry joins the list before its items are read, so a block that fails halfway stays,
        // partly filled. The reference holds until the next `emplace_back`, and `ParseItem` adds
        // no entries.
        SMaterialEntry& entry = entries.emplace_back();
        entry.kind = block == keyword_t::texture ? SMaterialEntry::kTexture : SMaterialEntry::kMaterial;
        entry.name = name;
        for (token = NextToken(); token; token = NextToken()) {
            const keyword_t word = find_keyword(token);
            if (word == keyword_t::texture || word == keyword_t::material) break;
            if (!ParseItem(static_cast<int32_t>(word), entry)) return false;
        }
    }
    return true;
}

// Consumes exactly the item's own arguments, so that `Parse` finds the next item or block word
// behind them. Where an item has optional arguments, its defaults are mostly stored first and then
// overwritten by what the text gives.
bool CXFileExtend::ParseItem(int32_t item, SMaterialEntry& e) {
    // A value word of a short list, or the item's message naming the token.
    const auto choose = [this](const char* message, const auto& words, int32_t* out) {
        const char* token = NextToken();
        const keyword_t word = find_keyword(token);
        for (const word_value_t& w : words)
            if (w.word == word) {
                *out = w.value;
                return true;
            }
        return Fail(message, token);
    };
    bool given = false;
    int32_t value = 0;
    switch (static_cast<keyword_t>(item)) {
        case keyword_t::blend:
            return choose(kBlend, kBlendWords, &e.blend);
        case keyword_t::layer:
            if (!ReadInt(kLayer, &value)) return false;
            // An out-of-range layer is an error, not clamped; the token just read is still current
            // and can be named.
            if (value < 0 || value > 15) return Fail(kLayer, CurrentToken());
            e.layer = value;
            return true;
        case keyword_t::zenable:
            return choose(kZEnable, kZEnableWords, &e.depth_test);
        case keyword_t::zwrite:
            return choose(kZWrite, kZWriteWords, &e.depth_write);
        case keyword_t::cull:
            return choose(kCull, kCullWords, &e.culling);
        case keyword_t::poket:
            // A new entry starts out opaque, so the pocket, clip and translucent words take that
            // bit away as they set their own.
            e.flags = (e.flags & ~mf::kOpaque) | mf::kPocket;
            return true;
        case keyword_t::clip:
            e.flags = (e.flags & ~mf::kOpaque) | mf::kClip;
            return true;
        // Up to three optional arguments, and the first one left out ends the item. `trans 2 51 1`
        // gives a translucency of 2, an alpha of 51 / 255 = 0.2 and an integer of 1; `trans` alone
        // gives 4, 0.4 and 0.
        case keyword_t::trans: {
            e.flags = (e.flags & ~mf::kOpaque) | mf::kTranslucent;
            e.translucency = 4;
            e.translucency_alpha = 0.4f;
            e.translucency_int = 0;
            if (!ReadOptionalReal(kTrans, &e.translucency, &given)) return false;
            if (!given) return true;
            if (!ReadOptionalInt(kTrans, &value, &given)) return false;
            if (!given) return true;
            // The text gives the alpha on a scale of 255, the entry holds it as a fraction; 102
            // equals the default 0.4.
            e.translucency_alpha = static_cast<float>(value) / 255.0f;
            return ReadOptionalInt(kTrans, &e.translucency_int, &given);
        }
        case keyword_t::water: {
            e.flags |= mf::kWater | mf::kRefraction;
            e.water[0] = 0.06f;
            e.water[1] = 0.02f;
            bool ok = ReadOptionalReal(kWater, &e.water[0], &given);
            if (ok && given) ok = ReadOptionalReal(kWater, &e.water[1], &given);
            // Refraction is on unless the second value is zero: `water 0.1 0` keeps the water bit
            // only, while `water 0.1` leaves the second at 0.02 and refraction on.
            if (e.water[1] == 0.0f) e.flags &= ~mf::kRefraction;
            return ok;
        }
        case keyword_t::reflect:
            e.flags |= mf::kReflect;
            return true;
        case keyword_t::reflect_caster:
            if (!ReadInt(kReflectCaster, &value)) return false;
            // Zero is a choice of its own here, not a way to switch the item off: it keeps the
            // piece out of reflections, any other value marks it for reflections only.
            e.flags |= value != 0 ? mf::kReflectionOnly : mf::kNoReflection;
            return true;
        case keyword_t::bump:
        case keyword_t::bumpmap:
            e.flags |= mf::kBump;
            e.bump_strength = 255;
            return ReadName(kBump, &e.bump_texture) && ReadOptionalInt(kBump, &e.bump_strength, &given);
        case keyword_t::cubemap:
            e.flags |= mf::kCubeMap;
            return ReadName(kCubeMap, &e.cube_map);
        case keyword_t::normalmap:
            e.flags |= mf::kNormalMap;
            // The strength may be left out and is then 0, unlike the bump strength, which falls
            // back to 255.
            e.normal_strength = 0;
            return ReadName(kNormalMap, &e.normal_map) &&
                   ReadOptionalReal(kNormalMap, &e.normal_strength, &given);
        case keyword_t::multi_layer:
            e.flags |= mf::kSecondLayer;
            e.second_scale_u = 1;
            e.second_scale_v = 1;
            if (!ReadName(kMulti, &e.second_texture) || !ReadOptionalReal(kMulti, &e.second_scale_u, &given))
                return false;
            // With only one scale given, v stays 1 and does not follow u.
            return !given || ReadOptionalReal(kMulti, &e.second_scale_v, &given);
        case keyword_t::scroll:
            if (!ReadInt(kScroll, &value)) return false;
            if (value < 0 || value > 2) return Fail(kScroll, CurrentToken());
            e.scroll_mode = value;
            given = true;
            // Reading stops at the first speed left out, and the remaining ones keep their values:
            // on a new entry `scroll 1 0.5` gives 0.5, 0, 0.
            for (float& s : e.scroll)
                if (given && !ReadOptionalReal(kScroll, &s, &given)) return false;
            return true;
        case keyword_t::anime: {
            const char* token = NextToken();
            if (!token || !IsNumber(token)) return Fail(kAnime, token);
            // The count sizes a frame list: a negative or huge one is refused.
            const long long count = std::strtoll(token, nullptr, 10);
            if (count < 0 || count > kMaxFrames) return Fail(kAnime, token);
            if (!ReadReal(kAnime, &e.anime_period)) return false;
            // Clearing first makes each slot a fresh, empty reference, even when the block names
            // an animation twice. Only the number of frames is settled here; no texture is loaded.
            e.frames.clear();
            e.frames.resize(static_cast<size_t>(count));
            return true;
        }
        case keyword_t::caster:
            if (!ReadInt(kCaster, &value)) return false;
            set_flag(e.flags, mf::kCaster, value != 0);
            return true;
        case keyword_t::receiver:
            if (!ReadInt(kReceiver, &value)) return false;
            set_flag(e.flags, mf::kReceiver, value != 0);
            return true;
        case keyword_t::zbias: {
            float bias;
            if (!ReadReal(kZBias, &bias)) return false;
            // Clamped where layer and scroll mode are refused: 20 becomes 16 and -1 becomes 0.
            e.depth_bias = std::clamp(bias, 0.0f, 16.0f);
            return true;
        }
        case keyword_t::trace:
            // All three numbers are required, one per bit in this order: `trace 1 0 1` sets the
            // first and third bits and clears the second.
            for (const uint32_t bit : {mf::kTrace1, mf::kTrace2, mf::kTrace3}) {
                if (!ReadInt(kTrace, &value)) return false;
                set_flag(e.flags, bit, value != 0);
            }
            return true;
        case keyword_t::effect_only:
            e.flags |= mf::kEffectOnly;
            return true;
        case keyword_t::normal_light:
            e.flags |= mf::kNormalLight;
            return true;
        case keyword_t::fog_disable:
            e.flags |= mf::kNoFog;
            return true;
        case keyword_t::light_disable:
            e.flags |= mf::kNoLighting;
            return true;
        default:
            // Words that are only values, such as `copy` or `cw`, end here as well when they stand
            // where an item is expected.
            return Fail(kBadXWord, CurrentToken());
    }
}

// Searches in file order, so of two blocks with the same kind and name the earlier one wins. The
// pointer leads into `entries` and holds only while that list is unchanged.
const SMaterialEntry* CXFileExtend::FindEntry(int32_t kind, const char* name) const {
    if (!name) return nullptr;
    for (const SMaterialEntry& e : entries)
        if (e.kind == kind && script::equal_ignoring_case(e.name, name)) return &e;
    return nullptr;
}

std::string MaterialExtensionPath(const std::string& mesh_path) {
    const size_t folder = mesh_path.find_last_of("\\/");
    const size_t dot = mesh_path.rfind('.');
    // A dot counts only behind the last separator: `maps/room.x` becomes `maps/room.txt`, but
    // `maps.v2/room` becomes `maps.v2/room.txt`.
    const bool has_extension = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    return (has_extension ? mesh_path.substr(0, dot) : mesh_path) + ".txt";
}

std::unique_ptr<CXFileExtend> LoadMaterialExtension(const char* mesh_path) {
    if (!mesh_path) return nullptr;
    const std::string path = MaterialExtensionPath(mesh_path);
    const std::wstring wide = ToWide(path);
    DataFindRecord found;
    // Looking first keeps a mesh without a text apart from one whose text is empty or broken: the
    // former gives null, the latter a loader with few or no entries.
    if (!FindDataFileW(wide.c_str(), &found, nullptr)) return nullptr;
    auto loader = std::make_unique<CXFileExtend>();
    // The result is not passed on, so a caller that gets a loader cannot tell from it whether the
    // whole text was read.
    loader->Load(path.c_str());
    return loader;
}

}  // namespace quenlow::field
