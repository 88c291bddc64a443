// The game's message boxes: their lines and buttons, where the cursor starts, what
// cancelling, the hot keys and the space bar answer, and how a box looks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "menu/menu2.h"
#include "platform/input/fake_input.h"
#include "system/messagebox.h"
#include "tests/graphics/golden.h"
#include "tests/system/toplevel_fixture.h"

namespace quenlow::system {
namespace message_boxes_test {

using toplevel_testing::ToplevelTest;

// The captions are raw bytes, so comparing them with an item's text does not depend on how this
// source file is encoded. The line-cutting test also relies on this one being four bytes long, two
// double-byte characters.
constexpr const char* kYes = "\x82\xcd\x82\xa2";
constexpr const char* kNo = "\x82\xa2\x82\xa2\x82\xa6";
constexpr const char* kCancel = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";
constexpr const char* kOk = "\x82\x6e\x82\x6a";

class MessageBoxTest : public ToplevelTest {
protected:
    // Clearing first means the list holds only what the newest box answers. The callback keeps a
    // pointer to the fixture, so a box must not answer after its test has ended.
    std::shared_ptr<messagebox_t> Open(uint32_t type, const char* text = "Overwrite?") {
        answers.clear();
        return OpenMessageBox(false, text, nullptr, type, [this](int a) { answers.push_back(a); });
    }
    // A row without an item gives an empty string, which fails the comparison instead of
    // dereferencing null.
    static std::string CursorText(messagebox_t& box) {
        const menu2::CMenu2Item* item = box.list().GetItem({0, box.cursor_row()});
        return item ? item->text : std::string();
    }
    std::vector<int> answers;
};

TEST_F(MessageBoxTest, TheCursorStartsOnTheLastButtonOrTheOneTheCodeNames) {
    // The low digit picks the button set and the hundreds digit names the starting button. With
    // set 3, 0x103 names the second button, No, and 0x203 the third, Cancel. 0x303 names a fourth,
    // which the set lacks, so the cursor falls back to the last one. Without a hundreds digit it
    // starts on the last button too.
    const struct {
        uint32_t type;
        const char* expected;
    } cases[] = {
        {4, kNo},         {0x104, kNo},     {3, kCancel}, {0x103, kNo},
        {0x203, kCancel}, {0x303, kCancel}, {1, kCancel}, {7, kOk},
    };
    for (const auto& c : cases) {
        auto box = Open(c.type);
        EXPECT_EQ(CursorText(*box), c.expected) << std::hex << c.type;
        box->close(false);
    }
}

TEST_F(MessageBoxTest, CancellingAnswersByTheButtonSet) {
    // An empty answer means that cancelling is refused and the box stays open. Set 3 answers 7
    // (No) although it has a Cancel button, and 0x10000004 answers like 4 but without the sound.
    const struct {
        uint32_t type;
        std::optional<int> answer;
        const char* sound;
    } cases[] = {
        {4, 7, "se002"},       {3, 7, "se002"},       {1, 2, "se002"}, {5, 2, "se002"},
        {2, std::nullopt, ""}, {7, std::nullopt, ""}, {0, 1, ""},      {0x10000004, 7, ""},
    };
    for (const auto& c : cases) {
        sounds.clear();
        auto box = Open(c.type);
        std::weak_ptr<messagebox_t> weak = box;
        box->list().Choose(false, std::nullopt, false);
        // The test's own reference has to go first, otherwise the weak pointer could never expire.
        box.reset();
        if (c.answer) {
            EXPECT_EQ(answers, std::vector<int>{*c.answer}) << std::hex << c.type;
            EXPECT_TRUE(weak.expired()) << "the box closes before its answer is given";
        } else {
            EXPECT_TRUE(answers.empty()) << std::hex << c.type;
            EXPECT_FALSE(weak.expired());
        }
        EXPECT_EQ(Sounds(), c.sound) << std::hex << c.type;
        // The boxes that refused to cancel are still open here and must not reach the next case.
        CloseAllToplevelMenus();
    }
}

TEST_F(MessageBoxTest, DecidingAnswersTheButtonUnderTheCursor) {
    auto box = Open(3);
    // The one-line text takes row 0, so the buttons begin at row 1.
    const int32_t yes_row = 1;
    box->list().Choose(true, menu2::grid_t{0, yes_row}, false);
    EXPECT_EQ(answers, std::vector<int>{6});
    // A decide without a row (on a text line) answers nothing.
    box = Open(4);
    box->list().Choose(true, std::nullopt, false);
    EXPECT_TRUE(answers.empty());
}

TEST_F(MessageBoxTest, HotKeysAnswerOnlyWhenPressedAfterTheBoxOpened) {
    input.Key(21, true);  // Y held while the box opens
    auto box = Open(4);
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(answers.empty());
    // The release gets a tick of its own, so that the later press counts as a new one.
    input.Key(21, false);
    ASSERT_TRUE(Tick());
    input.Key(30, true);  // A: no button answers 3 here
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(answers.empty());
    // Key 30 is still down here, so a held key that matches no button must not block Y.
    input.Key(21, true);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(answers, std::vector<int>{6});
    input.Key(21, false);
    input.Key(30, false);
}

// On a German keyboard the key that prints Y stands where a US Z does: it answers Yes
// (the quit question's Y quits), and the key that prints Z answers nothing.
TEST_F(MessageBoxTest, HotKeysAreTheKeysThatPrintTheirLettersUnderThePlayersLayout) {
    platform::input::fake_input_system_t layout;
    layout.use_german_layout();
    // These are key positions: 0x15 is 21, the key that answers Yes in the test above.
    constexpr uint8_t kGermanY = 0x2C, kGermanZ = 0x15;
    auto box = Open(4);
    ASSERT_TRUE(Tick());
    input.Key(kGermanZ, true);
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(answers.empty());
    input.Key(kGermanZ, false);
    input.Key(kGermanY, true);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(answers, std::vector<int>{6});
    input.Key(kGermanY, false);
}

TEST_F(MessageBoxTest, TheSpaceBarAnswersOnlyWhereItWentDown) {
    auto box = Open(4);
    ASSERT_TRUE(Tick());
    input.Key(57, true);
    ASSERT_TRUE(Tick());
    // The cursor moves from No up to Yes while the bar is down, so the release answers nothing.
    // The second press starts and ends on Yes and gives 6.
    box->list().SelectItem({0, box->cursor_row() - 1}, false);
    input.Key(57, false);
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(answers.empty());
    input.Key(57, true);
    ASSERT_TRUE(Tick());
    input.Key(57, false);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(answers, std::vector<int>{6});
}

TEST_F(MessageBoxTest, LinesDropBlanksAndALongLineIsCutOnACharacterBoundary) {
    EXPECT_EQ(MessageBoxLines("\r\n\r\nword\r\n"), std::vector<std::string>{"word"});
    EXPECT_EQ(MessageBoxLines(nullptr), std::vector<std::string>{" "});
    EXPECT_EQ(MessageBoxLines("a\rb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    // One ASCII byte, then double-byte characters: byte 4,095 would split one.
    std::string long_line = "x";
    while (long_line.size() < 5000) long_line += kYes;
    const std::vector<std::string> cut = MessageBoxLines(long_line.c_str());
    ASSERT_EQ(cut.size(), 1u);
    // 1 + 2 * 2047 = 4095, so the limit falls exactly between two characters.
    EXPECT_EQ(cut[0].size(), 4095u);
    long_line = "xy" + long_line.substr(1);
    // With two single bytes in front, 2 + 2 * 2046 = 4094. One more byte would be half a
    // character, so it is left out.
    EXPECT_EQ(MessageBoxLines(long_line.c_str())[0].size(), 4094u);
}

TEST_F(MessageBoxTest, WhileTheProgramEndsThePlatformsBoxAsks) {
    quitting = true;
    int asked = 0;
    ToplevelShell().native_box = [&](const std::string& text, const std::string&, uint32_t type) {
        ++asked;
        EXPECT_EQ(text, "Quit?");
        EXPECT_EQ(type, 4u);
        return 6;
    };
    auto box = Open(4, "Quit?");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(box->native());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, kMessageNativeAnswer);
    // Both message parameters are zero, so the 6 has to come from what the box kept, not from the
    // message.
    EXPECT_FALSE(FindProcessByName("SystemMenu")->OnWindowMessage(nullptr, kMessageNativeAnswer, 0, 0));
    EXPECT_EQ(answers, std::vector<int>{6});
}

TEST_F(MessageBoxTest, AYesNoQuestionOverTheFrozenScreen) {
    // A plain colour drawn before the box opens gives the picture a fixed background.
    BeginFrame(0xFF3060A0u);
    EndFrame();
    auto box =
        Open(4, "\x83\x5a\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48");  // "セーブしますか？"
    EXPECT_TRUE(graphics_test::MatchesGolden(DrawFrame(), "yes_no_box.png", 24, 120));
}

}  // namespace message_boxes_test
}  // namespace quenlow::system
