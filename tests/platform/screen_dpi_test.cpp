// The DPI the desktop gives a screen: the toolkit's scale where no desktop resource
// tells one, and a measured screen's density to the nearest quarter step, never below
// the standard. (The desktop's resource on a display of its own: tests/app.)
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/window/dpi.h"
#include "platform/window/windowing.h"
#include "tests/support/scoped_env.h"

namespace screen_dpi_test {

namespace pw = platform::window;
using testing_support::ScopedEnv;

TEST(ScreenDpiTest, AMeasuredScreenKeepsTheStandardUnlessItIsClearlyDenser) {
    const struct {
        float measured;
        uint32_t dpi;
    } cases[] = {{96.0f, 96},
                 {100.0f, 96},
                 {107.9f, 96},
                 {108.1f, 120},
                 {72.0f, 96},
                 {144.0f, 144},
                 {157.0f, 168},
                 {192.0f, 192},
                 {0.0f, 0},
                 {-5.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(pw::detail::DpiOfScreenSize(c.measured), c.dpi) << c.measured;
}

// Headless there is neither a desktop resource nor a screen's size: only the toolkit's
// scale tells, and without one nothing does.
TEST(ScreenDpiTest, TheToolkitsScaleTellsWhereTheDesktopDoesNot) {
    const bool started = pw::WindowingStarted();
    ASSERT_TRUE(started || pw::StartWindowing());
    ASSERT_TRUE(pw::IsHeadless()) << "the test runs on the offscreen driver";
    const struct {
        const char* scale;
        const char* text_scale;
        std::optional<uint32_t> dpi;
    } cases[] = {{nullptr, nullptr, std::nullopt}, {"2", nullptr, 192u},
                 {nullptr, "1.5", 144u},           {"2", "1.25", 240u},
                 {"x", nullptr, std::nullopt},     {"0", "-1", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scale ? c.scale : "-") + " " + (c.text_scale ? c.text_scale : "-"));
        const ScopedEnv scale("GDK_SCALE", c.scale ? std::optional<std::string>(c.scale) : std::nullopt);
        const ScopedEnv text("GDK_DPI_SCALE",
                             c.text_scale ? std::optional<std::string>(c.text_scale) : std::nullopt);
        uint32_t x = 1, y = 1;
        EXPECT_EQ(pw::ScreenDpi(0, &x, &y), c.dpi.has_value());
        if (c.dpi) {
            EXPECT_EQ(x, *c.dpi);
            EXPECT_EQ(y, *c.dpi);
        }
    }
    if (!started) pw::StopWindowing();
}

}  // namespace screen_dpi_test
