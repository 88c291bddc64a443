// Sprite files: scripts compiled to command words, the section layouts of every
// version, sharing and names, and files that break the format's limits, truncated
// or corrupt.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "graphics/sprite_data.h"
#include "tests/graphics/sprite_fixture.h"
#include "tests/support/log_capture.h"

namespace graphics_test {
namespace sprite_file_test {

using Words = std::vector<uint16_t>;

// Tests the sprite format at two levels. Compile runs the script compiler alone, handing out sound
// slots 0, 1, 2 in order of appearance and -1 for the name "gone", and returns the command words
// with the optional counts. The SpriteTest cases write whole files into the sandbox, load them
// through ISprite::CreateFromFile and inspect the parsed data, the log and the list of loaded
// files. Loaded data is shared by file name and lives as long as a sprite holds it, so a test that
// rewrites a file must first let go of the sprite loaded from it.
Words Compile(const std::string& script, bool float_moves = false, bool* ok = nullptr,
              int32_t* frames = nullptr, int32_t* total = nullptr) {
    int next_slot = 0;
    auto slots = [&next_slot](const std::string& name) { return name == "gone" ? -1 : next_slot++; };
    CompiledScript out;
    const char* error = nullptr;
    const bool compiled =
        CompileSpriteScript(script.data(), script.size(), float_moves, slots, 32768, &out, &error);
    if (ok) *ok = compiled;
    if (frames) *frames = out.frame_count;
    if (total) *total = out.total_ms;
    return out.words;
}

TEST(SpriteScript, CompilesToTheCommandWords) {
    struct Case {
        const char* script;
        Words words;
    };
    // The words read as follows: 0xFFFE sets the frame time, 0xFFFD opens a frame list and 0xFF01
    // closes it, 0xFF03 is a label counted from a = 0, 0xFF04 a sound slot, 0xFFFC a movement and
    // 0xFFFF the end. Operands may equal command words: "m-3" stores 0xFFFD, the 16-bit form of
    // -3. Words therefore have to be read in order, with the operand count of each command.
    const Case cases[] = {
        {"s50 p1-3(step)4 m8,0", {0xFFFE, 50, 0xFFFD, 1, 2, 3, 0xFF04, 0, 4, 0xFF01, 0xFFFC, 8, 0, 0xFFFF}},
        {"p1-3", {0xFFFD, 1, 2, 3, 0xFF01, 0xFFFF}},
        {"p5-3", {0xFFFD, 5, 0xFF01, 0xFFFF}},
        {"p-2", {0xFFFD, 1, 2, 0xFF01, 0xFFFF}},
        {"p--5", {0xFFFD, 0xFF01, 0xFFFF}},
        {"p1 a b(se1) 2", {0xFFFD, 1, 0xFF03, 0, 0xFF03, 1, 0xFF04, 0, 2, 0xFF01, 0xFFFF}},
        {"p1 (gone) 2", {0xFFFD, 1, 2, 0xFF01, 0xFFFF}},  // a sound that did not load is left out
        {"p1,2\np3", {0xFFFD, 1, 2, 0xFF01, 0xFFFD, 3, 0xFF01, 0xFFFF}},
        {"P1 Z S10 p2.7", {0xFFFD, 1, 0xFF03, 25, 0xFF01, 0xFFFE, 10, 0xFFFD, 2, 0xFF01, 0xFFFF}},
        {"p1 s10 Z", {0xFFFF}},  // a letter at the top level empties the animation
        {"s-5 p1", {0xFFFE, 0xFFFB, 0xFFFD, 1, 0xFF01, 0xFFFF}},
        {"p1 m-3,  ,4", {0xFFFD, 1, 0xFF01, 0xFFFC, 0xFFFD, 4, 0xFFFF}},
        {"m 4", {0xFFFC, 0, 4, 0xFFFF}},
        {"p1 m1,2,3", {0xFFFF}},  // a third number is no command: the animation is empty
        {"m 4,2", {0xFFFF}},
        {"p1 x", {0xFFFD, 1, 0xFF03, 23, 0xFF01, 0xFFFF}},
        {"p1 #", {0xFFFF}},
        {"p1 1.", {0xFFFF}},  // a "." must be followed by a digit
        {"p65279", {0xFFFD, 65279, 0xFF01, 0xFFFF}},
        {"", {0xFFFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(Compile(c.script), c.words) << c.script;

    int32_t frames = 0, total = 0;
    Compile("s50 p1-3(step)4 m8,0", false, nullptr, &frames, &total);
    // Frames 1 to 3 and 4 make four, at 50 ms each 200 ms; the movement adds no time.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(total, 200);
    // An emptied animation keeps what was counted before the stray character.
    Compile("p1-3 #", false, nullptr, &frames, &total);
    EXPECT_EQ(frames, 3);
    // No "s" precedes the list, so its three frames count at the default of 20 ms each.
    EXPECT_EQ(total, 60);
}

TEST(SpriteScript, FloatMovementsTakeThreeNumbers) {
    const Words w = Compile("p1 m1.5,-2 0.25", true);
    // Three words for the list, 0xFFFC, two words for each of the three floats, and the final
    // 0xFFFF: 3 + 1 + 6 + 1 = 11.
    ASSERT_EQ(w.size(), 11u);
    EXPECT_EQ(w[3], 0xFFFC);
    float f[3];
    // The floats lie inside a vector of 16-bit words, so they are copied out; reading them through
    // a cast pointer would break the aliasing rules.
    std::memcpy(f, &w[4], 12);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], -2.0f);
    EXPECT_EQ(f[2], 0.25f);
}

TEST(SpriteScript, RefusesWhatBreaksTheFormatsLimits) {
    // 65280 is 0xFF00, one above the highest frame number accepted, which keeps frame numbers
    // clear of the command words from 0xFF01 up. In the last script either list would fit into the
    // 32768 words Compile allows, but the two together need over 60000.
    for (const char* script : {"p65280", "p1-65280", "p1(never closed", "p1-30000 p1-30000"}) {
        bool ok = true;
        Compile(script, false, &ok);
        EXPECT_FALSE(ok) << script;
    }
}

TEST_F(SpriteTest, EveryVersionFindsItsSections) {
    struct Case {
        const char* magic;
        uint32_t float_moves;
        size_t lists;
    };
    for (const Case& c : {Case{"SPA2", 0, 0}, Case{"SPX0", 1, 0}, Case{"SPA3", 0, 3}, Case{"SPX4", 1, 3},
                          Case{"SPA5", 0, 3}, Case{"SPX5", 1, 3}}) {
        SpriteFile f = TwoCells({{"walk", "p1-2"}}, c.magic);
        if (c.lists) {
            // Version 3 lists hold exactly two values, and 0x7FFF7FFF ends a list early:
            // {0x7FFF7FFF, 5} loads as empty and {7, 0x7FFF7FFF} as {7}. The other versions store
            // a length, so both forms have to give the same three lists.
            const bool fixed = c.magic[3] == '3';
            f.point_lists = fixed
                                ? std::vector<std::vector<uint32_t>>{{0x7FFF7FFF, 5}, {7, 0x7FFF7FFF}, {1, 2}}
                                : std::vector<std::vector<uint32_t>>{{}, {7}, {1, 2}};
        }
        WriteSprite(c.magic, f);
        auto sprite = ISprite::CreateFromFile(c.magic, 1);
        ASSERT_TRUE(sprite) << c.magic;
        const SpriteData& d = *sprite->data;
        EXPECT_EQ(d.float_moves, c.float_moves);
        ASSERT_EQ(d.parts.size(), 4u);
        EXPECT_EQ(d.parts[2].offset_x, -8);
        // The right edge is x + w of the second cell, 8 + 8.
        EXPECT_EQ(d.parts[1].source.right, 16);
        ASSERT_EQ(d.point_lists.size(), c.lists);
        if (c.lists) {
            EXPECT_EQ(d.point_lists[0].count, 0);
            EXPECT_EQ(d.point_lists[1].values, std::vector<uint32_t>{7});
            EXPECT_EQ(d.point_lists[2].values, (std::vector<uint32_t>{1, 2}));
        }
        EXPECT_EQ(sprite->FindAnimation("WALK"), 0);
    }
}

TEST_F(SpriteTest, PartTransformsApplyByPositionWithinTheirFrame) {
    SpriteFile f = TwoCells({{"a", "p3"}}, "SPA5");
    SpriteFile::Transform second;
    second.frame = 3;
    second.position = 1;
    second.values[2] = 0.5f;
    SpriteFile::Transform past = second;  // frame 3 has two parts: position 2 is past them
    past.position = 2;
    past.values[2] = 9;
    SpriteFile::Transform nowhere = second;
    nowhere.frame = 7;
    // Frame 3 owns parts[2] and parts[3], so position 1 means parts[3]. The other two entries have
    // no part to apply to and must be skipped without failing the load; the 9 in "past" would show
    // up as a roll if it landed on a part.
    f.transforms = {second, past, nowhere};
    WriteSprite("moved", f);
    auto sprite = ISprite::CreateFromFile("moved", 1);
    ASSERT_TRUE(sprite);
    const auto& parts = sprite->data->parts;
    EXPECT_EQ(parts[2].roll, 0.0f);
    EXPECT_EQ(parts[3].roll, 0.5f);
    EXPECT_EQ(parts[0].roll, 0.0f);
    EXPECT_EQ(parts[3].sixth, 1.0f);
}

TEST_F(SpriteTest, LoadedFilesAreSharedAndNamesFindTheFirstAnimation) {
    WriteSprite("hero", TwoCells({{"Walk", "p1"}, {"WALK", "p2"}, {"run", "p1 (step) 2"}}));
    auto a = ISprite::CreateFromFile("hero", 1);
    // The same file in another case, so the second sprite takes the data already loaded and raises
    // its count.
    auto b = ISprite::CreateFromFile("HERO", 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->data, b->data);
    EXPECT_EQ(a->data->refcount, 2);
    EXPECT_EQ(a->FindAnimation("walk"), 0);
    // The length limits the comparison to "WALK", which finds the first of the two animations
    // whose names differ in case alone.
    EXPECT_EQ(a->FindAnimation("WALKING", 4), 0);
    EXPECT_EQ(a->FindAnimation("missing"), -1);
    EXPECT_EQ(a->data->animations[1].name, "WALK");
    EXPECT_EQ(a->data->sound_count, 1);
    // Two sprites were created, but the sound was loaded once, together with the shared data.
    ASSERT_EQ(sounds_.loaded.size(), 1u);
    EXPECT_NE(sounds_.loaded[0].find("step"), std::string::npos);
    // The record: size word, the name padded to an even length, then the commands.
    const SpriteAnimation& run = a->data->animations[2];
    // In bytes: 2 for the size word, 4 for "run" with its terminator, and seven command words
    // (0xFFFD, 1, 0xFF04, 0, 2, 0xFF01, 0xFFFF), 20 in all.
    EXPECT_EQ(run.record[0], 2 + 4 + 2 * 7);
    EXPECT_EQ(std::memcmp(run.record + 1, "run", 4), 0);
    // One size word and two words of name come before the commands.
    EXPECT_EQ(run.commands, run.record + 3);
    b.reset();
    EXPECT_EQ(a->data->refcount, 1);
    a.reset();
    // Releasing the last sprite takes the file out of the list of loaded data.
    EXPECT_TRUE(SpriteDataList().empty());
}

// Two files whose names differ in a katakana whose trail bytes read as 'A' and 'a'
// ("\x83\x41", "\x83\x61") are two files, not one name in two cases.
TEST_F(SpriteTest, FilesWhoseNamesDifferInATrailByteAreNotShared) {
    WriteSprite("\u30a2", TwoCells({{"stand", "p1"}}));
    WriteSprite("\u30c2", TwoCells({{"run", "p2"}}));
    // These are the Shift-JIS bytes of the two names. Folding case byte by byte would turn 0x61
    // into 0x41 and find the first file again.
    auto a = ISprite::CreateFromFile("\x83\x41", 1);
    auto b = ISprite::CreateFromFile("\x83\x61", 1);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->data, b->data);
    EXPECT_EQ(a->FindAnimation("stand"), 0);
    EXPECT_EQ(b->FindAnimation("run"), 0);
}

// Refusals the format's limits call for, each with a log line.
TEST_F(SpriteTest, FilesPastTheFormatsLimitsAreRefusedWithALogLine) {
    SpriteFile base = TwoCells({{"a", "p1"}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Each edit breaks one rule in a copy of the base file. Texture index 1 is one past the sole
    // texture, and names of 252 and 32 characters fill their fields and leave no room for a
    // terminator.
    const std::pair<const char*, std::function<void(SpriteFile&)>> edits[] = {
        {"257 textures",
         [](SpriteFile& f) {
             f.textures.assign(257, {"cells.png", 0});
         }},
        {"part texture index", [](SpriteFile& f) { f.parts[1].texture = 1; }},
        {"unterminated texture name", [](SpriteFile& f) { f.textures[0].name = std::string(252, 'x'); }},
        {"texture outside the folder", [](SpriteFile& f) { f.textures[0].name = "..\\..\\secret.png"; }},
        {"unterminated animation name", [](SpriteFile& f) { f.animations[0].name = std::string(32, 'n'); }},
        {"unclosed sound name", [](SpriteFile& f) { f.animations[0].script = "p1(step"; }},
        {"frame 65280", [](SpriteFile& f) { f.animations[0].script = "p65280"; }},
        {"64 KiB of commands",
         [](SpriteFile& f) {
             // Each script compiles to 20003 words and would fit alone; together they pass 32768
             // words, so the limit holds for the file and not for one animation.
             f.animations = {{"a", "p1-20000"}, {"b", "p1-20000"}};
         }},
    };
    for (const auto& [what, edit] : edits) {
        SpriteFile f = base;
        edit(f);
        cases.push_back({what, f.Bytes()});
    }
    {
        std::string bytes = base.Bytes();
        // The file ends with the entry's offset and length, two bytes each, and the two-byte
        // script "p1". Stepping back 2 + 4 reaches the offset's low byte, and + 1 its high byte.
        // The offset becomes at least 0x7F00 (32512) in a file of a few hundred bytes.
        bytes[bytes.size() - 2 - 4 + 1] = 0x7F;  // the high byte of the script's offset
        cases.push_back({"script offset past the end", bytes});
    }
    {
        std::string bytes = base.Bytes();
        bytes[4] = static_cast<char>(0xFF);
        bytes[5] = static_cast<char>(0xFF);  // texture count -1
        cases.push_back({"negative count", bytes});
    }
    {
        SpriteFile f = base;
        f.magic = "SPA5";
        std::string bytes = f.Bytes();
        // The table starts at byte 12, after the magic and four counts. Entry 3 is the part
        // section, and its highest byte puts the offset beyond 1 GiB while it stays positive as a
        // signed number.
        bytes[12 + 4 * 3 + 3] = 0x40;  // part section far past the end
        cases.push_back({"section offset", bytes});
    }
    for (const Case& c : cases) {
        WriteSpriteBytes("bad", c.bytes);
        testing_support::LogCapture log;
        EXPECT_FALSE(ISprite::CreateFromFile("bad", 1)) << c.what;
        EXPECT_TRUE(log.contains("LoadSpriteFile") || log.contains("D3DTexture"))
            << c.what << ": " << log.text();
        // A refused file must leave no entry behind, or a later load of the same name could share
        // it.
        EXPECT_TRUE(SpriteDataList().empty()) << c.what;
    }
    // Files that are no sprite files, or whose picture is missing, are named with the reason.
    const std::pair<std::string, const char*> refusals[] = {
        {"SPA6" + std::string(40, '\0'), "unknown sprite file version"},
        {"\x93\x11\xC2random bytes of a sprite file", "not a sprite file (wrong magic)"},
        {"", "file shorter than its header"},
    };
    // The forty zeros after "SPA6" complete its header, so the version is the reason for the
    // refusal and not the length.
    for (const auto& [bytes, reason] : refusals) {
        WriteSpriteBytes("bad", bytes);
        testing_support::LogCapture log;
        EXPECT_FALSE(ISprite::CreateFromFile("bad", 1)) << reason;
        EXPECT_TRUE(log.contains(std::string("LoadSpriteFile: ") + reason + " \"")) << log.text();
        EXPECT_TRUE(log.contains("bad.spr\"")) << log.text();
    }
    {
        SpriteFile f = base;
        f.textures[0].name = "absent.png";
        WriteSprite("bad", f);
        testing_support::LogCapture log;
        EXPECT_FALSE(ISprite::CreateFromFile("bad", 1));
        EXPECT_TRUE(log.contains("LoadSpriteFile: texture cannot be loaded: ")) << log.text();
        EXPECT_TRUE(log.contains("absent.png \"")) << log.text();
    }
    EXPECT_FALSE(ISprite::CreateFromFile("missing", 1));
}

TEST_F(SpriteTest, TruncatedAndCorruptFilesNeverReadPastTheirData) {
    SpriteFile f = TwoCells({{"walk", "s40 p1-2 a (step) m4,0"}, {"idle", "p3"}}, "SPA5");
    // Together with the transform below, this gives the version 5 file data in every section, so
    // the cuts and changed bytes reach each kind of reader.
    f.point_lists = {{1, 2, 3}, {}};
    SpriteFile::Transform t;
    t.frame = 3;
    f.transforms = {t};
    const std::string bytes = f.Bytes();
    WriteSpriteBytes("whole", bytes);
    // Held through the test, so that every load shares its texture.
    const auto whole = ISprite::CreateFromFile("whole", 1);
    ASSERT_TRUE(whole);
    // Every truncation cuts a section or the scripts at the end of the file.
    for (size_t n = 0; n < bytes.size(); ++n) {
        WriteSpriteBytes("cut", bytes.substr(0, n));
        EXPECT_FALSE(ISprite::CreateFromFile("cut", 1)) << n;
    }
    // Corrupt bytes: a load either succeeds or fails cleanly, and a loaded sprite plays.
    int loaded = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The header and table take 36 bytes and "cells.png" nine more, so the terminator is byte
        // 45 and padding runs from 46 to 287. The blend value at 288 is tested again.
        if (i >= 46 && i < 36 + 252) continue;  // the texture name's padding changes nothing
        // As the top byte of a signed value these give zero or a small number, a huge positive, a
        // huge negative and a negative close to zero.
        for (uint8_t v : {0x00, 0x7F, 0x80, 0xFF}) {
            std::string corrupt = bytes;
            corrupt[i] = static_cast<char>(v);
            WriteSpriteBytes("corrupt", corrupt);
            // Released at the end of each round. If it lived on, the next load of "corrupt" would
            // share the old data and never read the new bytes.
            auto sprite = ISprite::CreateFromFile("corrupt", 1);
            if (!sprite) continue;
            ++loaded;
            for (const auto& a : sprite->data->animations) {
                // Looping makes playback run through the end of the commands and back: 200 ms in
                // four steps is more than two passes of the intact "walk" at 80 ms.
                sprite->StartAnimation(&a, sprite_flag::kPlaying | sprite_flag::kLooping, 0);
                for (int k = 0; k < 4; ++k) sprite->Advance(0.05);
                sprite->Draw(true);
            }
        }
    }
    // Guards against a loop that passes because every changed file was refused.
    EXPECT_GT(loaded, 0);
    // Just the data of "whole" is left; neither the refused nor the released files stay listed.
    EXPECT_EQ(SpriteDataList().size(), 1u);
}

}  // namespace
}  // namespace graphics_test
