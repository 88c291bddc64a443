// The typed page from the scripts: `_text` and `_page` queue timed pieces at the text
// speed, auto mode's wait, an advance during typing, and the layout's rules (no break
// before closing marks, indentation, colour tags, ruby and text variables).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/script/game_variables.h"
#include "graphics/d3d_font.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "platform/os/text.h"
#include "scenario/process/script_process.h"
#include "scenario/windows/message_layout.h"
#include "scenario/windows/text_variables.h"
#include "tests/scenario/message_fixture.h"

namespace message_test {

namespace sc = quenlow::scenario;

std::string Sjis(const char* utf8) {
    std::string out;
    EXPECT_TRUE(platform::os::WideToMultiByte(932, platform::os::WideFromUtf8(utf8), out));
    return out;
}

class PageTest : public scenario_test::MessageTest {
protected:
    // `_text` with the Shift-JIS form of a UTF-8 text.
    void AddText(const char* utf8) {
        const std::string text = Sjis(utf8);
        lua_pushlstring(state_, text.data(), text.size());
        lua_setglobal(state_, "t");
        ASSERT_EQ(Run("assert(_text(t) == true)"), "");
    }
    static const std::vector<sc::TextPiece>& Pieces() { return sc::MessagePage().typing_queue; }
    // The texts of the page's pieces on one text line (by y), in order.
    static std::string LineText(int32_t y) {
        std::string s;
        for (const auto& p : Pieces())
            if (p.y == y && p.font == sc::CurrentWindow().font) s += p.text;
        return s;
    }
    static std::vector<int32_t> LineYs() {
        std::vector<int32_t> ys;
        for (const auto& p : Pieces())
            if (p.font == sc::CurrentWindow().font && (ys.empty() || ys.back() != p.y)) ys.push_back(p.y);
        return ys;
    }
};

TEST_F(PageTest, PiecesStartAtTheTextSpeed) {
    sc::settings::text_speed = 0;
    AddText("「あいうえおかきく」");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    ASSERT_EQ(Pieces().size(), 10u);
    for (size_t k = 0; k < Pieces().size(); ++k) EXPECT_NEAR(Pieces()[k].start, 0.115 * k, 1e-9) << k;
    EXPECT_NEAR(Pieces()[9].start, 1.035, 1e-9);
    EXPECT_EQ(sc::SceneState().page_wait, 1);
    EXPECT_EQ(sc::CurrentWindow().state, 2);
    // Instant text and a delay of 0 set by the script start every piece at once.
    for (const char* setup : {"", "_SetTextDrawTime(0.0)"}) {
        sc::ResetMessageWindows();
        sc::settings::text_speed = setup[0] ? 0 : 12;
        ASSERT_EQ(Run(setup), "");
        AddText("「あいう」");
        ASSERT_EQ(Run("_page(2, 0, false)"), "");
        for (const auto& p : Pieces()) EXPECT_EQ(p.start, 0.0) << setup;
    }
}

TEST_F(PageTest, AutoModeWaitsForTheLengthOfTheText) {
    ASSERT_EQ(Run("_SetSystemFlag(3, true)"), "");
    AddText("「あいうえおかきくけこさしすせそたちつ」");  // 40 bytes
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    EXPECT_EQ(sc::MessagePage().auto_accum_ms, 2200);
    EXPECT_EQ(sc::SceneState().auto_wait_ms, 2200u);
}

// Each text laid out on a page lengthens its auto wait by the larger of the text's
// own wait (half the unit per byte) and the auto interval, but never by less than a
// fifth of a second, however short the interval is set.
TEST_F(PageTest, EachTextWaitsAtLeastTheAutoIntervalAndNeverLessThanAFifthOfASecond) {
    struct case_t {
        int32_t interval, unit, after_first, after_second;
    };
    // "「あ」" is 6 bytes: 180 ms at a unit of 60, 300 ms at 100.
    for (const case_t& c : {case_t{1000, 60, 2000, 3000}, case_t{50, 60, 250, 450}, case_t{0, 60, 200, 400},
                            case_t{50, 100, 350, 650}, case_t{150, 60, 350, 550}}) {
        for (const int texts : {1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << "interval " << c.interval << ", unit " << c.unit << ", " << texts << " texts");
            sc::ResetMessageWindows();
            sc::MessagePage() = {};
            sc::settings::msg_auto_interval = c.interval;
            sc::settings::msg_auto_unit = c.unit;
            for (int k = 0; k < texts; ++k) AddText("「あ」");
            ASSERT_EQ(Run("_page(1, 0, false)"), "");
            EXPECT_EQ(sc::MessagePage().auto_accum_ms, texts == 1 ? c.after_first : c.after_second);
        }
    }
}

class ReturnKey : public DIApplication {
public:
    ReturnKey() { DIApplication::current = this; }
    ~ReturnKey() override { DIApplication::current = nullptr; }
    uint32_t Poll(uint32_t) override { return 0; }
    void Refresh() override {}
    bool IsKeyDown(uint32_t key) const override { return state.key_down(key); }
    bool IsPadButtonDown(uint32_t) const override { return false; }
    bool IsPadButtonTriggered(uint32_t) const override { return false; }
    uint32_t GetPadTriggers() const override { return 0; }
    const DIApplicationState* DeviceState() const override { return &state; }
    // One frame with Return pressed, one with it released.
    void Press(sc::CScriptProcess& process) {
        state.previous_keys = state.keys;
        state.keys[0x1C] = 0x80;
        process.Update(0.01);
        state.previous_keys = state.keys;
        state.keys[0x1C] = 0;
        process.Update(0.0);
    }
    DIApplicationState state;
};

TEST_F(PageTest, AnAdvanceShowsTheRestAndTheNextEndsThePage) {
    sc::settings::text_speed = 0;
    AddText("「あいうえお」");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    const sc::scene_hooks_t saved = sc::SceneHooks();
    sc::SceneHooks().run_script = nullptr;
    ReturnKey input;
    sc::CScriptProcess process;
    process.Update(0.0);
    EXPECT_FALSE(sc::AllPiecesStarted()) << "typing has begun, not ended";
    input.Press(process);
    EXPECT_TRUE(sc::AllPiecesStarted()) << "the rest shows at once";
    EXPECT_EQ(sc::SceneState().page_wait, 1);
    input.Press(process);
    EXPECT_EQ(sc::SceneState().page_wait, 0);
    EXPECT_EQ(sc::CurrentWindow().line_index, -1);
    EXPECT_NE(sc::CurrentWindow().state, 2) << "the windows hide until the next page";
    sc::SceneHooks() = saved;
}

// With a text draw point the lines start at the text texture's corner (the planes are
// drawn at the point): x = int(scale / 4) and the first line at int(scale / 4) + 4L / 9;
// without one at the window's text point.
TEST_F(PageTest, ADrawPointPutsTheLinesAtTheTexturesCorner) {
    for (const bool point : {true, false}) {
        sc::ResetMessageWindows();
        sc::MessagePage() = {};
        sc::MessagePage().text_point_x = point ? 200 : INT_MAX;  // as `_SetTextDrawPoint` leaves it
        sc::MessagePage().text_point_y = 100;
        AddText("「あ」");
        ASSERT_EQ(Run("_page(1, 0, false)"), "");
        ASSERT_FALSE(Pieces().empty());
        const sc::MessageWindow& w = sc::CurrentWindow();
        const int32_t l = sc::LineHeight();
        EXPECT_EQ(LineYs().front(), point ? 4 * l / 9 : l / 2 + std::max(0, w.text_points[2].y - w.text_points[1].y))
            << point;
        EXPECT_EQ(Pieces().front().x == 0, point) << Pieces().front().x;
    }
}

TEST_F(PageTest, ClosingMarksHangAtTheEndOfALine) {
    // Four columns: the indentation and four characters fill ten of twelve bytes.
    ASSERT_EQ(Run("_SetTextColumn(4)"), "");
    AddText("あいうえ。か");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    std::vector<int32_t> ys = LineYs();
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_EQ(LineText(ys[0]), Sjis("あいうえ。"));
    EXPECT_EQ(LineText(ys[1]), Sjis("か"));
    sc::ResetMessageWindows();
    AddText("あいうえ。」か");
    ASSERT_EQ(Run("_page(2, 0, false)"), "");
    ys = LineYs();
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_EQ(LineText(ys[0]), Sjis("あいうえ"));
    EXPECT_EQ(LineText(ys[1]), Sjis("。」か"));
}

TEST_F(PageTest, LinesAreIndentedUnlessTheyOpenWithABracket) {
    AddText("「あ」");
    AddText("あ");
    AddText("　あ\\n　い");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    const sc::MessageWindow& w = sc::CurrentWindow();
    const int32_t base = w.text_points[2].x - sc::LineHeight();
    int32_t space = 0, h = 0;
    const std::string full_space = Sjis("　");
    w.font->Measure(full_space.data(), full_space.data() + 2, &space, &h);
    const std::vector<int32_t> ys = LineYs();
    ASSERT_EQ(ys.size(), 4u);
    auto first_x = [](int32_t y) {
        for (const auto& p : Pieces())
            if (p.y == y) return p.x;
        return -1;
    };
    auto first_text = [](int32_t y) {
        for (const auto& p : Pieces())
            if (p.y == y) return p.text;
        return std::string();
    };
    EXPECT_EQ(first_text(ys[0]), Sjis("「"));
    EXPECT_EQ(first_x(ys[1]), base + space) << "a letter follows a full-width space";
    EXPECT_EQ(first_text(ys[2]), full_space);
    EXPECT_EQ(first_x(ys[2]), base + space) << "the first line of a text opening with a space has two";
    EXPECT_EQ(first_text(ys[3]), full_space);
    EXPECT_EQ(first_x(ys[3]), base) << "a later line keeps its own one";
}

TEST_F(PageTest, ColourTagsRubyAndTextVariables) {
    ASSERT_EQ(Run("_font(1, -1, false, false, false, '', 255, 255, 255)"), "");
    sc::CurrentWindow().text_colour = 0x80FFFFFFu;
    AddText("[ff0000]赤[]白");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    ASSERT_EQ(Pieces().size(), 2u);
    EXPECT_EQ(Pieces()[0].colour, 0x80FF0000u) << "red with the line colour's alpha";
    EXPECT_EQ(Pieces()[1].colour, 0x80FFFFFFu);

    for (int ruby : {1, 0}) {
        sc::ResetMessageWindows();
        sc::settings::msg_use_ruby = ruby;
        AddText("{漢字/かんじ}");
        ASSERT_EQ(Run("_page(2, 0, false)"), "");
        std::string base, above;
        for (const auto& p : Pieces()) (p.font == sc::CurrentWindow().font ? base : above) += p.text;
        EXPECT_EQ(base, Sjis("漢字"));
        EXPECT_EQ(above, ruby ? Sjis("かんじ") : "");
    }

    ASSERT_EQ(Run("SetVar('Code', -5)"), "");
    EXPECT_EQ(sc::GetGlobalWord(1), "-5");
    EXPECT_EQ(sc::GetGlobalWord(3), "4294967291");
    graphics_test::LogCapture log;
    sc::ResetMessageWindows();
    AddText("「#1」#3#9");
    ASSERT_EQ(Run("_page(3, 0, false)"), "");
    std::string all;
    for (const auto& p : Pieces()) all += p.text;
    EXPECT_EQ(all, Sjis("「-5」4294967291"));
    EXPECT_EQ(log.count_containing("GetGlobalWord: error. no(9)"), 1u);
}

// A changed message font reaches both windows: a window on the default description
// takes the new one; a window with its own description keeps it, a height of 0 made the
// base height, and gets a font made anew.
TEST_F(PageTest, AChangedMessageFontReachesBothWindows) {
    sc::SceneState().message_window_index = 1;
    sc::MessageWindow& upper = sc::CurrentWindow();
    upper.use_default_desc = false;
    upper.text_desc = sc::DefaultMessageFontDesc();
    upper.text_desc.lf.lfHeight = 0;
    sc::EnsureWindowFont();
    sc::SceneState().message_window_index = 0;
    sc::EnsureWindowFont();
    sc::MessageWindow& lower = sc::CurrentWindow();
    ASSERT_TRUE(lower.font && upper.font);
    const std::shared_ptr<D3DFont> old_upper = upper.font;
    const int32_t bold = sc::DefaultMessageFontDesc().lf.lfWeight + 300;
    sc::UserMessageFont().lf = sc::DefaultMessageFontDesc().lf;
    sc::UserMessageFont().lf.lfWeight = bold;
    sc::UserMessageFont().stored = true;
    sc::RefreshWindowFont();
    sc::UserMessageFont() = {};
    ASSERT_NE(sc::DescOf(lower.font.get()), nullptr);
    EXPECT_EQ(sc::DescOf(lower.font.get())->lf.lfWeight, bold);
    EXPECT_EQ(lower.text_desc.lf.lfWeight, bold);
    ASSERT_NE(upper.font, nullptr);
    EXPECT_NE(upper.font, old_upper);
    EXPECT_EQ(upper.text_desc.lf.lfWeight, bold - 300);
    EXPECT_EQ(upper.text_desc.lf.lfHeight, sc::BaseTextHeight());
}

TEST(TextVariables, ExpansionsNeverPassTheirLimit) {
    SetNamedVar("Code", -5);
    const std::string many(3000, '#');  // each "#" alone stands for "Result"
    EXPECT_LE(sc::ExpandTextVariables(many).size(), sc::kExpandedTextLimit);
    // A cut never splits a two-byte character.
    std::string wide;
    for (int i = 0; i < 3000; ++i) wide += "\x82\xA0";
    const std::string cut = sc::ExpandTextVariables("a" + wide);
    EXPECT_EQ(cut.size(), sc::kExpandedTextLimit);
    EXPECT_EQ(cut.back(), '\xA0');
    std::string plain;
    sc::PlainMessageText(plain, "[ff0000]{ab/cd}#1");
    EXPECT_EQ(plain, "ab-5    ");
    EXPECT_EQ(sc::StripMessageMarkup("x{ab/cd}y"), "xaby");
    EraseNamedVar("Code");
}

TEST_F(PageTest, LinesPastTheTenthStayInsideTheStore) {
    ASSERT_EQ(Run("_SetTextColumn(1)"), "");
    for (int i = 0; i < 12; ++i) AddText("あ");
    ASSERT_EQ(Run("_page(1, 0, false)"), "");
    const std::vector<int32_t> ys = LineYs();
    ASSERT_EQ(ys.size(), 12u);
    const int32_t step = ys[9] - ys[8];
    EXPECT_EQ(ys[10] - ys[9], step);
    EXPECT_EQ(ys[11] - ys[10], step);
}

// The sample's scene texts, laid out as the game lays them out (the default columns,
// each text the first of its page, where lines are shortest), break no word: the
// window breaks lines by the byte and has no rule for Latin words, so each of the
// sample's English lines must fit.
TEST_F(PageTest, TheSampleScenesBreakNoWord) {
    const auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '\''; };
    int texts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUENLOW_SAMPLE_SCRIPTS)) {
        if (entry.path().extension() != ".lua") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each `_text("...")` call's literal, handed to Lua as it stands.
        for (size_t at = source.find("_text(\""); at != std::string::npos; at = source.find("_text(\"", at + 1)) {
            size_t end = at + 7;
            while (end < source.size() && source[end] != '"') end += source[end] == '\\' ? 2 : 1;
            const std::string literal = source.substr(at + 6, end + 1 - (at + 6));
            SCOPED_TRACE(entry.path().filename().string() + ": " + literal);
            Defaults();
            ASSERT_EQ(Run("assert(_text(" + literal + ") == true)"), "");
            ASSERT_EQ(Run("_page(1, 0, false)"), "");
            const std::vector<int32_t> ys = LineYs();
            for (size_t i = 0; i + 1 < ys.size(); ++i) {
                const std::string line = LineText(ys[i]), next = LineText(ys[i + 1]);
                EXPECT_FALSE(!line.empty() && !next.empty() && is_word(line.back()) && is_word(next.front()))
                    << "\"" << line << "\" / \"" << next << "\"";
            }
            ++texts;
        }
    }
    EXPECT_GT(texts, 10);
}

}  // namespace message_test
