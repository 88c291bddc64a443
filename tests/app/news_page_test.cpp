// The news page's sink over a stand-in browser: the zoom around navigations and its
// DPI rule, the black background online, the navigation error's log lines and which
// new-window requests reach the desktop's browser; and the addresses a web view may
// navigate to.
#include "app/news_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "olib/dpi.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/time_utils.h"
#include "olib/timer_callbacks.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "platform/window/web_view.h"
#include "tests/support/sandbox.h"

namespace news_page_test {

namespace app = quenlow::app;
namespace st = quenlow::app::settings;
namespace pw = platform::window;

// Remembers what the sink asked; its own zoom is what the page last got.
struct browser_t final : pw::WebBrowser {
    void Navigate(const std::string&) override {}
    bool Busy() const override { return busy; }
    bool GetZoom(double* z) const override {
        *z = zoom;
        return true;
    }
    bool SetZoom(double z) override {
        zoom = z;
        zooms.push_back(z);
        return true;
    }
    bool SetBodyBackground(uint32_t rgb) override {
        backgrounds.push_back(rgb);
        return true;
    }
    bool busy = false;
    double zoom = 1.0;
    std::vector<double> zooms;
    std::vector<uint32_t> backgrounds;
};

uint32_t g_dpi = 96;
bool Dpi(void*, void*, uint32_t* x, uint32_t* y) {
    *x = *y = g_dpi;
    return true;
}

class NewsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        ResetLogPathForTests();
        st::ResetSettingsToDefaults();
        previous_ = SetDpiProvider(&Dpi);
        // The log of this run, made as start-up makes it.
        const std::string path = platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath()));
        ASSERT_EQ(path.rfind(sandbox_.root(), 0), 0u) << path;
        sandbox_.WriteFile(path.substr(sandbox_.root().size()), "");
    }
    void TearDown() override {
        SetDpiProvider(previous_);
        g_dpi = 96;
        st::ResetSettingsToDefaults();
        ResetLogPathForTests();
    }
    static std::string Log() {
        std::ifstream in(platform::os::NativePath(platform::os::Utf8FromWide(GetLogPath())),
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    testing_support::Sandbox sandbox_;
    DpiProvider previous_ = nullptr;
};

TEST_F(NewsPageTest, TheZoomIsTheDpiScaleTimesThePagesOwn) {
    struct case_t {
        float scale, base;
        int percent;
    };
    for (const case_t& c : {case_t{1.5f, 1.0f, 150}, case_t{1.0f, 1.0f, 100}, case_t{1.25f, 1.0f, 125},
                            case_t{2.0f, 0.5f, 100}, case_t{1.0f, 1.1f, 110}, case_t{1.0f, 0.996f, 100},
                            case_t{1.0f, 0.994f, 99}, case_t{1.5f, 1.1f, 165}})
        EXPECT_EQ(app::BrowserZoomPercent(c.scale, c.base), c.percent) << c.scale << " x " << c.base;

    // A 144-DPI screen and a page at 100 %: back to 100 % before, 150 % once it arrives;
    // the base is read once a navigation, not from the zoom the sink set itself.
    g_dpi = 144;
    browser_t browser;
    app::CWebEvent sink(&browser, {});
    sink.BeforeNavigate("file:///a");
    EXPECT_TRUE(std::isnan(sink.base_zoom()));
    sink.NavigateComplete("file:///a");
    EXPECT_EQ(sink.base_zoom(), 1.0f);
    sink.NavigateComplete("file:///a");  // a frame's: the base stays
    EXPECT_EQ(browser.zooms, (std::vector<double>{1.0, 1.5, 1.5}));
    // A failed navigation counts the page at 100 % whatever it was.
    browser.zoom = 3.0;
    sink.BeforeNavigate("http://x/");
    browser.zoom = 2.0;  // what the page would report
    sink.NavigateError(404, "http://x/");
    EXPECT_EQ(browser.zooms.back(), 1.5);
    // Without a browser nothing happens.
    app::CWebEvent idle(nullptr, {});
    idle.BeforeNavigate("a");
    idle.NavigateComplete("a");
    EXPECT_TRUE(std::isnan(idle.base_zoom()));
}

TEST_F(NewsPageTest, ANavigationErrorIsLoggedInFourLines) {
    browser_t browser;
    app::CWebEvent sink(&browser, {});
    sink.NavigateError(-1, "http://127.0.0.1:9/?product=x");
    EXPECT_NE(Log().find("[Infomation Navigate error]\r\nStatus code: -1\r\nURL        : http://127.0.0.1:9/"
                         "?product=x\r\n\r\n"),
              std::string::npos)
        << Log();
}

TEST_F(NewsPageTest, OnlyHttpAndHttpsNewWindowsReachTheDesktopsBrowser) {
    std::vector<std::string> opened;
    browser_t browser;
    app::CWebEvent sink(&browser, [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const char* url :
         {"https://news.example/a", "http://news.example/b", "ftp://news.example/c", "javascript:alert(1)",
          "HTTPS://news.example/d", "file:///etc/passwd", "about:blank", " https://news.example/e", ""})
        sink.NewWindow(url);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://news.example/a", "http://news.example/b"}));
}

// Online, the body turns black once the page is no longer loading; offline it keeps
// its own colour.
TEST_F(NewsPageTest, OnlineTheBodyTurnsBlackOnceLoaded) {
    for (const bool online : {false, true}) {
        st::ConnectNetwork = online ? 1 : 0;
        browser_t browser;
        browser.busy = true;
        {
            app::CWebEvent sink(&browser, {});
            sink.NavigateComplete("http://x/");
            EXPECT_EQ(sink.background_timer_running(), online);
            double now = GetTimeSeconds() + 1.0;
            RunDueTimerCallbacks(now);
            EXPECT_TRUE(browser.backgrounds.empty());
            browser.busy = false;
            RunDueTimerCallbacks(now += 1.0);
            EXPECT_EQ(browser.backgrounds, online ? std::vector<uint32_t>{0} : std::vector<uint32_t>{});
            EXPECT_FALSE(sink.background_timer_running());
            RunDueTimerCallbacks(now += 1.0);
            EXPECT_EQ(browser.backgrounds.size(), online ? 1u : 0u);
            // A sink that goes while its timer runs takes the timer with it.
            browser.busy = true;
            sink.NavigateComplete("http://x/");
        }
        EXPECT_EQ(RunDueTimerCallbacks(GetTimeSeconds() + 10.0), 0);
    }
}

TEST(WebAddressTest, AViewGoesOnlyToTheWebAndTheLocalFolder) {
    testing_support::Sandbox sandbox;
    sandbox.WriteFile("doc/index.html", "<html></html>");
    sandbox.WriteFile("secret.txt", "x");
    const std::string doc = sandbox.root() + "doc";
    std::filesystem::create_symlink(sandbox.root() + "secret.txt", doc + "/link.txt");
    struct case_t {
        std::string url;
        bool allowed;
    };
    const std::vector<case_t> cases = {
        {"https://news.example/?a=1", true},
        {"http://news.example/", true},
        {"about:blank", true},
        {"file://" + doc + "/index.html?product=x&title=y", true},
        {"file://localhost" + doc + "/index.html", true},
        {"file://" + doc + "/sub%20dir/page.html#top", true},
        {"file://" + doc, false},  // the folder itself
        {"file://" + doc + "/../secret.txt", false},
        {"file://" + doc + "/%2e%2e/secret.txt", false},
        {"file://" + doc + "/link.txt", false},  // a link that leads out
        {"file://" + doc + "x/index.html", false},
        {"file://other.host" + doc + "/index.html", false},
        {"file:///etc/passwd", false},
        {"ftp://news.example/", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hi", false},
        {"HTTPS://news.example/", false},
    };
    for (const case_t& c : cases) EXPECT_EQ(pw::WebAddressAllowed(c.url, doc), c.allowed) << c.url;
    EXPECT_FALSE(pw::WebAddressAllowed("file://" + doc + "/index.html", ""));
}

}  // namespace news_page_test
