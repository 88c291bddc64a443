// The floor's field model: which piece stands on each cell, the variants drawn from
// the seed, the border bands and the water, the description fallback, failures on
// missing pieces, and the field names that may become paths.
#include "battle/stratum/field_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/stratum/floor.h"
#include "battle/stratum/rogue_generators.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/drawn_map.h"

namespace quenlow::battle_testing {
namespace field_model_test {

// Records what the loader asks of the 3D field. Pieces are "folder\name" below
// "mesh\map\" with the translation's cell: x from world x, y from world z.
class FakeContext : public stratum::field_load_context_i {
public:
    bool read_description(const std::string& path) override {
        description_paths.push_back(path);
        return describe;
    }
    void default_description(float angle, float distance, float fov) override {
        defaults.push_back({angle, distance, fov});
    }
    bool load_piece(const std::string& path, const d3d::Matrix& transform) override {
        const size_t cut = path.find("mesh/map/") != std::string::npos ? path.find("mesh/map/") + 9
                                                                       : path.find("mesh\\map\\") + 9;
        std::string name = path.substr(cut);
        for (char& c : name)
            if (c == '/') c = '\\';
        if (name.size() > 2 && name.compare(name.size() - 2, 2, ".x") == 0) name.resize(name.size() - 2);
        pieces.push_back({name, transform(3, 0), transform(3, 1), transform(3, 2)});
        return !missing.count(name);
    }

    struct piece_t {
        std::string name;
        float x, y, z;
    };
    // The pieces whose translation lies on cell (x, y) of a W x H grid.
    std::vector<std::string> at(int32_t x, int32_t y, int32_t w, int32_t h) const {
        std::vector<std::string> out;
        for (const piece_t& p : pieces) {
            const float cx = p.x / 5.0f + w * 0.5f, cy = -p.z / 5.0f + (h * 0.5f - 1.0f);
            if (std::lround(cx) == x && std::lround(cy) == y && p.y < 0.0f) out.push_back(p.name);
        }
        return out;
    }

    bool describe = true;
    std::set<std::string> missing;
    std::vector<std::string> description_paths;
    std::vector<std::array<float, 3>> defaults;
    std::vector<piece_t> pieces;
};

class FieldModelTest : public FloorTest {
protected:
    // Empty piece files "mesh\map\<folder>\<name>.x" in the program folder.
    void Pieces(const std::string& folder, const std::vector<std::string>& names) {
        for (const std::string& n : names)
            sandbox.WriteFile("program/mesh/map/" + folder + "/" + n + ".x", "xof ");
    }
    stratum::floor_t& Open(int32_t w, int32_t h) {
        EXPECT_TRUE(holder.create({}, nullptr, nullptr, ROGUE::CreateOpenMap{w, h}));
        return *holder.floor;
    }
    stratum::floor_holder_t holder;
    FakeContext context;
    ROGUE::floor_seed_t seed{1, 2, 3, 4};
};

std::vector<std::string> Kinds(const std::string& base, std::initializer_list<int> kinds) {
    std::vector<std::string> out;
    char buffer[64];
    for (int k : kinds) {
        std::snprintf(buffer, sizeof buffer, "%s_%02da", base.c_str(), k);
        out.push_back(buffer);
    }
    return out;
}

TEST(FieldNames, OnlyPlainNamesWithOneOptionalFolderPass) {
    const std::pair<const char*, bool> cases[] = {
        {"cave", true},         {"dun\\cave_2", true},  {"", false},
        {"..", false},          {"dun\\..", false},     {"a\\b\\c", false},
        {"\\cave", false},      {"cave\\", false},      {"C:cave", false},
        {"dun/cave", false},    {"/etc/passwd", false}, {"ca ve", false},
        {"dun\\\\cave", false}, {"ca.ve", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(stratum::field_name_valid(name), valid) << name;
    EXPECT_FALSE(stratum::field_name_valid(std::string(stratum::kMaxFieldName + 1, 'a')));
    EXPECT_EQ(stratum::field_key("cave"), "cave\\cave");
    EXPECT_EQ(stratum::field_key("dun\\cave"), "dun\\cave");
}

TEST(FieldNames, WallKindsFollowTheFloorAround) {
    using N = stratum::neighbours_t;
    const std::pair<N, int32_t> cases[] = {
        {{false, false, true, false, false, false, false, false}, 2},
        {{false, true, false, false, false, false, false, false}, 4},
        {{false, false, false, true, false, false, false, false}, 6},
        {{true, false, false, false, false, false, false, false}, 8},
        {{false, true, true, false, false, false, false, false}, 10},
        {{false, false, true, true, false, false, false, false}, 11},
        {{true, true, false, false, false, false, false, false}, 12},
        {{true, false, false, true, false, false, false, false}, 13},
        {{false, false, false, false, true, true, true, true}, 1},  // below right decides first
        {{false, false, false, false, false, false, true, true}, 3},
        {{false, false, false, false, true, false, false, true}, 7},
        {{false, false, false, false, false, false, false, true}, 9},
        {{true, false, true, false, false, false, false, false}, 14},  // opposite sides
        {{true, true, true, false, false, false, false, false}, 14},
        {{false, false, false, false, false, false, false, false}, 14},
    };
    for (const auto& [n, kind] : cases) EXPECT_EQ(stratum::plain_wall_kind(n), kind) << kind;
}

TEST_F(FieldModelTest, AnOpenFloorGetsItsKindsBorderAndWaterAtTheirPlaces) {
    Pieces("cave", Kinds("cave", {1, 2, 3, 4, 5, 6, 7, 8, 9, 14}));
    Pieces("cave", {"cave_water01a", "cave_env"});
    stratum::floor_t& floor = Open(21, 15);  // cells 25 x 20, room cells x 2..22, y 2..16
    ASSERT_EQ(floor.width, 25);
    EXPECT_TRUE(floor.load_field_model(context, seed, 0, "cave"));
    ASSERT_EQ(context.description_paths.size(), 1u);
    EXPECT_NE(context.description_paths[0].find("mesh\\map\\cave\\cave_env.txt"), std::string::npos);
    EXPECT_TRUE(context.defaults.empty());

    auto only = [&](int32_t x, int32_t y) {
        const auto found = context.at(x, y, 25, 20);
        return found.size() == 1 ? found[0] : std::string("?") + std::to_string(found.size());
    };
    EXPECT_EQ(only(2, 2), "cave\\cave_05a");
    EXPECT_EQ(only(22, 16), "cave\\cave_05a");
    EXPECT_EQ(only(1, 8), "cave\\cave_04a");
    EXPECT_EQ(only(23, 8), "cave\\cave_06a");
    EXPECT_EQ(only(10, 1), "cave\\cave_02a");
    EXPECT_EQ(only(10, 17), "cave\\cave_08a");
    EXPECT_EQ(only(1, 1), "cave\\cave_01a");
    EXPECT_EQ(only(23, 1), "cave\\cave_03a");
    EXPECT_EQ(only(1, 17), "cave\\cave_07a");
    EXPECT_EQ(only(23, 17), "cave\\cave_09a");
    EXPECT_EQ(only(10, 18), "cave\\cave_14a");

    // The border: kind 14 over x -5..29 and y -4..20; the side bands overlap the top
    // band's last 4 rows and the bottom band's last row.
    std::set<std::pair<int, int>> border;
    for (const auto& p : context.pieces) {
        const long x = std::lround(p.x / 5.0f + 12.5f), y = std::lround(-p.z / 5.0f + 9.0f);
        if (p.y < 0.0f && (x < 1 || x > 23 || y < 1 || y > 18)) {
            EXPECT_EQ(p.name, "cave\\cave_14a");
            border.insert({static_cast<int>(x), static_cast<int>(y)});
        }
    }
    EXPECT_EQ(border.begin()->first, -5);
    EXPECT_EQ(border.rbegin()->first, 29);
    EXPECT_EQ(context.at(-5, -4, 25, 20).size(), 1u);
    EXPECT_EQ(context.at(29, 20, 25, 20).size(), 1u);
    EXPECT_EQ(context.at(-5, -3, 25, 20).size(), 2u);  // top band and left band
    EXPECT_EQ(context.at(-5, 19, 25, 20).size(), 2u);  // bottom band and left band
    EXPECT_EQ(context.at(-5, 20, 25, 20).size(), 1u);
    EXPECT_EQ(context.at(-6, 0, 25, 20).size(), 0u);

    // Water: 7 x 5 pieces, 6 cells apart, on the floor plane.
    std::vector<FakeContext::piece_t> water;
    for (const auto& p : context.pieces)
        if (p.name == "cave\\cave_water01a") water.push_back(p);
    ASSERT_EQ(water.size(), 35u);
    EXPECT_FLOAT_EQ(water[0].x, -92.5f);  // (0 - 37 / 2) x 5
    EXPECT_FLOAT_EQ(water[0].z, 62.5f);   // (0 - (27 / 2 - 1)) x -5
    EXPECT_FLOAT_EQ(water[1].x, -62.5f);
    EXPECT_FLOAT_EQ(water[7].z, 32.5f);
    EXPECT_EQ(water[0].y, 0.0f);
    EXPECT_FLOAT_EQ(context.pieces[0].y, -0.05f);
}

TEST_F(FieldModelTest, MissingPiecesAndDescriptionsReportFailureAndLoadingGoesOn) {
    Pieces("dun", Kinds("rock", {5, 14}));
    stratum::floor_t& floor = Open(3, 2);  // cells 7 x 7
    context.describe = false;
    EXPECT_FALSE(floor.load_field_model(context, seed, 0, "dun\\rock"));
    ASSERT_EQ(context.defaults.size(), 1u);
    EXPECT_FLOAT_EQ(context.defaults[0][0], 0.87266463f);
    EXPECT_FLOAT_EQ(context.defaults[0][1], 70.0f);
    EXPECT_FLOAT_EQ(context.defaults[0][2], 0.43633232f);
    // Kinds without variants fall back to 14; no water without its piece.
    EXPECT_EQ(context.at(1, 1, 7, 7), std::vector<std::string>{"dun\\rock_14a"});
    EXPECT_EQ(context.at(3, 3, 7, 7), std::vector<std::string>{"dun\\rock_05a"});

    // With the description present, one piece that fails to load still fails the
    // result, and every other cell is loaded.
    FakeContext second;
    second.missing = {"dun\\rock_05a"};
    stratum::floor_holder_t again;
    ASSERT_TRUE(again.create({}, nullptr, nullptr, ROGUE::CreateOpenMap{3, 2}));
    EXPECT_FALSE(again.floor->load_field_model(second, seed, 0, "dun\\rock"));
    EXPECT_EQ(second.at(4, 2, 7, 7), std::vector<std::string>{"dun\\rock_05a"});
    EXPECT_EQ(second.pieces.size(), context.pieces.size());

    // A field without any tile piece loads only its description.
    FakeContext bare;
    EXPECT_TRUE(again.floor->load_field_model(bare, seed, 0, "empty"));
    EXPECT_TRUE(bare.pieces.empty());
    ASSERT_EQ(bare.description_paths.size(), 1u);
}

TEST_F(FieldModelTest, NamesThatAreNotPlainLoadNothing) {
    Pieces("cave", Kinds("cave", {5, 14}));
    stratum::floor_t& floor = Open(3, 2);
    for (const char* name : {"..\\cave", "cave\\..\\..\\x", "C:\\cave", "\\cave", "a/b"}) {
        FakeContext refused;
        EXPECT_FALSE(floor.load_field_model(refused, seed, 0, name)) << name;
        EXPECT_TRUE(refused.pieces.empty());
        EXPECT_TRUE(refused.description_paths.empty());
        EXPECT_EQ(refused.defaults.size(), 1u);
    }
}

// A 4 x 1 corridor row between two rooms: the corridor cells take corridor pieces by
// their open sides, and walls beside a corridor take the corridor-style kinds.
TEST_F(FieldModelTest, CorridorStylePicksPiecesByTheOpenSides) {
    Pieces("tun", Kinds("tun", {2, 4, 5, 6, 8, 14}));
    Pieces("tun", {"tun_bg05a", "tun_bg01a", "tun_bg01b", "tun_bg03a", "tun_bg02a"});
    DrawnMap map{{
                     "##########",
                     "#11#######",
                     "#11....###",
                     "#11###.###",
                     "######.22#",
                     "########2#",
                     "##########",
                 },
                 {RoomBlock(1, {}), RoomBlock(2, {})},
                 2,
                 {{0, 0, 1, 1}, {1, 0, 1, 1}}};
    ASSERT_TRUE(holder.create({}, nullptr, nullptr, map));
    context.missing = {"tun\\tun_bg03b"};
    EXPECT_FALSE(holder.floor->load_field_model(context, seed, 0, "tun"));
    auto at = [&](int32_t x, int32_t y) { return context.at(x, y, 10, 7); };
    EXPECT_EQ(at(3, 2), std::vector<std::string>{"tun\\tun_bg01b"});  // E and W, only E a corridor
    EXPECT_EQ(at(4, 2), std::vector<std::string>{"tun\\tun_bg01a"});  // both corridors
    // The corner (6, 2) has floor W and S: piece 3 'b' is missing, so 5 'a' stands in.
    EXPECT_EQ(at(6, 2), (std::vector<std::string>{"tun\\tun_bg03b", "tun\\tun_bg05a"}));
    EXPECT_EQ(at(6, 3), std::vector<std::string>{"tun\\tun_bg02a"});  // N and S
    EXPECT_EQ(at(2, 2), std::vector<std::string>{"tun\\tun_05a"});    // a room cell
    // Walls beside the corridor's mouth into room 1 close the room's side (kind 6:
    // floor on the left, and the corridor around the corner opens into it); a wall
    // over the plain run stays kind 14, though the plain table would say 2.
    EXPECT_EQ(at(3, 1), std::vector<std::string>{"tun\\tun_06a"});
    EXPECT_EQ(at(3, 3), std::vector<std::string>{"tun\\tun_06a"});
    EXPECT_EQ(at(4, 1), std::vector<std::string>{"tun\\tun_14a"});
}

TEST_F(FieldModelTest, VariantModesDrawFromACopyOfTheSeed) {
    Pieces("var", {"var_05a", "var_05b", "var_05d", "var_14a"});  // 'd' after a gap is never used
    stratum::floor_t& floor = Open(3, 2);
    auto letters = [&](int32_t mode) {
        FakeContext c;
        EXPECT_TRUE(floor.load_field_model(c, seed, mode, "var"));
        std::string out;
        for (const auto& p : c.pieces)
            if (p.name.rfind("var\\var_05", 0) == 0) out += p.name.back();
        return out;
    };
    const std::string plain = letters(0);
    EXPECT_EQ(plain.size(), 6u);
    EXPECT_EQ(plain.find('d'), std::string::npos);
    EXPECT_EQ(letters(0), plain);  // the seed is only read

    // Reference draws: mode 0 takes uniform_int(0, 1) per floor cell; kind 14 has one
    // variant and takes none.
    ROGUE::xorshift128_t engine{seed};
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += static_cast<char>('a' + ROGUE::uniform_int(0, 1, engine));
    EXPECT_EQ(plain, expected);

    // Mode 1: a redraw while the last variant repeats (the first compared with 'a').
    engine = ROGUE::xorshift128_t{seed};
    expected.clear();
    int32_t last = 0;
    for (int i = 0; i < 6; ++i) {
        int32_t v = ROGUE::uniform_int(0, 1, engine);
        for (int r = 0; v == last && r < 3; ++r) v = ROGUE::uniform_int(0, 1, engine);
        last = v;
        expected += static_cast<char>('a' + v);
    }
    EXPECT_EQ(letters(1), expected);

    // Mode 2: a 53-bit real from two draws decides 'a' or 'b'.
    engine = ROGUE::xorshift128_t{seed};
    expected.clear();
    for (int i = 0; i < 6; ++i) {
        const double d1 = engine(), d2 = engine();
        expected += (d1 + d2 * 4294967296.0) / 18446744073709551616.0 < 0.5 ? 'a' : 'b';
    }
    EXPECT_EQ(letters(2), expected);
}

TEST_F(FieldModelTest, AllTwentySixLettersCount) {
    std::vector<std::string> names{"abc_14a"};
    for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string("abc_05") + c);
    Pieces("abc", names);
    stratum::floor_t& floor = Open(30, 1);
    EXPECT_TRUE(floor.load_field_model(context, seed, 0, "abc"));
    std::set<char> seen;
    for (const auto& p : context.pieces)
        if (p.name.rfind("abc\\abc_05", 0) == 0) seen.insert(p.name.back());
    EXPECT_GT(seen.size(), 15u);
    EXPECT_TRUE(seen.count('z') || seen.count('y') || seen.count('x'));
}

}  // namespace
}  // namespace quenlow::battle_testing
