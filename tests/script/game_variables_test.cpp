// The named and global game variables, the memory variable names and the "SCR "
// chunk they are saved in.
#include "engine/script/game_variables.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "tests/script/script_fixture.h"

namespace quenlow::script_testing {
namespace game_variables_test {

using Bytes = std::vector<uint8_t>;

// Builds the 12-byte head: four magic bytes, then 1 and `total` as 32-bit values, low byte first.
// `total` counts the head itself, so a chunk without entries has 12, and a total of 22 puts hex 16
// 00 00 00 at offsets 8 to 11. `magic` needs at least four characters, since four are copied.
Bytes Head(uint32_t total, const char* magic = "SCR ") {
    Bytes b(magic, magic + 4);
    for (uint32_t v : {1u, total})
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}

// An entry takes the name's length plus 9 bytes: the name, a zero byte and the cell, low byte
// first. The length in the head is not touched, so the caller has to pass Head a total that
// already counts the entry.
void AppendEntry(Bytes& b, const std::string& name, NamedVarCell cell) {
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(cell >> (8 * i)));
}

class GameVariablesTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ClearNamedVariables();
        GlobalVariables().clear();
        MemoryVariableNames().clear();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        // Stopping the engine does not empty these two, so without this they would carry over into
        // later tests.
        GlobalVariables().clear();
        MemoryVariableNames().clear();
    }
};

TEST_F(GameVariablesTest, OneCellReadThreeWays) {
    EXPECT_EQ(GetNamedVarInt("absent"), 0);
    EXPECT_EQ(GetNamedVar64("absent"), 0.0);
    EXPECT_EQ(GetNamedVarBits("absent"), 0u);
    EXPECT_FALSE(HasNamedVar("absent"));

    SetNamedVar64("v", 1.5);
    EXPECT_EQ(GetNamedVar64("v"), 1.5);
    SetNamedVar("v", -5);  // overwrites all 8 bytes: the high half becomes 0
    EXPECT_EQ(GetNamedVarInt("v"), -5);
    EXPECT_EQ(GetNamedVarBits("v"), 0x00000000FFFFFFFBull);
    // The integer's bytes read as a double: a tiny subnormal, not -5.
    const double as_double = GetNamedVar64("v");
    // The bits 0x00000000FFFFFFFB have a zero exponent field, so the double is 4294967291 *
    // 2^-1074, about 2.1e-314.
    EXPECT_GT(as_double, 0.0);
    EXPECT_LT(as_double, DBL_MIN);

    SetNamedVarBits("pair", MakeCell(7, -2));
    EXPECT_EQ(CellFirst(GetNamedVarBits("pair")), 7);
    EXPECT_EQ(CellSecond(GetNamedVarBits("pair")), -2);
    EXPECT_EQ(GetNamedVarInt("pair"), 7);

    // Names are compared byte by byte: case matters.
    EXPECT_EQ(GetNamedVarInt("V"), 0);
    EraseNamedVar("v");
    EXPECT_FALSE(HasNamedVar("v"));
}

TEST_F(GameVariablesTest, StoppingTheEngineErasesNamedVariablesButKeepsGlobalOnes) {
    Start();
    SetNamedVar("Result", 3);
    GlobalVariables()["kept"] = MakeCell(9, 0);
    StopScriptEngine();
    EXPECT_TRUE(NamedVariables().empty());
    // operator[] adds a zero cell for a missing name, so a lost "kept" would show up here as 0.
    EXPECT_EQ(CellFirst(GlobalVariables()["kept"]), 9);
}

TEST_F(GameVariablesTest, MemoryNamesAreListedOnceInTheOrderAdded) {
    // Added before the first start, so it comes ahead of the defaults.
    AddMemoryVariableName("Mine");
    Start();
    StopScriptEngine();
    Start();  // every start adds the defaults again; none is listed twice
    AddMemoryVariableName("MazeID");
    AddMemoryVariableName("mazeid");
    EXPECT_EQ(MemoryVariableNames(), (std::vector<std::string>{"Mine", "SystemFlag", "CompleteFlag",
                                                               "MazeClear", "MazeID", "mazeid"}));
}

TEST_F(GameVariablesTest, AChunkHoldsEveryVariableInNameOrder) {
    NamedVarMap map{{"b", MakeCell(2, 0)}, {"a", 0x1122334455667788ull}, {"\x82\xa0", MakeCell(-1, -1)}};
    Bytes chunk{0xEE};  // appended after what is there
    ASSERT_TRUE(WriteVariableChunk(chunk, map));

    Bytes expected{0xEE};
    // 12 for the head, 10 each for "a" and "b" and 11 for the two-byte name make 43. The 0xEE byte
    // in front is not counted.
    const Bytes head = Head(12 + (1 + 1 + 8) * 2 + (2 + 1 + 8));
    expected.insert(expected.end(), head.begin(), head.end());
    AppendEntry(expected, "a", 0x1122334455667788ull);
    AppendEntry(expected, "b", MakeCell(2, 0));
    AppendEntry(expected, "\x82\xa0", MakeCell(-1, -1));  // bytes as unsigned: after ASCII
    EXPECT_EQ(chunk, expected);

    NamedVarMap back{{"stale", 1}};
    // The reader expects the magic at the first byte, so the 0xEE byte is skipped. "stale" has to
    // be gone afterwards: reading replaces the map and does not merge into it.
    ASSERT_TRUE(ReadVariableChunk(back, std::span<const uint8_t>(chunk).subspan(1)));
    EXPECT_EQ(back, map);

    // An empty map still gives a valid chunk, the head alone. Reading it succeeds, so an empty
    // result by itself does not mean failure.
    Bytes empty;
    ASSERT_TRUE(WriteVariableChunk(empty, {}));
    EXPECT_EQ(empty, Head(12));
    EXPECT_TRUE(ReadVariableChunk(back, empty));
    EXPECT_TRUE(back.empty());
}

TEST_F(GameVariablesTest, ANameWithAZeroByteIsLeftOutOfTheChunk) {
    // The length 3 keeps the zero byte, which would otherwise end the string. In a chunk this name
    // would read back as "x", with 'y' taken as the first byte of its cell.
    NamedVarMap map{{std::string("x\0y", 3), 1}, {"z", 2}};
    Bytes chunk;
    ASSERT_TRUE(WriteVariableChunk(chunk, map));
    NamedVarMap back;
    ASSERT_TRUE(ReadVariableChunk(back, chunk));
    EXPECT_EQ(back, (NamedVarMap{{"z", 2}}));
}

TEST_F(GameVariablesTest, TheLengthFieldBoundsTheEntries) {
    // 22 bytes cover the head and "k", while the vector grows to 36 with the second entry.
    Bytes chunk = Head(12 + 2 + 8);
    AppendEntry(chunk, "k", 5);
    AppendEntry(chunk, "after", 6);  // past the length: not part of the chunk
    NamedVarMap back;
    ASSERT_TRUE(ReadVariableChunk(back, chunk));
    EXPECT_EQ(back, (NamedVarMap{{"k", 5}}));
}

struct BadChunk {
    const char* what;
    Bytes bytes;
};

std::vector<BadChunk> BadChunks() {
    std::vector<BadChunk> cases;
    Bytes good = Head(12 + 2 + 8);
    AppendEntry(good, "k", 5);

    // Ten bytes end in the middle of the length field, which lies at offsets 8 to 11.
    cases.push_back({"shorter than its head", Bytes(good.begin(), good.begin() + 10)});
    Bytes length_past_end = good;
    length_past_end[8] = 12 + 2 + 8 + 1;
    cases.push_back({"length past the bytes", length_past_end});
    Bytes length_inside_head = good;
    length_inside_head[8] = 11;
    cases.push_back({"length inside the head", length_inside_head});
    // The length of 15 agrees with the bytes present, so the missing zero byte is the one thing
    // wrong.
    Bytes no_terminator = Head(12 + 3);
    no_terminator.insert(no_terminator.end(), {'a', 'b', 'c'});
    cases.push_back({"name without terminator", no_terminator});
    Bytes short_cell = good;
    // Length and size both become 21, leaving 7 bytes for the cell.
    short_cell[8] = 12 + 2 + 7;
    short_cell.pop_back();
    cases.push_back({"cell cut short", short_cell});
    Bytes huge = good;
    // Sets the top byte of the length, giving 0xFF000016. An end position computed from it in 32
    // bits could wrap round and look small.
    huge[11] = 0xFF;
    cases.push_back({"length of 4 GB", huge});
    return cases;
}

TEST_F(GameVariablesTest, AMalformedChunkIsRefusedWithoutReadingOrWritingPastIt) {
    for (BadChunk& c : BadChunks()) {
        SCOPED_TRACE(c.what);
        log.clear();
        NamedVarMap back{{"stale", 1}};
        EXPECT_FALSE(ReadVariableChunk(back, c.bytes));
        EXPECT_TRUE(back.empty());
        EXPECT_TRUE(log.contains("error: ReadVariableChunk"));

        const Bytes before = c.bytes;
        // "k" is the entry name in most cases, and "a" and "ab" are the beginnings of the
        // unterminated "abc", so a patch made before the bounds are checked would change the
        // bytes.
        EXPECT_FALSE(UpdateVariableChunk(c.bytes, NamedVarMap{{"k", 99}, {"a", 99}, {"ab", 99}}));
        EXPECT_EQ(c.bytes, before);
    }
}

TEST_F(GameVariablesTest, AnotherMagicEmptiesTheTargetAndIsRefused) {
    Bytes chunk = Head(12 + 2 + 8, "SCR_");
    AppendEntry(chunk, "k", 5);
    NamedVarMap back{{"stale", 1}};
    EXPECT_FALSE(ReadVariableChunk(back, chunk));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(UpdateVariableChunk(chunk, NamedVarMap{{"k", 1}}));
}

TEST_F(GameVariablesTest, UpdatingPatchesKnownNamesInPlace) {
    Bytes chunk;
    ASSERT_TRUE(WriteVariableChunk(chunk, {{"MazeID", 1}, {"SystemFlag", 2}}));
    const size_t size = chunk.size();

    // With nothing to patch the update reports false, even though the chunk is sound.
    EXPECT_FALSE(UpdateVariableChunk(chunk, {}));
    // One name found in the chunk is enough for success; the unknown name is not added, so the
    // size stays the same.
    ASSERT_TRUE(UpdateVariableChunk(chunk, {{"SystemFlag", MakeCell(-7, 3)}, {"NotInChunk", 4}}));
    EXPECT_EQ(chunk.size(), size);
    NamedVarMap back;
    ASSERT_TRUE(ReadVariableChunk(back, chunk));
    EXPECT_EQ(back, (NamedVarMap{{"MazeID", 1}, {"SystemFlag", MakeCell(-7, 3)}}));
}

}  // namespace
}  // namespace quenlow::script_testing
