// The data tool's output read back through the game's own readers: record files
// through the record tables, documents through the document loader and the
// configuration; and the sample game's sources build into tables of the right size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/fld_writer.h"
#include "data/sprite_file_writer.h"
#include "olib/odlDeserialize.h"
#include "olib/tagged_convert.h"
#include "tests/data/data_fixture.h"
#include "tests/graphics/sprite_file.h"
#include "tools/datamake/document_source.h"
#include "tools/datamake/sprite_source.h"
#include "tools/datamake/table_source.h"

namespace quenlow::data_testing {
namespace {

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
};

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
    };
    for (const auto& c : cases) {
        const datamake::table_build_t table = build_table(c.source);
        EXPECT_NE(table.error.find(c.error), std::string::npos) << c.source << " -> " << table.error;
        EXPECT_TRUE(table.records.empty()) << c.source;
    }
    EXPECT_EQ(fld1_image(0, ""), "");
    EXPECT_EQ(fld1_image(4, "abc"), "");  // not whole records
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
    for (const auto& entry : fs::directory_iterator(fs::path(QUENLOW_GAME_DATA_SOURCES) / "tables")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const datamake::table_build_t table = build_table(text.str());
        ASSERT_EQ(table.error, "") << entry.path();
        const std::string name = entry.path().stem().string();
        WriteData(name, fld1_image(table.record_size, table.records));
        built[name] = table.records.size();
    }
    reset_record_tables();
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

}  // namespace
}  // namespace quenlow::data_testing
