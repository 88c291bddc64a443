// The launcher's news page under a virtual X display: the page is drawn inside the
// news tab, a failed navigation is logged, and the launcher closed while the page
// loads ends with no process of the web engine left. Skipped where no virtual X
// server is installed; the engine itself is installed with the build's packages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>

#include "tests/app/game_program_fixture.h"
#include "tests/app/x_input.h"
#include "tests/graphics/golden.h"

namespace news_page_x_test {

using namespace std::chrono_literals;
using game_program_test::GameProgramTest;
namespace d3d = platform::d3d;

constexpr const char* kLauncher = "ostralim_20 trial";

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
};

class NewsPageXTest : public GameProgramTest {
protected:
    void SetUp() override {
        GameProgramTest::SetUp();
        SetDword("AutoUpdate", 0);
        SetDword("ConnectNetwork", 0);
    }
    bool Ready() {
        if (!std::filesystem::exists(x_input::VirtualDisplay::kServer)) return false;
        display_name_ = display_.Start(1280, 1000);
        return !display_name_.empty() && person_.Open(display_name_);
    }
    pid_t StartLauncher(const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> env = {{"DISPLAY", display_name_}, {"SDL_VIDEODRIVER", "x11"}};
        env.insert(extra.begin(), extra.end());
        return Start(0, env);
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
    // names this sandbox).
    int EngineProcesses() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream cmd(entry.path() / "cmdline");
            std::string name;
            std::getline(cmd, name, '\0');
            if (name.find("WebKit") == std::string::npos) continue;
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
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb)";
    // The sample game with a page of the test's own.
    const std::string program = sandbox_.root() + "program";
    std::filesystem::create_directories(program);
    for (const auto& entry : std::filesystem::directory_iterator(QUENLOW_SAMPLE_GAME))
        if (entry.path().filename() != "doc")
            std::filesystem::create_symlink(entry.path(), program + "/" + entry.path().filename().string());
    sandbox_.WriteFile("program/doc/index.html",
                       "<html><body style='margin:0;background:#fff'><div style='position:absolute;left:40px;"
                       "top:30px;width:200px;height:100px;background:#f0f'></div></body></html>");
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
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(min_y, 60) << "the block stands over the launcher's tabs or buttons";
    person_.Focus(kLauncher);
    person_.Tap("Escape");
    EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();

    // The sample's page, once its words are drawn (the page is black with light text).
    const pid_t sample = StartLauncher();
    ASSERT_TRUE(WaitForLog(sample, "Launcher: the news page is shown")) << Stderr();
    d3d::ArgbImage picture;
    const auto lit = [&] {
        picture = LauncherPicture(&left, &top);
        size_t light = 0;
        for (size_t i = picture.pixels.size() / 3; i < picture.pixels.size(); ++i)
            if ((picture.pixels[i] & 0xFF) > 150) ++light;
        return light > 500;
    };
    ASSERT_TRUE(WaitUntil(sample, lit, 120s, 200ms)) << "the sample's page never showed";
    std::this_thread::sleep_for(1s);  // its picture and fonts settled
    picture = LauncherPicture(&left, &top);
    EXPECT_TRUE(
        graphics_test::MatchesGolden(picture, "launcher_news_page.png", 24, picture.width * picture.height / 50));
    person_.Focus(kLauncher);
    person_.Tap("Escape");
    EXPECT_EQ(Wait(sample), std::optional<int>(0)) << Stderr();
}

// Online with a news server that refuses the connection: the error's four lines; the
// launcher then quits with Escape and no process of the engine is left.
TEST_F(NewsPageXTest, AFailedNavigationIsLogged) {
    if (!Ready()) GTEST_SKIP() << "no virtual X server (xvfb)";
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
        person_.Focus(kLauncher);
        person_.Tap("Escape");
        EXPECT_EQ(Wait(game), std::optional<int>(0)) << Stderr();
    }
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (EngineProcesses() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(EngineProcesses(), 0);
}

}  // namespace news_page_x_test
