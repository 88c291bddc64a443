// The web view in this test program, under a virtual X display of its own: the game's
// handler for its windows' loss after the web toolkit started, and the keyboard a
// page gives back when it hides. The toolkit stays started, on its first display, for
// the rest of the process, so the tests share one display. Skipped where no virtual X
// server is installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/window/desktop/x11.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/web_view.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"
#include "tests/app/x_desktop/person.h"
#include "tests/app/x_desktop/virtual_display.h"
#include "tests/support/sandbox.h"
#include "tests/support/scoped_env.h"

namespace x_web_view_test {

namespace pw = platform::window;
using namespace std::chrono_literals;

constexpr const char* kTitle = "web view test";
constexpr int kWidth = 480, kHeight = 320;

intptr_t Procedure(pw::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return pw::DefWindowProc(window, message, wparam, lparam);
}

class XWebViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(x_input::VirtualDisplay::kServer)) return;
        // The toolkit's folders (its data, its cache, its sandbox's run-time files) in a
        // folder of this run's own: a name taken from the process id would meet the one a
        // killed run left behind.
        sandbox_ = std::make_unique<testing_support::Sandbox>();
        std::filesystem::create_directory(sandbox_->root() + "runtime");
        std::filesystem::permissions(sandbox_->root() + "runtime", std::filesystem::perms::owner_all);
        runtime_ =
            std::make_unique<testing_support::ScopedEnv>("XDG_RUNTIME_DIR", sandbox_->root() + "runtime");
        display_ = std::make_unique<x_input::VirtualDisplay>();
        display_name_ = display_->Start(kWidth + 100, kHeight + 100);
    }
    static void TearDownTestSuite() {
        display_.reset();
        runtime_.reset();
        sandbox_.reset();
    }
    void SetUp() override {
        if (!std::filesystem::exists(x_input::VirtualDisplay::kServer)) GTEST_SKIP() << "no virtual X server";
        if (!*QUENLOW_WEB_MODULE_FILE) GTEST_SKIP() << "built without the web engine";
        const std::string& name = display_name_;
        ASSERT_FALSE(name.empty());
        ASSERT_TRUE(person_.Open(name));
        setenv("DISPLAY", name.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("QUENLOW_WEB_MODULE", QUENLOW_WEB_MODULE_FILE, 1);
        ASSERT_TRUE(pw::StartWindowing()) << pw::WindowingError();
        ASSERT_TRUE(pw::RegisterWindowClass("web_view_test", Procedure));
        pw::CreateParams params;
        params.class_name = "web_view_test";
        params.title = kTitle;
        params.width = kWidth;
        params.height = kHeight;
        params.opengl = true;
        window_ = pw::CreateWindow(params);
        ASSERT_NE(window_, nullptr);
        pw::ShowWindow(window_, pw::kSwShow);
        ASSERT_TRUE(Until([&] { return person_.WindowRect(kTitle, &x_, &y_, &w_, &h_); }));
        data_ = sandbox_->root() + "web";
        std::string why;
        view_ = pw::CreateWebView({data_.string(), ""}, &why);
        ASSERT_TRUE(view_) << why;
    }
    void TearDown() override {
        view_.reset();
        if (window_) pw::DestroyWindow(window_);
        pw::FreeDestroyedWindows();
        pw::UnregisterWindowClass("web_view_test");
        pw::StopWindowing();
        std::error_code ignored;
        if (!data_.empty()) std::filesystem::remove_all(data_, ignored);
    }
    // Runs both event loops until `done`, for at most a minute.
    bool Until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            pw::Message m;
            // A paint stays due until the window's procedure has painted.
            for (int i = 0; i < 100 && pw::PeekMessage(&m, true); ++i) pw::DispatchMessage(m);
            if (view_) view_->RunEvents();
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    void* Native() { return pw::NativeWindow(window_); }
    void PlaceView() { view_->Place(Native(), {0, 0, kWidth, kHeight}); }
    // A click in the middle of the window, where the view stands.
    void ClickIntoView() {
        person_.MoveTo(x_ + kWidth / 2, y_ + kHeight / 2);
        person_.Click();
    }

    static inline std::unique_ptr<testing_support::Sandbox> sandbox_;
    static inline std::unique_ptr<testing_support::ScopedEnv> runtime_;
    static inline std::unique_ptr<x_input::VirtualDisplay> display_;
    static inline std::string display_name_;
    x_input::XPerson person_;
    pw::Window* window_ = nullptr;
    std::shared_ptr<pw::WebView> view_;
    std::filesystem::path data_;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// The toolkit puts its own X error handler in at its start, which passes over the
// errors of every display but its own. The game's stays in force: a window destroyed
// by another program is found lost by the error of the next call on it alone (no
// event read), as before any page was shown.
TEST_F(XWebViewTest, TheGameHearsItsWindowsLossAfterTheToolkitStarted) {
    ASSERT_FALSE(pw::NativeWindowLost(window_));
    ASSERT_TRUE(person_.DestroyWindow(kTitle));
    // A request on the window that is gone, and a round trip for its error.
    pw::SetTitle(window_, "after the toolkit");
    pw::x11::Sync(pw::x11::NativeOf(static_cast<SDL_Window*>(Native())).display);
    EXPECT_TRUE(pw::NativeWindowLost(window_));
}

// A click in the page gives it the keyboard; hidden, the page gives it back to its
// window; shown again, a click gives it to the page again.
TEST_F(XWebViewTest, AHiddenPageGivesTheKeyboardBack) {
    view_->Navigate("about:blank");
    PlaceView();
    ASSERT_TRUE(Until([&] { return person_.ChildWindows(kTitle) > 0; }));
    ClickIntoView();
    ASSERT_TRUE(Until([&] { return person_.FocusIsInside(kTitle); })) << "the click gave the page nothing";
    view_->Hide();
    // Back on the window itself: a keyboard given to nobody would leave the game deaf.
    EXPECT_TRUE(Until([&] { return person_.FocusIsOn(kTitle); }));
    PlaceView();
    ASSERT_TRUE(Until([&] { return person_.ChildWindows(kTitle) > 0; }));
    ClickIntoView();
    EXPECT_TRUE(Until([&] { return person_.FocusIsInside(kTitle); }))
        << "the page kept a keyboard it gave back";
}

}  // namespace x_web_view_test
