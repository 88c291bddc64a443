// The tray disguise played by hand under a virtual X display:
// the test is the desktop's notification area (it owns the tray selection and takes
// the icon in) and the person at the keyboard and the pointer. F1 hides the game's
// window behind the icon; the icon's clicks, its menu and the questions bring it back
// or end the game; an area that ends gives the icon to the next one, or the window
// back; with no area the black screen stands in.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/test_tray.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/graphics/golden.h"

namespace tray_disguise_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;
namespace d3d = platform::d3d;

constexpr const char* kGameWindow = "ostralim_20 trial";
constexpr int kScreenWidth = 800, kScreenHeight = 600;

class TrayDisguiseTest : public GameProgramTest {
protected:
    // The display and the person; false (the test skips) where the server is missing.
    // No window manager: the person gives the keyboard to a window by name.
    bool StartDesktop() {
        if (!std::filesystem::exists(x_input::VirtualDisplay::kServer)) return false;
        display_name_ = display_.Start(kScreenWidth, kScreenHeight);
        EXPECT_FALSE(display_name_.empty()) << "the virtual display did not start";
        EXPECT_TRUE(person_.Open(display_name_)) << "no XTest on the virtual display";
        return !display_name_.empty();
    }
    // Starts the game with the tray disguise chosen and goes through the launcher.
    void StartGame() {
        SetDword("WindowDisguiseType", 3);
        SetDword("ConnectNetwork", 0);  // no first start's question
        game_ = Start(0, {{"DISPLAY", display_name_},
                          {"SDL_VIDEODRIVER", "x11"},
                          {"SDL_AUDIODRIVER", "no-such-device"},
                          {"QUENLOW_DEBUG_OUTPUT", "1"},
                          {"QUENLOW_TRACE", "1"}});
        ASSERT_GT(game_, 0);
        ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 60s)) << "no launcher\n" << Stderr();
        ASSERT_TRUE(Until(
            [&] {
                return person_.Focus(kGameWindow) && person_.Tap("Return") &&
                       Until([&] { return Logged("trial: top"); }, 2s);
            },
            60s))
            << "Enter did not start the game from the launcher\n"
            << Log();
    }
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return WaitUntil(game_, done, limit, 50ms);
    }
    bool Logged(const std::string& text) const {
        return sandbox_.ReadFile(game_program_test::kLog).find(text) != std::string::npos;
    }
    std::string Log() const { return sandbox_.ReadFile(game_program_test::kLog); }
    // How often the game's debug output says the text.
    size_t Said(const std::string& text) const {
        const std::string err = Stderr();
        size_t n = 0;
        for (size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) ++n;
        return n;
    }
    // Waits until the game has said the text once more than `before` times.
    bool SaysAgain(const std::string& text, size_t before, std::chrono::milliseconds limit = 60s) {
        return Until([&] { return Said(text) > before; }, limit);
    }
    // The game's open sockets: its connections to the display among them.
    size_t Sockets() const {
        size_t n = 0;
        std::error_code error;
        for (const auto& fd :
             std::filesystem::directory_iterator("/proc/" + std::to_string(game_) + "/fd", error))
            if (std::filesystem::read_symlink(fd.path(), error).string().rfind("socket:", 0) == 0) ++n;
        return n;
    }
    bool WindowOpen(const std::string& name) {
        const std::vector<std::string> names = person_.WindowNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // F1 at the game's window; the icon the area took in.
    unsigned long HideBehindTheIcon() {
        person_.Focus(kGameWindow);
        person_.Tap("F1");
        const unsigned long icon = tray_.WaitForDock(120000);
        EXPECT_NE(icon, 0u) << "no dock request\n" << Stderr();
        EXPECT_TRUE(Until([&] { return !WindowOpen(kGameWindow); }, 30s)) << "the window is still shown";
        return icon;
    }
    void ClickTheIcon(int button) {
        int x = 0, y = 0;
        tray_.IconCentre(&x, &y);
        person_.MoveTo(x, y);
        std::this_thread::sleep_for(100ms);
        person_.Click(button);
    }
    // Gives the question's window the keyboard (`focus`) until the dialog says keys
    // reach it, once for each time the question opened: a key pressed before would be lost.
    void GiveTheQuestionTheKeys(const std::string& question, size_t opened,
                                const std::function<void()>& focus) {
        const std::string here = question + ": the keyboard is here";
        EXPECT_TRUE(Until(
            [&] {
                focus();
                return Until([&] { return Said(here) >= opened; }, 2s);
            },
            60s))
            << "the question never had the keyboard\n"
            << Stderr();
    }
    // Left moves the question's focus from いいえ to はい: pressed until it says so.
    void MoveTheFocusToYes(const std::string& question) {
        const std::string moved = question + ": the focus on はい";
        const size_t before = Said(moved);
        EXPECT_TRUE(Until(
            [&] {
                person_.Tap("Left");
                return SaysAgain(moved, before, 2s);
            },
            60s))
            << "Left did not reach the question\n"
            << Stderr();
    }
    // A picture once it is drawn (not of one colour, as the ground before) and stands
    // still: the same twice in a row, a poll apart.
    template <typename Take>
    d3d::ArgbImage Still(Take take) {
        d3d::ArgbImage before = take(), now;
        Until(
            [&] {
                now = take();
                const bool drawn = std::any_of(now.pixels.begin(), now.pixels.end(),
                                               [&](uint32_t p) { return p != now.pixels.front(); });
                const bool still = drawn && now.pixels == before.pixels;
                before = now;
                return still;
            },
            30s);
        return now;
    }
    // Asks by a left click on the icon and answers the question: Enter gives its
    // default, No; Left moves to Yes first.
    // `when_asked` runs once the question's window is shown, before it is answered.
    void Answer(const std::string& question, bool yes, const std::function<void()>& when_asked = {}) {
        const std::string open = question + " -> 7 (open";
        ASSERT_TRUE(Until([&] { return Said(open) > opened_[question]; }, 60s)) << "not asked\n" << Stderr();
        ++opened_[question];
        // The question's window is the one the person sees: the game's is hidden.
        ASSERT_TRUE(Until([&] { return !person_.WindowNames().empty(); }, 30s));
        if (when_asked) when_asked();
        GiveTheQuestionTheKeys(question, opened_[question],
                               [&] { person_.Focus(person_.WindowNames().front()); });
        if (yes) MoveTheFocusToYes(question);
        person_.Tap("Return");
        const std::string answered = question + " -> " + (yes ? "6" : "7") + " (answered)";
        ASSERT_TRUE(Until([&] { return Said(answered) > answered_[answered]; }, 60s)) << Stderr();
        ++answered_[answered];
    }
    // A right click on the icon: its menu opens on the screen; the menu's picture.
    d3d::ArgbImage OpenTheMenu() {
        const size_t before = Said("Menu: drawn on the screen");
        ClickTheIcon(3);
        // Shown before its items are drawn: the picture is taken after the game says
        // they are, once it stands still.
        EXPECT_TRUE(SaysAgain("Menu: drawn on the screen", before)) << Stderr();
        return Still([&] {
            d3d::ArgbImage picture;
            int x = 0, y = 0, w = 0, h = 0;
            if (!person_.PopupRect(0, &x, &y, &w, &h)) return picture;
            const d3d::ArgbImage screen = person_.Screen();
            picture.width = static_cast<uint32_t>(w);
            picture.height = static_cast<uint32_t>(h);
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col)
                    picture.pixels.push_back(screen.pixels[static_cast<size_t>(y + row) * screen.width +
                                                           static_cast<size_t>(x + col)]);
            return picture;
        });
    }

    x_input::VirtualDisplay display_;
    x_input::XPerson person_;
    x_input::TestTray tray_;
    std::string display_name_;
    pid_t game_ = 0;
    std::map<std::string, size_t> opened_, answered_;
};

// F1 hides the game behind the icon; a left click asks to go back (No keeps the
// disguise, Yes brings the window back and takes the icon away); the right click's
// menu goes back with 元に戻す (its key R) and ends the game with 終了 (its key X)
// once the quit question is answered Yes.
TEST_F(TrayDisguiseTest, TheIconsClicksAndMenuBringTheGameBackOrEndIt) {
    if (!StartDesktop()) GTEST_SKIP() << "no virtual X server (xvfb)";
    ASSERT_TRUE(tray_.Start(display_name_)) << "the test cannot be the notification area";
    StartGame();
    if (HasFatalFailure()) return;
    // Each disguise's icon has a connection to the display of its own, closed with it.
    const size_t sockets = Sockets();

    HideBehindTheIcon();
    EXPECT_EQ(tray_.IconCount(), 1);
    EXPECT_GT(Sockets(), sockets);
    // The icon as the area shows it: icon 102 at the area's size on its background.
    EXPECT_TRUE(graphics_test::MatchesGolden(Still([&] { return tray_.Picture(); }), "tray_icon.png", 8, 0));

    ClickTheIcon(1);
    Answer("戻しますか？", false);
    // Asked again by the next click: the disguise held through the No, and its window
    // stayed hidden all along.
    ClickTheIcon(1);
    Answer("戻しますか？", true, [&] {
        // The question bears the game's name too: it alone has it.
        const std::vector<std::string> names = person_.WindowNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), kGameWindow), 1) << "No showed the window";
        EXPECT_EQ(tray_.IconCount(), 1) << "No took the icon away";
    });
    ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 60s)) << "Yes did not show the window";
    EXPECT_TRUE(Until([&] { return tray_.IconCount() == 0; }, 30s)) << "the icon stayed";
    EXPECT_TRUE(Until([&] { return Sockets() == sockets; }, 30s)) << "the icon's connection stayed open";

    // The menu: 元に戻す by its key, then the question.
    HideBehindTheIcon();
    const d3d::ArgbImage menu = OpenTheMenu();
    EXPECT_TRUE(graphics_test::MatchesGolden(menu, "tray_menu.png", 8, 0));
    person_.Tap("r");
    Answer("戻しますか？", true);
    ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 60s)) << "元に戻す did not show the window";
    EXPECT_TRUE(Until([&] { return tray_.IconCount() == 0; }, 30s)) << "the icon stayed";
    EXPECT_TRUE(Until([&] { return Sockets() == sockets; }, 30s)) << "the icon's connection stayed open";

    // 終了 by its key: asked, and Yes ends the game while it is hidden.
    HideBehindTheIcon();
    OpenTheMenu();
    person_.Tap("x");
    Answer("終了しますか？", true);
    EXPECT_EQ(Wait(game_), std::optional<int>(0)) << Stderr();
    EXPECT_EQ(tray_.IconCount(), 0);
}

// The area ends while the icon is in it: a new area takes the icon in again; when
// none comes, the window shows again after a few seconds and the game goes on.
TEST_F(TrayDisguiseTest, AnAreaThatEndsGivesTheIconToTheNextOrTheWindowBack) {
    if (!StartDesktop()) GTEST_SKIP() << "no virtual X server (xvfb)";
    ASSERT_TRUE(tray_.Start(display_name_));
    StartGame();
    if (HasFatalFailure()) return;
    HideBehindTheIcon();

    const size_t gone = Said("Tray: the notification area went away");
    tray_.Stop();
    ASSERT_TRUE(SaysAgain("Tray: the notification area went away", gone)) << Stderr();
    // The new area sizes its icons by their hints: the icon asks for its first size.
    ASSERT_TRUE(tray_.Start(display_name_));
    tray_.SizeIconsByTheirHints();
    const unsigned long icon = tray_.WaitForDock(60000);
    EXPECT_NE(icon, 0u) << "the icon did not go into the new area\n" << Stderr();
    EXPECT_EQ(tray_.IconCount(), 1);
    int width = 0, height = 0;
    EXPECT_TRUE(tray_.IconSize(icon, &width, &height));
    EXPECT_EQ(std::pair(width, height), std::pair(22, 22)) << "the icon asked for no size of its own";
    // The game gives up its wait for an area (whose end would show the window again),
    // and the window stays hidden while the icon is shown.
    EXPECT_TRUE(Until(
        [&] { return Logged("trace: the icon is in a notification area again: no more waiting"); }, 60s))
        << "the game still waits for an area\n"
        << Log();
    EXPECT_FALSE(WindowOpen(kGameWindow)) << "the window came back";

    // Gone for good: the window comes back, and F1 works as before (no area now: black).
    tray_.Stop();
    ASSERT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 120s)) << "the window stayed hidden\n"
                                                                      << Stderr();
    EXPECT_EQ(Said("戻しますか？"), 0u) << "the window came back without a question";
}

// With no area on the desktop, F1 gives the black screen: the window stays, empty
// title and black picture, and F1 with Yes brings the game back.
TEST_F(TrayDisguiseTest, WithoutANotificationAreaTheBlackScreenStandsIn) {
    if (!StartDesktop()) GTEST_SKIP() << "no virtual X server (xvfb)";
    StartGame();
    if (HasFatalFailure()) return;
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(person_.WindowRect(kGameWindow, &x, &y, &w, &h));
    person_.Focus(kGameWindow);
    person_.Tap("F1");
    ASSERT_TRUE(Until([&] { return Said("Tray: no notification area answers") > 0; }, 60s)) << Stderr();
    ASSERT_TRUE(Until([&] { return !WindowOpen(kGameWindow); }, 30s)) << "the title was kept";
    const auto black = [&] {
        const d3d::ArgbImage screen = person_.Screen();
        size_t lit = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                if ((screen
                         .pixels[static_cast<size_t>(y + row) * screen.width + static_cast<size_t>(x + col)] &
                     0xFFFFFFu) != 0)
                    ++lit;
        return lit == 0;
    };
    EXPECT_TRUE(Until(black, 60s)) << "the window is not black";
    // The black window, with no name now, gets the keyboard; its question stands in it.
    person_.FocusAt(x + w / 2, y + h / 2);
    person_.Tap("F1");
    ASSERT_TRUE(Until([&] { return Said("戻しますか？ -> 7 (open") > 0; }, 60s)) << Stderr();
    GiveTheQuestionTheKeys("戻しますか？", 1, [&] { person_.FocusAt(x + w / 2, y + h / 2); });
    MoveTheFocusToYes("戻しますか？");
    person_.Tap("Return");
    EXPECT_TRUE(Until([&] { return WindowOpen(kGameWindow); }, 60s)) << "the title did not come back";
}

}  // namespace tray_disguise_test
