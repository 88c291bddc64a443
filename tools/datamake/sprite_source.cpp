/*
 * Turns sprite JSON into the bytes of a sprite file. build_sprite parses the text, checks its
 * shape, fills a sprite_file_source_t with textures, parts and animations in that order, and hands
 * it to sprite_file_image. Shape and number errors stop here with a message of their own, while
 * name lengths, texture indexes and total size are left to the writer, whose empty result becomes
 * one general error.
 */
#include "tools/datamake/sprite_source.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "tools/datamake/source_text.h"
#include "tools/datamake/sprite_file_writer.h"

namespace quenlow::datamake {

namespace {

using json = nlohmann::ordered_json;

// A whole number that fits T, or false.
template <class T>
bool number_of(const json& value, T& out) {
    // The library keeps 1.0 as a float, so it is refused though whole.
    if (!value.is_number_integer()) return false;
    const int64_t v = value.get<int64_t>();
    // For a uint16_t, 65536 is refused here; the cast alone would turn it into 0.
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(v);
    return true;
}

bool read_part(const json& p, sprite_file_source_t::part_t& part) {
    // Keys are tested first because operator[] on a const json must not be given a missing key.
    if (!p.is_object() || !p.contains("texture") || !p.contains("frame") || !p.contains("cut") ||
        !p.contains("at"))
        return false;
    const json& cut = p["cut"];
    const json& at = p["at"];
    if (!cut.is_array() || cut.size() != 4 || !at.is_array() || at.size() != 2) return false;
    // Stops at the first bad number with part half filled, so the caller has to drop it on false.
    return number_of(p["texture"], part.texture) && number_of(p["frame"], part.frame) &&
           number_of(cut[0], part.x) && number_of(cut[1], part.y) && number_of(cut[2], part.w) &&
           number_of(cut[3], part.h) && number_of(at[0], part.dx) && number_of(at[1], part.dy);
}

}  // namespace

sprite_build_t build_sprite(const std::string& json_text) {
    sprite_build_t out;
    json root;
    try {
        root = json::parse(json_text);
    } catch (const json::exception& e) {
        out.error = e.what();
        return out;
    }
    // Runs only while out.bytes is still empty, so an error never travels with bytes.
    auto fail = [&out](const std::string& what) {
        out.error = what;
        return out;
    };
    if (!root.is_object() || !root.contains("textures") || !root["textures"].is_array() ||
        !root.contains("parts") || !root["parts"].is_array() || !root.contains("animations") ||
        !root["animations"].is_object())
        return fail("expected \"textures\" and \"parts\" arrays and an \"animations\" object");
    sprite_file_source_t source;
    for (const json& t : root["textures"]) {
        sprite_file_source_t::texture_t texture;
        if (!t.is_object() || !t.contains("name") || !t["name"].is_string())
            return fail("a texture without a name");
        // Converted before the writer measures it, so the length limit counts Shift-JIS bytes.
        const std::optional<std::string> name = to_game_text(t["name"].get<std::string>());
        if (!name) return fail("a texture name without a Shift-JIS form");
        texture.name = *name;
        if (t.contains("blend") && !number_of(t["blend"], texture.blend)) return fail("a bad blend");
        source.textures.push_back(texture);
    }
    for (const json& p : root["parts"]) {
        sprite_file_source_t::part_t part;
        if (!read_part(p, part)) return fail("a part needs texture, frame, cut [x, y, w, h] and at [dx, dy]");
        source.parts.push_back(part);
    }
    // ordered_json walks keys in source order, and the animation entries keep that order in the
    // file.
    for (auto it = root["animations"].begin(); it != root["animations"].end(); ++it) {
        if (!it.value().is_string()) return fail("the script of " + it.key() + " is not a text");
        source.animations.push_back({it.key(), it.value().get<std::string>()});
    }
    out.bytes = sprite_file_image(source);
    if (out.bytes.empty()) return fail("does not fit the sprite format (names, texture indexes or sizes)");
    return out;
}

}  // namespace quenlow::datamake
