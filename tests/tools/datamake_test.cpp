// The data tool's output read back through the game's own readers: record files
// through the record tables, documents through the document loader and the
// configuration; and the sample game's sources build into tables of the right size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/fld_writer.h"
#include "olib/odlDeserialize.h"
#include "olib/tagged_convert.h"
#include "tests/data/data_fixture.h"
#include "tests/graphics/sprite_file.h"
#include "tools/datamake/document_source.h"
#include "tools/datamake/roll_source.h"
#include "tools/datamake/source_text.h"
#include "tools/datamake/sprite_file_writer.h"
#include "tools/datamake/sprite_source.h"
#include "tools/datamake/table_source.h"

namespace quenlow::data_testing {
namespace datamake_test {

namespace fs = std::filesystem;
using datamake::build_document;
using datamake::build_table;

class DatamakeTest : public DataTest {
protected:
    void WriteTable(const std::string& name, const std::string& csv) {
        const datamake::table_build_t table = build_table(csv);
        ASSERT_EQ(table.error, "");
        WriteData(name, fld1_image(table.record_size, table.records));
        reset_record_tables();
    }
    void WriteDocument(const std::string& name, const std::string& json) {
        const datamake::document_build_t document = build_document(json);
        ASSERT_EQ(document.error, "");
        WriteData(name, document.bytes);
    }
    // Every table source of the sample game, built into the sandbox; `built` gets each
    // table's byte size.
    void WriteSampleTables(std::map<std::string, size_t>& built) {
        for (const auto& entry : fs::directory_iterator(fs::path(QUENLOW_GAME_DATA_SOURCES) / "tables")) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const datamake::table_build_t table = build_table(text.str());
            ASSERT_EQ(table.error, "") << entry.path();
            // Bare tables (the title's) are not record tables of the game.
            if (table.bare) continue;
            const std::string name = entry.path().stem().string();
            WriteData(name, fld1_image(table.record_size, table.records));
            built[name] = table.records.size();
        }
        reset_record_tables();
    }
};

// Width and height of a PNG file of the sample game's picture folder; zeros when absent.
std::pair<uint32_t, uint32_t> SamplePictureSize(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    std::ifstream in(fs::path(QUENLOW_GAME_DATA_SOURCES) / ".." / "bmp" / (name + ".png"), std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
    auto be32 = [&](int at) {
        return uint32_t{header[at]} << 24 | uint32_t{header[at + 1]} << 16 | uint32_t{header[at + 2]} << 8 |
               header[at + 3];
    };
    return {be32(16), be32(20)};
}

TEST_F(DatamakeTest, TableSourcesLoadThroughTheRecordTables) {
    WriteTable("btUnit",
               "# units\n@record 76\n"
               "id:i32@0, kind:i32@12, size:i32@16, hp:f32@44, flags:u32@68, byte72:u8@72\n"
               "500, 1, 2, 80.5, 0xFEEBBEEF, 255\n"
               "\n"
               "400, 1, , -3\n");
    WriteTable("btFloor", "@record 168\nid:i32@0, field:s16@20, x:i16@16, z:i16@18\n7, cave, -2, 3\n");

    ASSERT_EQ(btUnit.size(), 2u);
    const info::unitinf_t* unit = find_unitinf(500);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->read_i32(12), 1);
    EXPECT_EQ(unit->read_i32(16), 2);
    EXPECT_EQ(unit->read_f32(44), 80.5f);
    EXPECT_EQ(unit->read_u32(68), 0xFEEBBEEFu);
    EXPECT_EQ(unit->raw[72], 255);
    const info::unitinf_t* hero = find_unitinf(400);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->read_i32(16), 0);  // an empty cell stays zero
    EXPECT_EQ(hero->read_f32(44), -3.0f);

    const info::floorinf_t* floor = find_floorinf(7);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->field_name(), "cave");
    EXPECT_EQ(floor->cell_x(), -2);
    EXPECT_EQ(floor->cell_z(), 3);
}

TEST_F(DatamakeTest, BadTableSourcesAreRejectedWithTheirLine) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"id:i32@0\n1\n", "line 1: expected \"@record <size>\""},
        {"@record 8\nid:i32@6\n", "line 2: bad column \"id:i32@6\""},  // past the record
        {"@record 8\nid:i24@0\n", "line 2: bad column \"id:i24@0\""},
        {"@record 8\nid:s9@0\n", "line 2: bad column \"id:s9@0\""},
        {"@record 8\nid:u8@0\n256\n", "line 3: out of range in id: 256"},
        {"@record 8\nid:i8@0\n-129\n", "line 3: out of range in id: -129"},
        {"@record 8\nid:u16@0\n-1\n", "line 3: negative value in unsigned id: -1"},
        {"@record 8\nid:i32@0\n\n# gap\n12x\n", "line 5: not an integer in id: 12x"},
        {"@record 8\nid:i32@0\n1, 2\n", "line 3: more cells than columns"},
        {"@record 8\nname:s4@0\nabcd\n", "line 3: text too long for name"},
        {"@record 8\n", "line 1: no record size or column line"},
        {"@record bare\nid:i32@0\n", "line 1: expected \"@record <size>\""},
        {"@record 8 raw\nid:i32@0\n", "line 1: expected \"@record <size>\""},
    };
    for (const auto& c : cases) {
        const datamake::table_build_t table = build_table(c.source);
        EXPECT_NE(table.error.find(c.error), std::string::npos) << c.source << " -> " << table.error;
        EXPECT_TRUE(table.records.empty()) << c.source;
    }
    EXPECT_EQ(fld1_image(0, ""), "");
    EXPECT_EQ(fld1_image(4, "abc"), "");  // not whole records
}

TEST_F(DatamakeTest, ABareTableIsItsRecordsAlone) {
    const datamake::table_build_t table = build_table("@record 8 bare\nid:i32@0, x:i16@4\n1, -2\n0x10\n");
    ASSERT_EQ(table.error, "");
    EXPECT_TRUE(table.bare);
    EXPECT_EQ(table.records, std::string("\x01\0\0\0\xfe\xff\0\0\x10\0\0\0\0\0\0\0", 16));
    EXPECT_FALSE(build_table("@record 8\nid:i32@0\n").bare);
}

TEST_F(DatamakeTest, DocumentSourcesLoadThroughTheDocumentReaders) {
    // A sparse configuration with its layout markers in place.
    std::string config = "{\"$length\": 220, \"5\": 12, \"6\": 0.25";
    for (const uint32_t id : config_marker_ids) config += ", \"" + std::to_string(id) + "\": 4276862703";
    WriteDocument("btConfig", config + "}");
    EXPECT_EQ(config_table_get_int(5, -1), 12);
    EXPECT_EQ(config_table_get_double(6, -1.0), 0.25);
    EXPECT_EQ(config_table_get_int(7, -1), -1);  // null: the caller's default
    EXPECT_FALSE(log.contains("mismatch")) << log.text();

    WriteDocument("btText", R"({"1": {"400": "Hero", "500": ["Slime", "Goo"]}, "2": {"3": "勇者"}})");
    const data_document_t document = LoadDataDocument({"btText", 0, false});
    const tagged_node_t* names = document.root.find("1");
    ASSERT_NE(names, nullptr);
    ASSERT_NE(names->find("400"), nullptr);
    EXPECT_EQ(tagged_to_string(*names->find("400")).value.to_std_string(), "Hero");
    const tagged_node_t* variants = names->find("500");
    ASSERT_TRUE(variants != nullptr && variants->array() != nullptr);
    ASSERT_EQ(variants->array()->size(), 2u);
    EXPECT_EQ(tagged_to_string((*variants->array())[1]).value.to_std_string(), "Goo");
    // Texts are stored as Shift-JIS.
    const tagged_node_t* text = document.root.find("2")->find("3");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(tagged_to_string(*text).value.to_std_string(), "\x97\x45\x8e\xd2");
}

TEST_F(DatamakeTest, BadDocumentSourcesAreRejected) {
    for (const char* source : {"{", "12", R"({"$length": 2, "2": 1})", R"({"$length": 2, "x": 1})",
                               R"({"$length": -1})", R"({"a": "\u2603"})"}) {
        const datamake::document_build_t document = build_document(source);
        EXPECT_NE(document.error, "") << source;
        EXPECT_TRUE(document.bytes.empty()) << source;
    }
}

// Sprite sources give the bytes of the layout the sprite loader's own tests are
// written in, and bad ones are refused.
// Text documents become Shift-JIS with CR LF breaks; a character Shift-JIS lacks is refused.
TEST_F(DatamakeTest, TextDocumentsBecomeShiftJisWithCrLf) {
    EXPECT_EQ(datamake::to_game_document("ゲーム\nA\r\nB"),
              std::optional<std::string>("\x83\x51\x81\x5b\x83\x80\r\nA\r\nB"));
    EXPECT_EQ(datamake::to_game_document("caf\xc3\xa9"), std::nullopt);
    std::ifstream in(fs::path(QUENLOW_GAME_DATA_SOURCES) / "texts" / "emergency.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(datamake::to_game_document(text.str()).has_value());
}

TEST_F(DatamakeTest, SpriteSourcesGiveTheSpriteLayout) {
    const datamake::sprite_build_t sprite = datamake::build_sprite(R"({
        "textures": [{"name": "ch001.png"}, {"name": "glow.png", "blend": 2}],
        "parts": [{"texture": 0, "frame": 1, "cut": [0, 0, 32, 48], "at": [-16, -48]},
                  {"texture": 1, "frame": 2, "cut": [32, 0, 32, 48], "at": [-16, -47]}],
        "animations": {"STAND": "s400 p1-2", "WALK": "s150 p1-2"}})");
    ASSERT_EQ(sprite.error, "");
    graphics_test::SpriteFile expected;
    expected.textures = {{"ch001.png", 0}, {"glow.png", 2}};
    expected.parts = {{0, 1, 0, 0, 32, 48, -16, -48}, {1, 2, 32, 0, 32, 48, -16, -47}};
    expected.animations = {{"STAND", "s400 p1-2"}, {"WALK", "s150 p1-2"}};
    EXPECT_EQ(sprite.bytes, expected.Bytes());

    for (
        const char* source : {
            R"({"textures": [], "parts": [{"texture": 0, "frame": 1, "cut": [0, 0, 1, 1], "at": [0, 0]}],
                 "animations": {}})",  // a texture past the list
            R"({"textures": [{"name": "a.png"}], "parts": [{"texture": 0, "frame": 1, "cut": [0, 0, 1], "at": [0, 0]}],
                 "animations": {}})",
            R"({"textures": [{"name": "a.png"}], "parts": [{"texture": 0, "frame": 70000, "cut": [0, 0, 1, 1],
                 "at": [0, 0]}], "animations": {}})",
            R"({"textures": [{"name": "a.png"}], "parts": [], "animations": {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456": "p1"}})",
            R"({"textures": [{"name": "a.png"}], "parts": []})",
        }) {
        const datamake::sprite_build_t bad = datamake::build_sprite(source);
        EXPECT_NE(bad.error, "") << source;
        EXPECT_TRUE(bad.bytes.empty()) << source;
    }
}

// Every table of the sample game loads whole: the record size of its source is the
// one the game's table expects (the loader refuses a file of another size).
TEST_F(DatamakeTest, TheSampleGamesSourcesBuildIntoWholeTables) {
    std::map<std::string, size_t> built;
    ASSERT_NO_FATAL_FAILURE(WriteSampleTables(built));
    size_t checked = 0;
    for (int i = 0; i < kRecordTableCount; ++i) {
        fld_base_t* table = record_tables()[i];
        const auto found = built.find(table->name());
        if (found == built.end()) continue;
        EXPECT_EQ(table->byte_size(), found->second) << table->name();
        ++checked;
    }
    EXPECT_EQ(checked, built.size()) << "a source names no table of the game";
    for (const auto& entry : fs::directory_iterator(fs::path(QUENLOW_GAME_DATA_SOURCES) / "documents")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const datamake::document_build_t document = build_document(text.str());
        EXPECT_EQ(document.error, "") << entry.path();
    }
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(QUENLOW_GAME_DATA_SOURCES) / "sprites")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(datamake::build_sprite(text.str()).error, "") << entry.path();
    }
}

// The sample's configuration holds the default each rule takes when an id is missing.
// The camp's balloon (ids 207 and 208, its box's alpha for the lists and for the detail
// parts) takes 0.5: at 0 its box vanished, and its text stood bare over whatever lay
// beneath, the battle log's lines among them.
TEST_F(DatamakeTest, TheSamplesBalloonBoxIsHalfSeenThroughAsItsRuleGives) {
    std::ifstream in(fs::path(QUENLOW_GAME_DATA_SOURCES) / "documents" / "btConfig.json");
    std::stringstream text;
    text << in.rdbuf();
    WriteDocument("btConfig", text.str());
    for (const int32_t id : {207, 208}) EXPECT_EQ(config_table_get_double(id, -1.0), 0.5) << id;
}

// The pictures and image fonts the battle HUD names are in the sample game's tables,
// and each picture's part lies inside its sheet; the faces of the party exist.
TEST_F(DatamakeTest, TheSampleGamesHudPicturesAreAllThere) {
    std::map<std::string, size_t> built;
    ASSERT_NO_FATAL_FAILURE(WriteSampleTables(built));
    std::vector<int32_t> ids = {1000, 1003, 1004, 1011, 1100, 1101, 1103, 1105, 1107, 1109};
    for (int32_t id = 1202; id <= 1231; ++id) ids.push_back(id);
    for (const int32_t font : {2, 3, 4, 5, 6, 7, 11}) {
        std::map<int32_t, int32_t> glyphs;
        for (const charcodeinf_t* r = btChCode.begin(); r != btChCode.end(); ++r)
            for (int k = 0; r->font_id() == font && k < charcodeinf_t::kEntryCount; ++k)
                if (r->entry(k).glyph_index() >= 0) {
                    // An unused entry left zero would read as a second glyph 0.
                    EXPECT_TRUE(glyphs.emplace(r->entry(k).glyph_index(), r->entry(k).image_id()).second)
                        << "font " << font << " lists glyph " << r->entry(k).glyph_index() << " twice";
                }
        ASSERT_EQ(glyphs.size(), 11u) << "font " << font;  // the digits and glyph 10, each once
        EXPECT_EQ(glyphs.rbegin()->first, 10) << "font " << font;
        for (const auto& [index, image] : glyphs) ids.push_back(image);
    }
    for (const int32_t id : ids) {
        const imageinf_t* image = btImage.find(id);
        ASSERT_NE(image, nullptr) << id;
        const auto [width, height] = SamplePictureSize(std::string(image->picture_name()));
        EXPECT_GT(width, 0u) << id << " " << image->picture_name();
        EXPECT_GE(image->source_left(), 0.0f) << id;
        EXPECT_GE(image->source_top(), 0.0f) << id;
        EXPECT_LE(image->source_right(), static_cast<float>(width)) << id;
        EXPECT_LE(image->source_bottom(), static_cast<float>(height)) << id;
    }
    for (const int32_t unit : {400, 600}) {
        const Interface::actorinf_t* actor = btActor.find(unit);
        ASSERT_NE(actor, nullptr) << unit;
        char face[32];
        std::snprintf(face, sizeof face, "battle\\ch%03d", actor->read_i32(8));
        EXPECT_GT(SamplePictureSize(face).first, 0u) << face;
    }
}

// A roll source becomes 265-byte records: type, value, alignment letter, the text in
// Shift-JIS; what the reader could not use is refused with its line.
TEST(DatamakeRollTest, RecordsFromTheRollText) {
    const datamake::roll_build_t roll = datamake::build_roll(
        "# credits\nstart 1500\nduration 60000\n\nline 2 R Thanks\nscroll L crest\nstill C 800 still\n"
        "unstill 900 still\nspace 40\nend 120\n");
    ASSERT_TRUE(roll.error.empty()) << roll.error;
    ASSERT_EQ(roll.bytes.size(), 8u * 265u);
    auto field = [&](size_t record, size_t offset) {
        int32_t v = 0;
        std::memcpy(&v, roll.bytes.data() + record * 265 + offset, 4);
        return v;
    };
    const int32_t types[] = {0, 1, 12, 21, 23, 26, 100, 101};
    const int32_t values[] = {1500, 60000, 0, 0, 800, 900, 40, 120};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(field(i, 0), types[i]) << i;
        EXPECT_EQ(field(i, 4), values[i]) << i;
    }
    EXPECT_EQ(roll.bytes[2 * 265 + 8], 'R');
    EXPECT_STREQ(roll.bytes.data() + 2 * 265 + 9, "Thanks");
    EXPECT_STREQ(roll.bytes.data() + 5 * 265 + 9, "still");

    const struct {
        const char* source;
        const char* error;
    } refused[] = {{"line 5 C x\n", "line 1: a font 0 to 4 is wanted"},
                   {"start 0\nscroll X crest\n", "line 2: an alignment C, L or R is wanted"},
                   {"space ten\n", "line 1: a whole number is wanted"},
                   {"end 10 more\n", "line 1: unexpected \"more\""},
                   {"fanfare 3\n", "line 1: unknown keyword \"fanfare\""},
                   {"line 0 C\n", "line 1: a text is wanted"},
                   {"# nothing\n", "line 1: no records"}};
    for (const auto& r : refused) {
        const datamake::roll_build_t bad = datamake::build_roll(r.source);
        EXPECT_EQ(bad.error, r.error) << r.source;
        EXPECT_TRUE(bad.bytes.empty());
    }
    const std::string long_line = "line 0 C " + std::string(256, 'a');
    EXPECT_EQ(datamake::build_roll(long_line).error, "line 1: the text is longer than 255 bytes");
}

}  // namespace datamake_test
}  // namespace quenlow::data_testing
