// Full screen on screens that are not 16:9, played by hand under a window manager on
// a virtual X display: the launcher opens at its size, centred on the screen; the
// picture keeps its shape between black bars (a golden picture of the title), the
// pointer lands where the picture shows a button (the title's "Continue", the
// settings sheet's tab and its 閉じる), and back in a window the window stands where
// it stood. Skipped where no virtual X server or window
// manager is installed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/pictures.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/app/x_desktop/window_manager.h"
#include "tests/graphics/golden.h"

namespace x_letterbox_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;
namespace d3d = platform::d3d;

constexpr const char* kGameWindow = "ostralim_20 trial";

struct screen_case_t {
    int width, height;
    const char* golden;  // the screen at a quarter of its size
};

// A point of the game's 1280 × 720 design area on the screen: the design area stands
// in the back buffer as the game places it, and the back buffer on the screen as
// large as it fits, centred (worked out here in floating point, apart from the code).
struct placement_t {
    double scale = 1, left = 0, top = 0;
    void Place(int inner_w, int inner_h, int outer_w, int outer_h) {
        scale = std::min(static_cast<double>(outer_w) / inner_w, static_cast<double>(outer_h) / inner_h);
        left = std::floor((outer_w - std::floor(inner_w * scale)) / 2);
        top = std::floor((outer_h - std::floor(inner_h * scale)) / 2);
    }
    void Map(double* x, double* y) const {
        *x = left + *x * scale;
        *y = top + *y * scale;
    }
};

class XLetterboxTest : public GameProgramTest, public ::testing::WithParamInterface<screen_case_t> {
protected:
    void TearDown() override {
        if (HasFailure()) std::fprintf(stderr, "%s\n", Log().c_str());
        GameProgramTest::TearDown();
    }
    std::string Log() const { return sandbox_.ReadFile(game_program_test::kLog); }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    size_t Count(const std::string& text) const {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
        return n;
    }
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 120s) {
        return WaitUntil(game_, done, limit, 50ms);
    }
    // The rest of the last log line that holds `text`, after it; empty while none does.
    std::string After(const std::string& text) const {
        const std::string log = Log();
        const size_t at = log.rfind(text);
        if (at == std::string::npos) return {};
        const size_t end = log.find_first_of("\r\n", at);
        return log.substr(at + text.size(),
                          end == std::string::npos ? std::string::npos : end - at - text.size());
    }
    // The count of top-level menus open (the load screen is one); -1 before the first.
    int MenusOpen() const {
        const std::string rest = After("trace: top-level menus open: ");
        return rest.empty() ? -1 : std::atoi(rest.c_str());
    }
    std::string LitTitleItem() const {
        const std::string rest = After("trace: title item ");
        const size_t open = rest.find('('), close = rest.find(')');
        return open == std::string::npos || close == std::string::npos
                   ? "none"
                   : rest.substr(open + 1, close - open - 1);
    }
    // Presses the key at the game's window until the log holds the text.
    bool PressUntilLogged(const std::string& key, const std::string& text, int presses) {
        for (int i = 0; i < presses; ++i) {
            if (Logged(text)) return true;
            person_.Focus(kGameWindow);
            person_.Tap(key);
            if (Until([&] { return Logged(text); }, 5s)) return true;
        }
        return Logged(text);
    }
    bool AltEnter(const std::string& mode) {
        const size_t before = Count(mode);
        person_.Focus(kGameWindow);
        person_.Down("Alt_L");
        person_.Tap("Return");
        person_.Up("Alt_L");
        return Until([&] { return Count(mode) > before; });
    }
    // The screen once it holds still: three pictures in a row, each a poll apart, alike
    // (one still pair can fall between two pictures of a fade). Fails the test when the
    // screen never settles.
    d3d::ArgbImage StillScreen() {
        d3d::ArgbImage before = person_.Screen(), now;
        int still_pairs = 0;
        EXPECT_TRUE(Until([&] {
            std::this_thread::sleep_for(500ms);
            now = person_.Screen();
            still_pairs = x_input::PixelsOff(now, before) < now.pixels.size() / 500 ? still_pairs + 1 : 0;
            before = now;
            return still_pairs >= 2;
        })) << "the screen never held still";
        return now;
    }
    // The centre of an item the settings sheet's trace line names, on the screen.
    bool SheetItemOnScreen(const std::string& line, const std::string& key, int* x, int* y) const {
        const size_t at = line.find(key + " at ");
        int px = 0, py = 0;
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at + key.size() + 4, "%d,%d", &px, &py) != 2)
            return false;
        double sx = px, sy = py;
        on_screen_.Map(&sx, &sy);
        *x = static_cast<int>(sx);
        *y = static_cast<int>(sy);
        return true;
    }
    // The screen as it is now, kept beside the test program ("letterbox_<name>.bmp"), to
    // be looked at.
    void KeepScreen(const std::string& name) {
        x_input::KeepPicture(person_.Screen(), "letterbox_" + name + ".bmp");
    }
    // Moves the pointer to a point and clicks there, a move first so that the game
    // hears it arrive.
    void ClickAt(int x, int y) {
        person_.MoveTo(x + 3, y + 3);
        person_.MoveTo(x, y);
        person_.Click();
    }

    x_input::VirtualDisplay display_;
    x_input::WindowManager manager_;
    x_input::XPerson person_;
    pid_t game_ = 0;
    placement_t on_screen_;  // the back buffer on the screen
};

TEST_P(XLetterboxTest, FullScreenKeepsThePicturesShapeAndThePointerLandsOnItsButtons) {
    if (!std::filesystem::exists(x_input::VirtualDisplay::kServer) ||
        !std::filesystem::exists(x_input::WindowManager::kProgram))
        GTEST_SKIP() << "no virtual X server or window manager (xvfb, openbox)";
    const screen_case_t& screen = GetParam();
    const std::string display = display_.Start(screen.width, screen.height);
    ASSERT_FALSE(display.empty()) << "the virtual display did not start";
    ASSERT_TRUE(manager_.Start(display));
    ASSERT_TRUE(person_.Open(display)) << "no XTest on the virtual display";
    SetDword("ScreenWidth", 1280);
    SetDword("ScreenHeight", 720);
    SetDword("ConnectNetwork", 0);
    SetDword("AutoUpdate", 0);
    game_ = Start(0, {{"DISPLAY", display},
                      {"SDL_VIDEODRIVER", "x11"},
                      {"SDL_AUDIODRIVER", "no-such-device"},
                      {"QUENLOW_TRACE", "1"}});
    ASSERT_GT(game_, 0);
    ASSERT_TRUE(Until([&] { return !person_.WindowNames().empty(); })) << "no launcher";
    // The launcher was made at its size and place before it was shown: read back once
    // mapped and framed, it has its size, stands centred and wholly on the screen.
    {
        ASSERT_TRUE(Until([&] { return person_.Framed(kGameWindow); }, 60s)) << "no frame on the launcher";
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(person_.WindowRect(kGameWindow, &left, &top, &width, &height));
        EXPECT_EQ(width, 680);
        EXPECT_EQ(height, 600);
        EXPECT_LE(std::abs(left + width / 2 - screen.width / 2), 8) << "the launcher stands at " << left;
        EXPECT_GE(top, 0);
        EXPECT_LE(top + height, screen.height) << "the launcher's bottom is off the screen";
    }
    ASSERT_TRUE(PressUntilLogged("Return", "trial: top", 10));
    ASSERT_TRUE(Until([&] { return Logged("trial: the title is shown"); }));
    ASSERT_TRUE(Until([&] { return person_.Framed(kGameWindow); }, 60s)) << "no frame at the start";
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(person_.WindowRect(kGameWindow, &left, &top, &width, &height));

    ASSERT_TRUE(AltEnter("Changed fullscreen mode"));
    int back_w = 0, back_h = 0;
    ASSERT_EQ(std::sscanf(After("Changed fullscreen mode: ").c_str(), "%dx%d", &back_w, &back_h), 2);
    on_screen_.Place(back_w, back_h, screen.width, screen.height);
    placement_t design;
    design.Place(1280, 720, back_w, back_h);

    // The pointer rests in the bar below the picture, where no cursor is drawn.
    person_.MoveTo(5, screen.height - 2);
    const d3d::ArgbImage shot = StillScreen();
    ASSERT_EQ(shot.width, static_cast<uint32_t>(screen.width));
    // Bars of black where the design area leaves the screen free, above and below.
    double bar_x = 0, bar_y = 0;
    design.Map(&bar_x, &bar_y);
    on_screen_.Map(&bar_x, &bar_y);
    const auto bar_rows = static_cast<uint32_t>(bar_y);
    ASSERT_GT(bar_rows, 10u) << "no bars above and below the picture";
    const auto lit_in_bars = [bar_rows](const d3d::ArgbImage& image) {
        size_t lit = 0;
        for (uint32_t y = 0; image.height > 0 && y + 2 < bar_rows; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
                for (uint32_t row : {y, image.height - 1 - y})
                    if ((image.pixels[size_t{row} * image.width + x] & 0xFFFFFF) > 0x101010) ++lit;
        return lit;
    };
    EXPECT_EQ(lit_in_bars(shot), 0u) << "the bars are not black";
    const d3d::ArgbImage quarter =
        d3d::ResampleArgb(shot, shot.width / 4, shot.height / 4, d3d::imgfilter::kBox);
    EXPECT_TRUE(
        graphics_test::MatchesGolden(quarter, screen.golden, 24, quarter.width * quarter.height / 50));

    // The title's "Continue" (its button spans 480..800 × 440..504 of the design area):
    // the pointer over it lights it, a click chooses it.
    double cx = 640, cy = 472;
    design.Map(&cx, &cy);
    on_screen_.Map(&cx, &cy);
    person_.MoveTo(static_cast<int>(cx) + 4, static_cast<int>(cy) + 2);
    person_.MoveTo(static_cast<int>(cx), static_cast<int>(cy));
    EXPECT_TRUE(Until([&] { return LitTitleItem() == "continue"; }, 60s)) << "lit: " << LitTitleItem();
    person_.Click();
    ASSERT_TRUE(Until([&] { return Logged("title: Continue"); })) << "the click chose another item";
    EXPECT_FALSE(Logged("title: Settings"));
    EXPECT_FALSE(Logged("title: Quit"));
    // The load screen opens, and goes with Escape.
    ASSERT_TRUE(Until([&] { return MenusOpen() >= 1; })) << "no load screen";
    for (int i = 0; i < 10 && MenusOpen() >= 1; ++i) {
        person_.Focus(kGameWindow);
        person_.Tap("Escape");
        Until([&] { return MenusOpen() == 0; }, 5s);
    }
    ASSERT_EQ(MenusOpen(), 0) << "the load screen stays";

    // The settings sheet (F7, at its 動作環境 tab): a click on its first tab opens that
    // tab, a click on 閉じる closes the sheet.
    person_.Focus(kGameWindow);
    person_.Tap("F7");
    ASSERT_TRUE(Until([&] { return Logged("trace: settings sheet tab 4 shown: "); }));
    int x = 0, y = 0;
    ASSERT_TRUE(SheetItemOnScreen(After("trace: settings sheet tab 4 shown: "), "tab:0", &x, &y));
    ClickAt(x, y);
    ASSERT_TRUE(Until([&] { return Logged("trace: settings sheet tab 0 shown: "); }, 60s))
        << "the click missed the tab";
    ASSERT_TRUE(SheetItemOnScreen(After("trace: settings sheet tab 0 shown: "), "button:close", &x, &y));
    ClickAt(x, y);
    EXPECT_TRUE(Until([&] { return Logged("trace: settings sheet closed"); }, 60s))
        << "the click missed 閉じる";

    // Back on the title, the pointer on the screen's top row opens the pop-up menu, which
    // stands over the bar above the picture where the back buffer holds the bars; once
    // Escape closed it, the bars are black again.
    ASSERT_TRUE(Until([&] {
        person_.MoveTo(screen.width / 2, 4);
        person_.MoveTo(screen.width / 2, 0);
        return Until([&] { return Logged("trace: the menu loop starts"); }, 5s);
    })) << "no pop-up";
    if (design.top >= 1) {
        EXPECT_TRUE(Until([&] { return lit_in_bars(person_.Screen()) > 200; }, 30s))
            << "the pop-up is not over the bar";
    }
    KeepScreen("popup_" + std::to_string(screen.width));
    ASSERT_TRUE(Until([&] {
        person_.Focus(kGameWindow);
        person_.Tap("Escape");
        return Until([&] { return Logged("trace: the menu loop ends"); }, 5s);
    })) << "Escape did not close the pop-up";
    person_.MoveTo(5, screen.height - 2);
    EXPECT_TRUE(Until([&] { return lit_in_bars(person_.Screen()) == 0; }, 30s))
        << "the pop-up's picture stays on the bar";
    KeepScreen("popup_closed_" + std::to_string(screen.width));

    // Back in the window, the window stands where it stood.
    ASSERT_TRUE(AltEnter("Changed windowed mode"));
    int now_left = 0, now_top = 0;
    EXPECT_TRUE(Until(
        [&] {
            return person_.Framed(kGameWindow) &&
                   person_.WindowRect(kGameWindow, &now_left, &now_top, &width, &height) &&
                   now_left == left && now_top == top;
        },
        60s))
        << "the window stood at " << left << "," << top << " and is back at " << now_left << "," << now_top;
    kill(game_, SIGTERM);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
}

INSTANTIATE_TEST_SUITE_P(Screens, XLetterboxTest,
                         ::testing::Values(screen_case_t{1280, 800, "letterbox_title_1280x800.png"},
                                           screen_case_t{1024, 768, "letterbox_title_1024x768.png"}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace x_letterbox_test
