// The launcher's news page under a virtual X display: the page is drawn inside the
// news tab, a failed navigation is logged, and the launcher closed while the page
// loads ends with no process of the web engine left. Skipped where no virtual X
// server is installed; the engine itself is installed with the build's packages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/graphics/golden.h"

namespace news_page_x_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;
namespace d3d = platform::d3d;

constexpr const char* kLauncher = "ostralim_20 trial";
// The web engine's cache and cookies, in the sandbox.
constexpr const char* kWebFolder = "documents/HalvessaWorks/ostralim_20_trial/web";
// A white page with a magenta block.
constexpr const char* kBlockPage =
    "<html><body style='margin:0;background:#fff'><div style='position:absolute;left:40px;"
    "top:30px;width:200px;height:100px;background:#f0f'></div></body></html>";

// The block, and below it a cyan line of text whose size is the text's own.
constexpr const char* kBlockAndTextPage =
    "<html><body style='margin:0;background:#fff'><div style='position:absolute;left:40px;"
    "top:30px;width:200px;height:100px;background:#f0f'></div><div style='position:absolute;left:40px;"
    "top:150px;font:50px/1 sans-serif;color:#0ff;background:#0ff'>MMMM</div></body></html>";

bool Cyan(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r < 60 && g > 200 && b > 200;
}

bool Magenta(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 200 && b > 200 && g < 60;
}

// A local TCP port that accepts connections and never answers (listening), or that
// refuses them (closed).
struct port_t {
    int fd = -1;
    int number = 0;
    explicit port_t(bool listening) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        number = ntohs(a.sin_port);
        if (listening) {
            listen(fd, 8);
        } else {
            close(fd);
            fd = -1;
        }
    }
    ~port_t() {
        if (fd >= 0) close(fd);
    }
    // A connection waits to be taken (the kernel has accepted it for us).
    bool Connected() const {
        pollfd p{fd, POLLIN, 0};
        return fd >= 0 && poll(&p, 1, 0) == 1;
    }
};

// Desktops as players scale them: each with its resources, its toolkit's scale and the
// scale its DPI asks of the launcher.
struct desktop_scale_t {
    const char* name;
    const char* resources;
    const char* gdk_scale;  // empty: unset
    const char* gdk_dpi_scale;
    float scale;
};
constexpr desktop_scale_t kUnscaledDesktop{"100 %", "Xft.dpi:\t96\n", "", "", 1.0f};
constexpr desktop_scale_t kDesktopAt192Dpi{"Xft.dpi 192", "Xft.dpi:\t192\n", "", "", 2.0f};

class NewsPageXTest : public GameProgramTest {
protected:
    void SetUp() override {
        GameProgramTest::SetUp();
        SetDword("AutoUpdate", 0);
        SetDword("ConnectNetwork", 0);
    }
    // False (the test skips) without a virtual X server or without the web engine's
    // module (a build without WebKitGTK).
    bool Ready(int width = 1280, int height = 1000, bool engine = true) {
        if (!std::filesystem::exists(x_input::VirtualDisplay::kServer) ||
            (engine && !*QUENLOW_WEB_MODULE_FILE))
            return false;
        display_name_ = display_.Start(width, height);
        return !display_name_.empty() && person_.Open(display_name_);
    }
    // The launcher traces its state: the tests press keys and click only once it says
    // its tab is up, since a key sent to a window not yet shown is lost.
    pid_t StartLauncher(const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> env = {
            {"DISPLAY", display_name_}, {"SDL_VIDEODRIVER", "x11"}, {"QUENLOW_TRACE", "1"}};
        env.insert(extra.begin(), extra.end());
        // The log of an earlier run would answer for this one until the game starts it anew.
        std::error_code ignored;
        std::filesystem::remove(sandbox_.root() + game_program_test::kLog, ignored);
        // An earlier launch ended by a kill would bring the previous-run notice first.
        SetDword("SafetyQuit", 0);
        return Start(0, env);
    }
    // The launcher on a desktop of that scale.
    pid_t StartOnDesktop(const desktop_scale_t& desktop, std::map<std::string, std::string> env) {
        person_.SetResources(desktop.resources);
        env["GDK_SCALE"] = desktop.gdk_scale;
        env["GDK_DPI_SCALE"] = desktop.gdk_dpi_scale;
        return StartLauncher(env);
    }
    // Waits until the tab has been shown `times` times in all; false when the program ended first.
    bool WaitForTab(pid_t game, int tab, int times = 1) {
        const std::string line = "trace: launcher tab " + std::to_string(tab) + " shown: ";
        return WaitUntil(
            game,
            [&] {
                const std::string log = sandbox_.ReadFile(game_program_test::kLog);
                int seen = 0;
                for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++seen;
                return seen >= times;
            },
            game_program_test::kGiveUp, 50ms);
    }
    // Where the launcher's last traced tab put its item ("tab:1", "page:2"), in its window.
    void ItemAt(const std::string& item, int* x, int* y) {
        const std::string log = sandbox_.ReadFile(game_program_test::kLog);
        const size_t line = log.rfind("trace: launcher tab ");
        ASSERT_NE(line, std::string::npos) << log;
        const size_t at = log.find(item + " at ", line);
        ASSERT_NE(at, std::string::npos) << log.substr(line);
        ASSERT_EQ(std::sscanf(log.c_str() + at + item.size() + 4, "%d,%d", x, y), 2);
    }
    // Clicks the launcher's item where its last traced tab put it.
    void ClickItem(const std::string& item) {
        int x = 0, y = 0;
        ASSERT_NO_FATAL_FAILURE(ItemAt(item, &x, &y));
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(person_.WindowRect(kLauncher, &left, &top, &width, &height));
        // As a person does: onto the item, then a click.
        person_.MoveTo(left + x, top + y);
        person_.Click();
    }
    // Gives the launcher the keyboard and taps the key.
    void Press(const char* key) {
        ASSERT_TRUE(person_.Focus(kLauncher));
        person_.Tap(key);
    }
    std::string LauncherEnd(pid_t game) {
        const std::string line = "trace: the launcher ends: ";
        std::string log;
        if (!WaitUntil(game, [&] {
                return (log = sandbox_.ReadFile(game_program_test::kLog)).find(line) != std::string::npos;
            }))
            return "(no end)";
        const size_t at = log.find(line) + line.size();
        return log.substr(at, log.find_first_of("\r\n", at) - at);
    }
    // The number of magenta pixels inside the launcher's window.
    size_t MagentaInLauncher() {
        int left = 0, top = 0;
        const d3d::ArgbImage picture = LauncherPicture(&left, &top);
        return static_cast<size_t>(std::count_if(picture.pixels.begin(), picture.pixels.end(), Magenta));
    }
    // The sample game with a news page of the test's own; the program folder to start.
    std::string ProgramWithPage(const std::string& html) {
        const std::string program = sandbox_.root() + "program";
        std::filesystem::create_directories(program);
        for (const auto& entry : std::filesystem::directory_iterator(QUENLOW_SAMPLE_GAME))
            if (entry.path().filename() != "doc")
                std::filesystem::create_symlink(entry.path(),
                                                program + "/" + entry.path().filename().string());
        sandbox_.WriteFile("program/doc/index.html", html);
        return program;
    }
    static void SetString(const char* name, const std::string& value) {
        ASSERT_TRUE(platform::os::RegistrySetValue(game_program_test::kMainKey, name, platform::os::kRegSz,
                                                   value.c_str(), static_cast<uint32_t>(value.size() + 1)));
    }
    // The launcher's window as the screen shows it, and where it stands.
    d3d::ArgbImage LauncherPicture(int* left, int* top) {
        d3d::ArgbImage window;
        int width = 0, height = 0;
        if (!person_.WindowRect(kLauncher, left, top, &width, &height)) return window;
        const d3d::ArgbImage screen = person_.Screen();
        if (*left < 0 || *top < 0 || static_cast<uint32_t>(*left + width) > screen.width ||
            static_cast<uint32_t>(*top + height) > screen.height)
            return window;
        window.width = static_cast<uint32_t>(width);
        window.height = static_cast<uint32_t>(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                window.pixels.push_back(screen.pixels[static_cast<size_t>(y + *top) * screen.width +
                                                      static_cast<size_t>(x + *left)]);
        return window;
    }
    // Processes of the web engine started for this test's game (their environment
    // names this sandbox), of one kind ("WebKitWebProcess") or any.
    int EngineProcesses(const char* kind = "WebKit") const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream cmd(entry.path() / "cmdline");
            std::string name;
            std::getline(cmd, name, '\0');
            if (name.find(kind) == std::string::npos) continue;
            std::ifstream env(entry.path() / "environ", std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
            if (text.find(sandbox_.root()) != std::string::npos) ++count;
        }
        return count;
    }

    x_input::VirtualDisplay display_;
    x_input::XPerson person_;
    std::string display_name_;
};

// A page with a magenta block: the block is drawn in the launcher's window, below its
// tabs and buttons, and nowhere else on the screen. Then the sample's own page, kept
// as a golden picture.
TEST_F(NewsPageXTest, ThePageIsDrawnInsideTheNewsTab) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    const std::string program = ProgramWithPage(kBlockPage);
    const pid_t game = StartLauncher({{"QUENLOW_PROGRAM_DIR", program}});
    ASSERT_TRUE(WaitForLog(game, "Launcher: the news page is shown")) << Stderr();
    int left = 0, top = 0;
    size_t inside = 0, outside = 0;
    int min_y = 1 << 20;
    const auto drawn = [&] {
        const d3d::ArgbImage screen = person_.Screen();
        int width = 0, height = 0;
        if (!person_.WindowRect(kLauncher, &left, &top, &width, &height)) return false;
        inside = outside = 0;
        for (uint32_t y = 0; y < screen.height; ++y)
            for (uint32_t x = 0; x < screen.width; ++x) {
                if (!Magenta(screen.pixels[size_t{y} * screen.width + x])) continue;
                const int sx = static_cast<int>(x), sy = static_cast<int>(y);
                if (sx >= left && sx < left + width && sy >= top && sy < top + height) {
                    ++inside;
                    min_y = std::min(min_y, sy - top);
                } else {
                    ++outside;
                }
            }
        return inside >= 100 * 50;
    };
    ASSERT_TRUE(WaitUntil(game, drawn, 120s, 200ms)) << "the page's block never showed";
    // The engine's cache and cookies stay in the game's own folder.
    EXPECT_TRUE(std::filesystem::is_directory(sandbox_.root() + kWebFolder + "/data"));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox_.root() + kWebFolder + "/cache"));
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(min_y, 60) << "the block stands over the launcher's tabs or buttons";
    ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
    Press("Escape");
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();

    // The sample's page, once its words are drawn (the page is black with light text;
    // the view is light until the page comes) and the picture has stopped changing.
    const pid_t sample = StartLauncher();
    ASSERT_TRUE(WaitForLog(sample, "Launcher: the news page is shown")) << Stderr();
    d3d::ArgbImage picture, before;
    const auto lit = [&] {
        before = std::move(picture);
        picture = LauncherPicture(&left, &top);
        if (picture.pixels.empty()) return false;
        const uint32_t corner = picture.pixels[(picture.height - 20) * picture.width + 20];
        size_t light = 0;
        for (size_t i = picture.pixels.size() / 3; i < picture.pixels.size(); ++i)
            if ((picture.pixels[i] & 0xFF) > 150) ++light;
        return (corner & 0xFF) < 40 && light > 500 && light < picture.pixels.size() / 4 &&
               picture.pixels == before.pixels;
    };
    ASSERT_TRUE(WaitUntil(sample, lit, 120s, 300ms)) << "the sample's page never showed";
    EXPECT_TRUE(graphics_test::MatchesGolden(picture, "launcher_news_page.png", 24,
                                             picture.width * picture.height / 50));
    ASSERT_TRUE(WaitForTab(sample, 0)) << Stderr();
    Press("Escape");
    EXPECT_EQ(Wait(sample), std::optional<int>(0)) << Stderr();
    // No accessibility bus runs here, as on most players' desktops: the toolkit and the
    // web process keep that to themselves.
    EXPECT_EQ(Stderr().find("a11y"), std::string::npos) << Stderr();
}

// On a desktop that asks for 144 DPI (150 %) the page is zoomed by half again: its
// block is drawn 300 by 150 pixels instead of 200 by 100.
TEST_F(NewsPageXTest, ThePageFollowsTheDesktopsDpi) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    person_.SetResources("Xft.dpi:\t144\n");
    const std::string program = ProgramWithPage(kBlockPage);
    const pid_t game = StartLauncher({{"QUENLOW_PROGRAM_DIR", program}});
    ASSERT_TRUE(WaitForLog(game, "trace: the news page is zoomed to ")) << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    EXPECT_NE(log.find("trace: the news page is zoomed to 150 %"), std::string::npos) << log;
    size_t magenta = 0;
    EXPECT_TRUE(WaitUntil(
        game, [&] { return (magenta = MagentaInLauncher()) >= 300 * 150 * 9 / 10; }, 120s, 200ms))
        << "the block is " << magenta << " pixels";
    EXPECT_LE(magenta, 300u * 150u * 11 / 10) << sandbox_.ReadFile(game_program_test::kLog);
    ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
    Press("Escape");
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
}

// A desktop at 2560 by 1440, scaled or not: the page's view stands inside the news tab,
// below the tabs, and fills it; its block and its text are zoomed by the desktop's scale
// once (the block 200 by 100 at 100 %), not once more by the toolkit. The launcher on
// the desktop scaled twice is kept as a golden picture.
TEST_F(NewsPageXTest, ThePageFitsItsTabAtEveryScale) {
    if (!Ready(2560, 1440)) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    const std::string program = ProgramWithPage(kBlockAndTextPage);
    const desktop_scale_t kDesktops[] = {
        kUnscaledDesktop,
        kDesktopAt192Dpi,
        {"GDK_SCALE=2 and Xft.dpi 192", "Xft.dpi:\t192\n", "2", "", 2.0f},
        {"GDK_DPI_SCALE=1.5", "", "", "1.5", 1.5f},
    };
    size_t text_at_one = 0;
    for (const desktop_scale_t& desktop : kDesktops) {
        SCOPED_TRACE(desktop.name);
        const pid_t game = StartOnDesktop(desktop, {{"QUENLOW_PROGRAM_DIR", program}});
        ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
        const float area = desktop.scale * desktop.scale;
        const auto block = static_cast<size_t>(200 * 100 * area);
        size_t magenta = 0, text = 0;
        d3d::ArgbImage picture, before;
        EXPECT_TRUE(WaitUntil(
            game,
            [&] {
                // Both from one picture that has stopped changing: the page is drawn
                // once before it is zoomed.
                int left = 0, top = 0;
                before = std::move(picture);
                picture = LauncherPicture(&left, &top);
                const auto count = [&](bool (*colour)(uint32_t)) {
                    return static_cast<size_t>(
                        std::count_if(picture.pixels.begin(), picture.pixels.end(), colour));
                };
                magenta = count(Magenta);
                text = count(Cyan);
                return magenta >= block * 9 / 10 && text > 0 && picture.pixels == before.pixels;
            },
            120s, 200ms))
            << "the block is " << magenta << " pixels";
        EXPECT_LE(magenta, block * 11 / 10);
        if (desktop.scale == 1.0f) text_at_one = text;
        ASSERT_GT(text_at_one, 0u);
        EXPECT_NEAR(static_cast<float>(text) / static_cast<float>(text_at_one), area, area / 10)
            << "the text is " << text << " pixels, " << text_at_one << " at 100 %";
        int left = 0, top = 0, width = 0, height = 0, tab_x = 0, tab_y = 0;
        ASSERT_TRUE(person_.WindowRect(kLauncher, &left, &top, &width, &height));
        ASSERT_NO_FATAL_FAILURE(ItemAt("tab:0", &tab_x, &tab_y));
        const std::vector<x_input::XPerson::child_rect_t> views = person_.ChildRects(kLauncher);
        ASSERT_EQ(views.size(), 1u);
        const x_input::XPerson::child_rect_t& view = views[0];
        EXPECT_GT(view.top, tab_y) << "the view stands over the tabs";
        EXPECT_GE(view.left, 0);
        EXPECT_LE(view.left + view.width, width) << "the view is cut on the right";
        EXPECT_LE(view.top + view.height, height) << "the view is cut below";
        EXPECT_GE(view.width, width * 9 / 10) << "the view does not fill its tab";
        EXPECT_GE(view.height, height * 3 / 4) << "the view does not fill its tab";
        if (*desktop.gdk_scale) {
            const auto still = [&] {
                before = std::move(picture);
                picture = LauncherPicture(&left, &top);
                return !picture.pixels.empty() && picture.pixels == before.pixels;
            };
            ASSERT_TRUE(WaitUntil(game, still, 120s, 300ms));
            EXPECT_TRUE(graphics_test::MatchesGolden(picture, "launcher_scaled_twice.png", 24,
                                                     picture.width * picture.height / 200));
        }
        Press("Escape");
        EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
    }
}

// The launcher's own text is as large as the desktop's DPI asks, as is its window
// (680 by 600 at 100 %): the tabs' labels, which stand side by side, lie apart by the
// scale times what they do at 100 %. The page plays no part (no engine).
TEST_F(NewsPageXTest, TheLaunchersTextFollowsTheDesktopsDpi) {
    if (!Ready(2560, 1440, false)) GTEST_SKIP() << "no virtual X server (xvfb)";
    const desktop_scale_t kDesktops[] = {
        kUnscaledDesktop,
        {"Xft.dpi 144", "Xft.dpi:\t144\n", "", "", 1.5f},
        kDesktopAt192Dpi,
        {"GDK_SCALE=2 alone", "", "2", "", 2.0f},
    };
    int apart_at_one = 0;
    for (const desktop_scale_t& desktop : kDesktops) {
        SCOPED_TRACE(desktop.name);
        const pid_t game =
            StartOnDesktop(desktop, {{"QUENLOW_WEB_MODULE", sandbox_.root() + "no_such_module.so"}});
        ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(person_.WindowRect(kLauncher, &left, &top, &width, &height));
        EXPECT_EQ(width, static_cast<int>(680 * desktop.scale));
        EXPECT_EQ(height, static_cast<int>(600 * desktop.scale));
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ASSERT_NO_FATAL_FAILURE(ItemAt("tab:0", &x0, &y0));
        ASSERT_NO_FATAL_FAILURE(ItemAt("tab:1", &x1, &y1));
        const int apart = x1 - x0;
        if (desktop.scale == 1.0f) apart_at_one = apart;
        ASSERT_GT(apart_at_one, 0);
        EXPECT_NEAR(static_cast<float>(apart) / static_cast<float>(apart_at_one), desktop.scale, 0.1f)
            << apart << " pixels apart, " << apart_at_one << " at 100 %";
        Press("Escape");
        EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
    }
}

// A small screen set to a high DPI: the launcher scaled up stays within the screen (a
// 1280 x 800 screen at 192 DPI takes a launcher of 800 / 600 of its size, not twice).
TEST_F(NewsPageXTest, TheLauncherScaledUpStaysWithinASmallScreen) {
    if (!Ready(1280, 800, false)) GTEST_SKIP() << "no virtual X server (xvfb)";
    const pid_t game =
        StartOnDesktop(kDesktopAt192Dpi, {{"QUENLOW_WEB_MODULE", sandbox_.root() + "no_such_module.so"}});
    ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(person_.WindowRect(kLauncher, &left, &top, &width, &height));
    EXPECT_EQ(height, 800);
    EXPECT_EQ(width, static_cast<int>(680.0f * 800.0f / 600.0f));
    Press("Escape");
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
}

// Online with a news server that refuses the connection: the error's four lines; the
// launcher then quits with Escape and no process of the engine is left.
TEST_F(NewsPageXTest, AFailedNavigationIsLogged) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    SetDword("ConnectNetwork", 1);
    {
        const port_t closed(false);
        const std::string server = "http://127.0.0.1:" + std::to_string(closed.number) + "/";
        SetString("NewsServer", server);
        const pid_t game = StartLauncher();
        ASSERT_TRUE(WaitForLog(game, "URL        : " + server + "?product=")) << Stderr();
        const std::string log = sandbox_.ReadFile(game_program_test::kLog);
        const size_t at = log.find("[Infomation Navigate error]\r\nStatus code: ");
        ASSERT_NE(at, std::string::npos) << log;
        const size_t url = log.find("\r\nURL        : " + server + "?product=", at);
        ASSERT_NE(url, std::string::npos) << log;
        EXPECT_NE(log.find("\r\n\r\n", url), std::string::npos) << log;
        ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
        Press("Escape");
        EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
    }
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (EngineProcesses() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(EngineProcesses(), 0);
}

// Online with a news server that takes the connection and never answers, so the page
// is still loading: the tab changed to the settings and back destroys the page and
// makes it anew, and then Escape, or the quit button, ends the launcher at once with
// no process of the engine left.
TEST_F(NewsPageXTest, TheLauncherEndsWhileThePageLoads) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    SetDword("ConnectNetwork", 1);
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "the quit button");
        {
            const port_t silent(true);
            SetString("NewsServer", "http://127.0.0.1:" + std::to_string(silent.number) + "/");
            const pid_t game = StartLauncher();
            ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
            ASSERT_TRUE(WaitUntil(
                game, [&] { return silent.Connected(); }, 120s, 50ms))
                << "the page never asked the server";
            ClickItem("tab:1");
            ASSERT_TRUE(WaitForTab(game, 1)) << Stderr();
            ClickItem("tab:0");
            ASSERT_TRUE(WaitForTab(game, 0, 2)) << Stderr();
            if (escape)
                Press("Escape");
            else
                ClickItem("page:2");
            EXPECT_EQ(LauncherEnd(game), "quit");
            EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
        }
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (EngineProcesses() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(100ms);
        EXPECT_EQ(EngineProcesses(), 0);
    }
}

// The local page with a block: the settings tab shows without it (and the page's
// window is gone from the launcher's), the news tab shows it again.
TEST_F(NewsPageXTest, ATabChangeDestroysThePageAndBackShowsItAgain) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    const pid_t game = StartLauncher({{"QUENLOW_PROGRAM_DIR", ProgramWithPage(kBlockPage)}});
    ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
    ASSERT_TRUE(WaitUntil(
        game, [&] { return MagentaInLauncher() >= 100 * 50; }, 120s, 200ms))
        << "the page's block never showed";
    int before[4] = {}, after[4] = {};
    ASSERT_TRUE(person_.WindowRect(kLauncher, &before[0], &before[1], &before[2], &before[3]));
    ClickItem("tab:1");
    ASSERT_TRUE(WaitForTab(game, 1)) << Stderr();
    // The tabs change in one window that stays where it stood.
    ASSERT_TRUE(person_.WindowRect(kLauncher, &after[0], &after[1], &after[2], &after[3]));
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
    // The settings tab's frames are drawn: no block in any of them.
    for (int look = 0; look < 5; ++look) {
        EXPECT_EQ(MagentaInLauncher(), 0u);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(person_.ChildWindows(kLauncher), 0);
    ClickItem("tab:0");
    ASSERT_TRUE(WaitForTab(game, 0, 2)) << Stderr();
    EXPECT_TRUE(WaitUntil(
        game, [&] { return MagentaInLauncher() >= 100 * 50; }, 120s, 200ms))
        << "the page's block did not come back";
    EXPECT_GT(person_.ChildWindows(kLauncher), 0);
    Press("Escape");
    EXPECT_EQ(LauncherEnd(game), "quit");
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
}

// Enter starts the game while the page does not hold the keyboard. Once a click in
// the page gives it the keyboard, Enter is the page's and Escape still quits.
TEST_F(NewsPageXTest, EnterStartsTheGameUnlessThePageHoldsTheKeyboard) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    const std::string program = ProgramWithPage(kBlockPage);
    {
        const pid_t game = StartLauncher({{"QUENLOW_PROGRAM_DIR", program}});
        ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
        Press("Return");
        EXPECT_EQ(LauncherEnd(game), "start") << Stderr();
        // The game itself is not played here (one copy runs at a time).
        kill(game, SIGKILL);
        Wait(game);
    }
    {
        const pid_t game = StartLauncher({{"QUENLOW_PROGRAM_DIR", program}});
        ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
        ASSERT_TRUE(WaitUntil(
            game, [&] { return MagentaInLauncher() >= 100 * 50; }, 120s, 200ms));
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(person_.WindowRect(kLauncher, &left, &top, &width, &height));
        // Into the page, below its block, and Enter there; then Escape.
        ASSERT_TRUE(person_.Focus(kLauncher));
        person_.MoveTo(left + width / 2, top + height - 40);
        person_.Click();
        ASSERT_TRUE(WaitUntil(
            game, [&] { return person_.FocusIsInside(kLauncher); }, 60s, 50ms));
        person_.Tap("Return");
        person_.Tap("Escape");
        EXPECT_EQ(LauncherEnd(game), "quit") << Stderr();
        EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
    }
}

// A link with target=_blank and a script's window.open: an http address reaches the
// desktop's opener (a stand-in on the PATH that writes what it was given) and no
// window opens; an ftp: or javascript: new window reaches nothing.
TEST_F(NewsPageXTest, ANewWindowOpensInTheDesktopBrowser) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    const std::string opened = sandbox_.root() + "opened.txt";
    sandbox_.WriteFile("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
    std::filesystem::permissions(sandbox_.root() + "bin/xdg-open", std::filesystem::perms::owner_all);
    // Three links asking for a new window: ftp (yellow), javascript (cyan), https (magenta).
    const auto link = [](const char* href, int top, const char* colour) {
        return std::string("<a href='") + href +
               "' target='_blank' style='position:absolute;left:40px;top:" + std::to_string(top) +
               "px;width:200px;height:80px;display:block;background:" + colour + "'></a>";
    };
    const std::string program = ProgramWithPage(
        "<html><body style='margin:0;background:#fff'>" + link("ftp://files.example.org/a", 10, "#ff0") +
        link("javascript:void(0)", 110, "#0ff") + link("https://news.example.org/item?id=7", 210, "#f0f") +
        "</body></html>");
    const std::string path = std::string(sandbox_.root()) + "bin:" + std::getenv("PATH");
    const pid_t game = StartLauncher({{"QUENLOW_PROGRAM_DIR", program}, {"PATH", path}});
    ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
    ASSERT_TRUE(WaitUntil(
        game, [&] { return MagentaInLauncher() >= 100 * 50; }, 120s, 200ms));
    const std::vector<std::string> windows = person_.WindowNames();
    // Each link in turn, clicked in its middle as the screen shows it.
    int left = 0, top = 0;
    const d3d::ArgbImage picture = LauncherPicture(&left, &top);
    for (const uint32_t colour : {0xFFFF00u, 0x00FFFFu, 0xFF00FFu}) {
        long sx = 0, sy = 0, n = 0;
        for (uint32_t y = 0; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x)
                if ((picture.pixels[size_t{y} * picture.width + x] & 0xFFFFFFu) == colour) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        ASSERT_GT(n, 100 * 50) << std::hex << colour;
        person_.MoveTo(left + static_cast<int>(sx / n), top + static_cast<int>(sy / n));
        person_.Click();
    }
    // The requests come in the order of the clicks: by the https one, the others would have.
    ASSERT_TRUE(WaitUntil(
        game,
        [&] { return sandbox_.ReadFile("opened.txt").find("news.example.org/item") != std::string::npos; },
        120s, 100ms))
        << Stderr();
    EXPECT_EQ(sandbox_.ReadFile("opened.txt"), "https://news.example.org/item?id=7\n");
    EXPECT_EQ(person_.WindowNames(), windows);
    Press("Escape");
    EXPECT_EQ(LauncherEnd(game), "quit");
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
}

// Without the engine's module (a machine without the engine), the launcher runs with
// its news tab empty and says why.
TEST_F(NewsPageXTest, WithoutTheEnginesModuleTheLauncherRunsWithoutItsPage) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    const pid_t game = StartLauncher({{"QUENLOW_WEB_MODULE", sandbox_.root() + "no_such_module.so"}});
    ASSERT_TRUE(WaitForLog(game, "Launcher: the news page is not shown: the web engine is not installed ("))
        << sandbox_.ReadFile(game_program_test::kLog);
    ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
    EXPECT_EQ(person_.ChildWindows(kLauncher), 0);
    EXPECT_EQ(EngineProcesses(), 0);
    Press("Escape");
    EXPECT_EQ(LauncherEnd(game), "quit");
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
}

// A news server on this machine that serves one large page, whose script keeps the web
// process busy for as long as it runs.
struct busy_page_server_t {
    port_t port{true};
    std::atomic<bool> served{false};
    std::atomic<int> client{-1};
    std::thread thread;
    busy_page_server_t() {
        thread = std::thread([this] {
            const int taken = accept(port.fd, nullptr, nullptr);
            if (taken < 0) return;
            client = taken;
            char request[4096];
            (void)!recv(client, request, sizeof request, 0);
            std::string body = "<html><body style='background:#fff'><script>for (;;) {}</script>";
            for (int row = 0; body.size() < (8u << 20); ++row)
                body += "<p>row " + std::to_string(row) + "</p>";
            body += "</body></html>";
            const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body;
            served = true;
            // The engine reads what it can; the rest is dropped when the test ends.
            for (size_t at = 0; at < reply.size();) {
                const ssize_t n = send(taken, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
        });
    }
    ~busy_page_server_t() {
        shutdown(port.fd, SHUT_RDWR);
        if (client >= 0) shutdown(client, SHUT_RDWR);
        thread.join();
        if (client >= 0) close(client);
    }
};

// The launcher started the game while its page keeps the web process busy: the page's
// web process ends with the launcher, while the game goes on.
TEST_F(NewsPageXTest, ABusyPagesWebProcessEndsWithTheLauncher) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb) or no web engine";
    SetDword("ConnectNetwork", 1);
    busy_page_server_t server;
    SetString("NewsServer", "http://127.0.0.1:" + std::to_string(server.port.number) + "/");
    const pid_t game = StartLauncher({{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(WaitForTab(game, 0)) << Stderr();
    ASSERT_TRUE(WaitUntil(
        game, [&] { return server.served && EngineProcesses("WebKitWebProcess") > 0; }, 120s, 50ms))
        << "the page never came";
    Press("Return");
    EXPECT_EQ(LauncherEnd(game), "start") << Stderr();
    EXPECT_TRUE(WaitUntil(
        game, [&] { return EngineProcesses("WebKitWebProcess") == 0; }, 60s, 100ms))
        << "the page's web process outlived the launcher";
    kill(game, SIGKILL);
    Wait(game);
}

}  // namespace news_page_x_test
