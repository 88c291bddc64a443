/*
 * Checks the logger, the HRESULT text lookup and the fixed-size formatters against exact expected
 * output. The logger tests share a fixture that collects debugger text through a hook and reads
 * the log file back from a sandbox, so both destinations can be compared. Text reaches the file
 * once GetLogPath has computed the path, so the tests that expect file output call it first. The
 * enable flag, the log path and the debugger hook are process-wide, so the fixture sets them
 * before a test and restores or resets them afterwards.
 */
#include "olib/log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "olib/file_ids.h"
#include "olib/log_stream.h"
#include "platform/os/debug_output.h"
#include "tests/support/sandbox.h"

namespace log_test {

// Relative to the sandbox root; its tail is the one PathIsTheLogFileInThePerUserFolder expects
// with backslashes.
constexpr const char* kLogFile = "documents/HalvessaWorks/ostralim_20_trial/ostralim_20.log";

// Captures the debugger output, points the folders at a sandbox and starts every
// test with the log path not yet computed and the log file empty.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before it is forced to 1, so TearDown can put back whatever value the process had.
        saved_enabled_ = g_log_enabled;
        g_log_enabled = 1;
        ResetLogPathForTests();
        InstallFileIdTables();
        sandbox_.WriteFile(kLogFile, "");
        // The lambda captures this, so TearDown has to put the old hook back before the fixture is
        // destroyed.
        old_hook_ = platform::os::SetDebugOutputHook([this](const char* text) {
            // ConcurrentLinesStayWhole logs from four threads, so the hook can run on several of
            // them at once.
            std::lock_guard lock(debug_mutex_);
            debug_.emplace_back(text);
        });
    }
    void TearDown() override {
        platform::os::SetDebugOutputHook(old_hook_);
        ResetLogPathForTests();
        g_log_enabled = saved_enabled_;
    }

    std::string LogFile() const { return sandbox_.ReadFile(kLogFile); }
    // Joins the captured pieces, which hides how many calls delivered them; a test that cares
    // about the number looks at debug_ itself.
    std::string Debug() {
        std::lock_guard lock(debug_mutex_);
        std::string all;
        for (const auto& piece : debug_) all += piece;
        return all;
    }

    testing_support::Sandbox sandbox_;
    std::mutex debug_mutex_;
    std::vector<std::string> debug_;

private:
    int saved_enabled_ = 1;
    std::function<void(const char*)> old_hook_;
};

TEST_F(LogTest, PathIsTheLogFileInThePerUserFolder) {
    std::wstring path = GetLogPath();
    const std::wstring tail = L"HalvessaWorks\\ostralim_20_trial\\ostralim_20.log";
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
    EXPECT_EQ(GetLogPath(), GetLogPath());  // one process-wide buffer
}

TEST_F(LogTest, LinesBeforeThePathIsKnownReachOnlyTheDebugger) {
    WriteLogText("early\r\n");
    EXPECT_EQ(Debug(), "early\r\n");
    EXPECT_EQ(LogFile(), "");

    // Called for its effect: from here on text also goes to the file. The early line is not
    // written there afterwards.
    GetLogPath();
    WriteLogText("late");
    EXPECT_EQ(LogFile(), "late");
    EXPECT_EQ(Debug(), "early\r\nlate");
}

TEST_F(LogTest, LinesAreAppendedWithCrLf) {
    GetLogPath();
    WriteLogLine("one %d", 1);
    WriteLogLineW(L"two %ls %d", L"\u65e5\u672c", 2);  // 日本 in Shift-JIS in the file
    WriteLogRaw("raw");
    // The percent sign arrives through an argument and must not be taken as a conversion by a
    // second formatting pass.
    WriteLogLine("%s", "100% live");
    // The two kanji become the byte pairs 93 FA and 96 7B. WriteLogRaw adds no line ending, so
    // "100% live" follows "raw" directly.
    EXPECT_EQ(LogFile(), "one 1\r\ntwo \x93\xfa\x96\x7b 2\r\nraw100% live\r\n");
    EXPECT_EQ(Debug(), LogFile());
}

// A letter the code page lacks (a folder in the player's own letters) is written so
// that it can be read back, and the rest of the line is kept.
TEST_F(LogTest, WideCharacterOutsideTheCodePageIsEscapedAndTheLineKept) {
    GetLogPath();
    WriteLogLineW(L"a%lsb", L"\U0001F600");
    WriteLogLineW(L"/home/%ls/", L"J\u00f6se \u65e5");
    EXPECT_EQ(LogFile(), "a\\U0001F600b\r\n/home/J\\u00F6se \x93\xfa/\r\n");
}

TEST_F(LogTest, DisabledLoggingWritesNowhere) {
    GetLogPath();
    g_log_enabled = 0;
    WriteLogLine("line %d", 1);
    WriteLogLineW(L"wide %d", 2);
    WriteLogRaw("raw");
    // Flushed while logging is off, so this text must be discarded; if the stream kept it,
    // "stream" would appear in front of "next" below.
    get_logstream() << "stream" << quenlow::log_endl;
    EXPECT_EQ(LogFile(), "");
    EXPECT_EQ(Debug(), "");

    // WriteLogText does not look at the flag, and the stream dropped its text.
    WriteLogText("text");
    g_log_enabled = 1;
    get_logstream() << "next" << quenlow::log_endl;
    EXPECT_EQ(LogFile(), "textnext\r\n");
}

TEST_F(LogTest, AFormattedMessageIsWrittenLiterally) {
    GetLogPath();
    // Formatting the result again would look for arguments that were never passed.
    WriteLogLine("%s", "50%s and %d%%");
    WriteLogLine("rate %d%%", 7);
    EXPECT_EQ(LogFile(), "50%s and %d%%\r\nrate 7%\r\n");
}

TEST_F(LogTest, OverlongLinesAreCut) {
    GetLogPath();
    const std::string long_text(70000, 'a');
    WriteLogLine("%s", long_text.c_str());
    // Of 70000 characters 65531 are kept and CR LF still follows, 65533 bytes in all, so the cut
    // leaves room for the line ending.
    EXPECT_EQ(LogFile(), std::string(65531, 'a') + "\r\n");

    // Emptied so that the next comparison sees the wide line alone.
    sandbox_.WriteFile(kLogFile, "");
    WriteLogLineW(L"%ls", std::wstring(70000, L'b').c_str());
    EXPECT_EQ(LogFile(), std::string(65531, 'b') + "\r\n");
}

TEST_F(LogTest, ConcurrentLinesStayWhole) {
    GetLogPath();
    constexpr int kThreads = 4;
    constexpr int kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) WriteLogLine("thread %d line %03d ..........", t, i);
        });
    for (auto& thread : threads) thread.join();

    std::istringstream in(LogFile());
    std::set<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.insert(line);
    // The set merges duplicates and a torn line would add a fragment of its own, so 4 * 150 = 600
    // distinct entries, together with the lookups below, show that the lines arrived whole.
    EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i) {
            char expected[64];
            // std::getline removes the LF but leaves the CR, so the expected text ends in one.
            std::snprintf(expected, sizeof(expected), "thread %d line %03d ..........\r", t, i);
            EXPECT_EQ(lines.count(expected), 1u) << expected;
        }
}

TEST_F(LogTest, StreamSendsOneLinePerFlush) {
    GetLogPath();
    get_logstream() << "loader(" << int32_t{-12} << "): error: " << 'x' << ' ' << uint32_t{4000000000u}
                    << quenlow::log_endl;
    // The whole chain of insertions must reach the debugger as a single call, made at the flush.
    ASSERT_EQ(debug_.size(), 1u);
    // 4000000000 does not fit in a signed 32-bit integer and would print as a negative number if
    // the unsigned type were lost.
    EXPECT_EQ(debug_[0], "loader(-12): error: x 4000000000\r\n");
    EXPECT_EQ(LogFile(), debug_[0]);
    EXPECT_EQ(&logstreambuf_lock(), &logstreambuf_lock());
    EXPECT_EQ(&get_logstream(), &get_logstream());
}

struct NamedCase {
    uint32_t code;
    const char* text;
};

TEST(HResultTextTest, NamesKnownCodesAndFormatsOthers) {
    // A code without a name comes back as 0x and eight lowercase hex digits, padded with zeros: 5
    // gives 0x00000005.
    const NamedCase cases[] = {
        {0x00000000u, "success"},
        {0x0876086Fu, "D3DOK_NOAUTOGEN"},
        {0x08760878u, "S_PRESENT_OCCLUDED"},
        {0x80004001u, "E_NOTIMPL"},
        {0x80004005u, "E_FAIL"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "E_INVALIDARG"},
        {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
        {0x8876021Cu, "D3DERR_WASSTILLDRAWING"},
        {0x88760384u, "D3DXFERR_BADOBJECT"},
        {0x88760395u, "D3DXFERR_BADCACHEFILE"},
        {0x88760818u, "D3DERR_WRONGTEXTUREFORMAT"},
        {0x88760827u, "D3DERR_DRIVERINTERNALERROR"},
        {0x88760868u, "D3DERR_DEVICELOST"},
        {0x88760869u, "D3DERR_DEVICENOTRESET"},
        {0x8876086Cu, "D3DERR_INVALIDCALL"},
        {0x88760884u, "D3DERR_PRESENT_STATISTICS_DISJOINT"},
        {0x88760B54u, "D3DXERR_CANNOTMODIFYINDEXBUFFER"},
        {0x88760B5Cu, "D3DXERR_CANNOTREMOVELASTITEM"},
        {0x12345678u, "0x12345678"},
        {0xDEADBEEFu, "0xdeadbeef"},
        {0x00000005u, "0x00000005"},
        // The sound layer's codes have a system text that says what they mean.
        {0x88780078u, "DSERR_NODRIVER: no sound device could be opened; the game runs without sound"},
        {0x88780064u, "DSERR_BADFORMAT: the sound format is not supported"},
    };
    for (const auto& c : cases) EXPECT_STREQ(HResultText(c.code), c.text) << std::hex << c.code;
}

TEST(HResultTextTest, SixteenBuffersRotate) {
    std::vector<const char*> texts;
    for (uint32_t i = 0; i < 17; ++i) texts.push_back(HResultText(0x1000 + i));
    // The set holds addresses, not text, so 16 entries mean 16 separate buffers.
    EXPECT_EQ(std::set<const char*>(texts.begin(), texts.begin() + 16).size(), 16u);
    EXPECT_EQ(texts[16], texts[0]);        // the seventeenth call reuses the first buffer
    EXPECT_STREQ(texts[1], "0x00001001");  // still valid after 15 further calls
    EXPECT_STREQ(texts[16], "0x00001010");
}

// The formatters take no size argument; size is the buffer length each one assumes, which the
// caller has to provide.
struct FormatterCase {
    const char* name;
    int (*format)(char*, const char*, ...);
    size_t size;
};

TEST(BoundedFormatTest, NeverWritesPastTheBuffer) {
    const FormatterCase cases[] = {
        {"format_small", &format_small, 64},
        {"FormatBuffer4K", &FormatBuffer4K, 4096},
    };
    constexpr size_t kGuard = 32;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra 32 bytes of '#' lie behind the size the formatter may use, so an overrun would
        // change them.
        std::vector<char> buffer(c.size + kGuard, '#');
        const std::string fits(c.size - 1, 'x');
        // The longest text that fits leaves one byte for the NUL: 63 characters for format_small
        // and 4095 for FormatBuffer4K.
        EXPECT_EQ(c.format(buffer.data(), "%s", fits.c_str()), static_cast<int>(c.size - 1));
        EXPECT_EQ(std::string(buffer.data()), fits);

        const std::string too_long(c.size + 10, 'y');
        std::fill(buffer.begin(), buffer.end(), '#');
        // A cut result is reported as -1, not as the length the full text would have had.
        EXPECT_EQ(c.format(buffer.data(), "%s", too_long.c_str()), -1);
        EXPECT_EQ(std::strlen(buffer.data()), c.size - 1);  // cut, NUL-terminated
        EXPECT_EQ(std::string(buffer.begin() + c.size, buffer.end()), std::string(kGuard, '#'));

        EXPECT_EQ(c.format(buffer.data(), "%d-%s", 42, "ok"), 5);
        EXPECT_STREQ(buffer.data(), "42-ok");
    }
}

}  // namespace log_test
