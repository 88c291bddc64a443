// The editor disguise's memo: every encoding the file may be in reads as the same
// text, saving keeps every letter typed (UTF-8 with its mark, CR LF), and a file that
// could not be read is never saved over.
#include "app/memo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "tests/support/sandbox.h"

namespace memo_test {

namespace app = quenlow::app;

std::string MemoFile() {
    return platform::os::NativePath(
        platform::os::Utf8FromWide(GetDataPathW(g_save_path_table, 0, L"memo.txt")));
}

void WriteMemoFile(const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(MemoFile()).parent_path());
    std::ofstream(MemoFile(), std::ios::binary) << bytes;
}

TEST(MemoTest, EveryEncodingReadsAsTheSameText) {
    using s = std::string;
    const s expected = "a\r\n\xE3\x81\x82\r\nb\r\n";  // "a", "あ", "b"
    const s cases[] = {
        "a\n\x82\xa0\rb\r\n",  // the narrow text of older runs, mixed line ends
        "\xEF\xBB\xBF"
        "a\n\xE3\x81\x82\nb\n",  // UTF-8 with mark
        s("\xFF\xFE"
          "a\0\n\0\x42\x30\n\0b\0\n\0",
          14),                                                                    // UTF-16 LE
        s("\xFE\xFF\0a\0\n\x30\x42\0\n\0b\0\n", 14),                              // UTF-16 BE
        s("\xFF\xFE\0\0a\0\0\0\n\0\0\0\x42\x30\0\0\n\0\0\0b\0\0\0\n\0\0\0", 28),  // UTF-32 LE
        s("\0\0\xFE\xFF\0\0\0a\0\0\0\n\0\0\x30\x42\0\0\0\n\0\0\0b\0\0\0\n", 28),  // UTF-32 BE
        "a\n\xE3\x81\x82\nb\n",  // UTF-8 without the mark, as another editor saves it
    };
    for (const s& bytes : cases) EXPECT_EQ(app::DecodeMemo(bytes), expected) << bytes.size();
    EXPECT_EQ(app::DecodeMemo(""), "");
    EXPECT_EQ(app::DecodeMemo("x"), "x");
    EXPECT_EQ(app::DecodeMemo("\xCE\xAC \xE3\x81\x82"), "\xCE\xAC \xE3\x81\x82");  // "ά あ"
    bool unreadable = true;
    EXPECT_EQ(app::DecodeMemo("\x82\xa0", &unreadable), "\xE3\x81\x82");
    EXPECT_FALSE(unreadable);
    // Neither UTF-8 nor Shift-JIS (a lead byte with no trail).
    EXPECT_EQ(app::DecodeMemo("ab\x81", &unreadable), "");
    EXPECT_TRUE(unreadable);
}

TEST(MemoTest, SavedWithEveryLetterAndNeverOverAnUnreadableFile) {
    testing_support::Sandbox sandbox;
    InstallFileIdTables();
    ResetLogPathForTests();
    app::g_memo = {};
    WriteMemoFile("\xEF\xBB\xBFx\ny");
    std::string text;
    ASSERT_TRUE(app::LoadMemo(&text));
    EXPECT_EQ(text, "x\r\ny");
    // Letters the game's own narrow text lacks are kept, in the run and in the file.
    const std::string typed = "Grüße\ncrème brûlée\rΩ 買い物";
    const std::string kept = "Grüße\r\ncrème brûlée\r\nΩ 買い物";
    ASSERT_TRUE(app::SaveMemo(typed));
    std::ifstream in(MemoFile(), std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), "\xEF\xBB\xBF" + kept);
    app::g_memo = {};  // the next start reads the file
    ASSERT_TRUE(app::LoadMemo(&text));
    EXPECT_EQ(text, kept);

    // The run keeps the text even when the file goes away.
    ASSERT_TRUE(app::SaveMemo(text));
    std::filesystem::remove(MemoFile());
    ASSERT_TRUE(app::LoadMemo(&text));
    EXPECT_EQ(text, kept);

    // A memo in no encoding the memo knows comes back as unreadable and is never saved
    // over: what the player wrote stays in the file.
    app::g_memo = {};
    WriteMemoFile("kept\x81");
    EXPECT_FALSE(app::LoadMemo(&text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(app::SaveMemo("typed"));
    {
        std::ifstream kept(MemoFile(), std::ios::binary);
        std::stringstream bytes;
        bytes << kept.rdbuf();
        EXPECT_EQ(bytes.str(), "kept\x81");
    }
    std::filesystem::remove(MemoFile());

    // A memo that exists but cannot be read stays as it is.
    app::g_memo = {};
    std::filesystem::create_directories(MemoFile());
    EXPECT_FALSE(app::LoadMemo(&text));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(app::SaveMemo("typed"));
    EXPECT_TRUE(std::filesystem::is_directory(MemoFile()));
    app::g_memo = {};
    ResetLogPathForTests();
}

}  // namespace memo_test
