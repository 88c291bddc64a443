// Small articulated-sprite projects written as XML text into a sandbox's data folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "olib/file_ids.h"
#include "tests/support/sandbox.h"

namespace puppet_test {

// The value goes in unescaped, so it can be plain text or nested elements. A literal "<" or "&" in
// it would break the XML.
inline std::string Key(int time, const std::string& value, const std::string& ip = "linear") {
    return "<key time=\"" + std::to_string(time) + "\" ipType=\"" + ip + "\"><value>" + value +
           "</value></key>";
}
// A cell reference is a map index plus a cell name. There is nothing to blend between two of them,
// hence the "none" interpolation.
inline std::string CellKey(int time, const std::string& cell, int map_id = 0) {
    return Key(time, "<mapId>" + std::to_string(map_id) + "</mapId><name>" + cell + "</name>", "none");
}
inline std::string Attr(const std::string& tag, const std::string& keys) {
    return "<attribute tag=\"" + tag + "\">" + keys + "</attribute>";
}
// The attributes argument is a run of Attr() results joined with +; the part name has to match a
// Part() of the same pack for the animation to refer to it.
inline std::string PartAnime(const std::string& part, const std::string& attributes) {
    return "<partAnime><partName>" + part + "</partName><attributes>" + attributes +
           "</attributes></partAnime>";
}
inline std::string Anime(const std::string& name, int fps, int frames, const std::string& part_animes,
                         const std::string& extra = "") {
    // Here `extra` lands before the settings element, as a direct child of the anime.
    return "<anime><name>" + name + "</name>" + extra + "<settings><fps>" + std::to_string(fps) +
           "</fps><frameCount>" + std::to_string(frames) + "</frameCount></settings><partAnimes>" +
           part_animes + "</partAnimes></anime>";
}
// `extra` comes first, so that it wins over the defaults that follow.
inline std::string Part(const std::string& name, int index, int parent, const std::string& extra = "") {
    // Only type, alphaBlendType and show can be overridden this way: with
    // "<alphaBlendType>add</alphaBlendType>" as `extra`, "add" precedes "mix". Name and indices
    // are written ahead of `extra`. A root part has parent -1.
    return "<value><name>" + name + "</name><arrayIndex>" + std::to_string(index) +
           "</arrayIndex><parentIndex>" + std::to_string(parent) + "</parentIndex>" + extra +
           "<type>normal</type><alphaBlendType>mix</alphaBlendType><show>1</show></value>";
}
// The cell map names must already be wrapped by Values(); parts and animes are plain
// concatenations of Part() and Anime().
inline std::string Pack(const std::string& name, const std::string& parts, const std::string& cellmaps,
                        const std::string& animes, const std::string& sort = "prio") {
    return "<SpriteStudioAnimePack><name>" + name + "</name><settings><sortMode>" + sort +
           "</sortMode></settings><Model><partList>" + parts + "</partList></Model><cellmapNames>" +
           cellmaps + "</cellmapNames><animeList>" + animes + "</animeList></SpriteStudioAnimePack>";
}
// Position and size are each two numbers in one string with a space between, such as "8 0" and "8
// 8".
inline std::string Cell(const std::string& name, const std::string& pos, const std::string& size,
                        const std::string& extra = "") {
    return "<cell><name>" + name + "</name><pos>" + pos + "</pos><size>" + size + "</size>" + extra +
           "</cell>";
}
inline std::string CellMap(const std::string& name, const std::string& image, const std::string& cells) {
    return "<SpriteStudioCellMap><name>" + name + "</name><imagePath>" + image + "</imagePath><cells>" +
           cells + "</cells></SpriteStudioCellMap>";
}
// An empty list gives an empty string, which leaves the enclosing element without children.
inline std::string Values(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += "<value>" + n + "</value>";
    return out;
}
// Takes bare names and wraps them itself, unlike Pack(), so passing Values() output here would
// wrap them twice.
inline std::string ProjectXml(const std::vector<std::string>& cellmaps, const std::vector<std::string>& packs,
                              const std::string& image_base = "") {
    return "<SpriteStudioProject><settings><imageBaseDirectory>" + image_base +
           "</imageBaseDirectory></settings><cellmapNames>" + Values(cellmaps) +
           "</cellmapNames><animepackNames>" + Values(packs) + "</animepackNames></SpriteStudioProject>";
}

// A sandbox with the file-id tables installed; files go below "program/articulated/".
class ArticulatedTest : public ::testing::Test {
protected:
    // An override of SetUp in a derived fixture has to call this one, or the tables are not
    // installed.
    void SetUp() override { InstallFileIdTables(); }
    void Write(const std::string& relative, const std::string& text) {
        sandbox_.WriteFile("program/articulated/" + relative, text);
    }
    // A project "<name>.sspj" whose cell map "parts" (cells a and b, 16 x 8 image) and
    // pack sit in the folder "<name>/"; the pack names the cell map "parts.ssce".
    void WriteProject(const std::string& name, const std::string& pack_xml,
                      const std::string& image = "parts.png") {
        // The names in the project are relative to the .sspj file, so they carry the "<name>/"
        // folder.
        Write(name + ".sspj", ProjectXml({name + "/parts.ssce"}, {name + "/pack.ssae"}));
        // The cells lie side by side: a covers x 0 to 7 and y 0 to 3, b covers x 8 to 15 and y 0
        // to 7. Only the image's name is written here; a test that needs its pixels has to write
        // the file.
        Write(name + "/parts.ssce",
              CellMap("parts", image, Cell("a", "0 0", "8 4") + Cell("b", "8 0", "8 8")));
        Write(name + "/pack.ssae", pack_xml);
    }
    // googletest constructs a new fixture object for each test, so each test has a Sandbox of its
    // own.
    testing_support::Sandbox sandbox_;
};

}  // namespace puppet_test
