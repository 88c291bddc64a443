// The game's 1280 × 720 picture in windows and screens of other shapes: where it
// stands (black bars beside or above and below it), and the pointer mapped from the
// window into the picture's pixels and back.
#include "platform/d3d/picture_fit.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/picture.h"
#include "platform/window/placement.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace picture_fit_test {

namespace d3d = platform::d3d;
namespace pw = platform::window;

struct fit_case_t {
    const char* name;
    int32_t area_w, area_h;
    d3d::PictureFit fit;
};

// Every shape a desktop or a resized window has.
const fit_case_t kCases[] = {
    {"16:9 as drawn", 1280, 720, {0, 0, 1280, 720}},
    {"16:9 larger", 1920, 1080, {0, 0, 1920, 1080}},
    {"16:9 smaller", 640, 360, {0, 0, 640, 360}},
    {"16:10", 1280, 800, {0, 40, 1280, 720}},
    {"16:10 large", 1920, 1200, {0, 60, 1920, 1080}},
    {"4:3", 1024, 768, {0, 96, 1024, 576}},
    {"21:9", 2560, 1080, {320, 0, 1920, 1080}},
    {"1366 x 768, a hair wider than 16:9", 1366, 768, {0, 0, 1365, 768}},
    {"odd sizes", 1001, 601, {0, 19, 1001, 563}},
    {"portrait", 720, 1280, {0, 437, 720, 405}},
    {"one pixel", 1, 1, {0, 0, 1, 1}},
};

TEST(PictureFitTest, ThePictureKeepsItsShapeCentredBetweenBars) {
    for (const fit_case_t& c : kCases) {
        SCOPED_TRACE(c.name);
        const d3d::PictureFit fit = d3d::FitPicture(1280, 720, c.area_w, c.area_h);
        EXPECT_EQ(fit.x, c.fit.x);
        EXPECT_EQ(fit.y, c.fit.y);
        EXPECT_EQ(fit.width, c.fit.width);
        EXPECT_EQ(fit.height, c.fit.height);
        // The bars on either side differ by a pixel at most.
        EXPECT_LE(std::abs((c.area_w - fit.x - fit.width) - fit.x), 1);
        EXPECT_LE(std::abs((c.area_h - fit.y - fit.height) - fit.y), 1);
    }
    // Nothing to fit: the whole area.
    const d3d::PictureFit empty = d3d::FitPicture(0, 720, 1280, 800);
    EXPECT_EQ(empty.width, 1280);
    EXPECT_EQ(empty.height, 800);
}

TEST(PictureFitTest, PointsOfTheWindowLandOnThePicturesPixelsAndTheBarsOutsideIt) {
    for (const fit_case_t& c : kCases) {
        SCOPED_TRACE(c.name);
        const d3d::PictureFit fit = d3d::FitPicture(1280, 720, c.area_w, c.area_h);
        const auto to_picture = [&](int32_t x, int32_t y) {
            d3d::AreaToPicture(fit, 1280, 720, &x, &y);
            return std::pair{x, y};
        };
        // The picture's first and last pixels (exactly where the window has as many
        // pixels or more; else the picture's pixel under the window pixel's centre),
        // and its middle.
        const double per_x = 1280.0 / fit.width, per_y = 720.0 / fit.height;
        const auto first = to_picture(fit.x, fit.y);
        const auto last = to_picture(fit.x + fit.width - 1, fit.y + fit.height - 1);
        EXPECT_GE(first.first, 0);
        EXPECT_GE(first.second, 0);
        EXPECT_LE(first.first, per_x / 2);
        EXPECT_LE(first.second, per_y / 2);
        EXPECT_LE(last.first, 1279);
        EXPECT_LE(last.second, 719);
        EXPECT_GE(last.first, 1279 - per_x / 2);
        EXPECT_GE(last.second, 719 - per_y / 2);
        if (fit.width >= 1280) {
            EXPECT_EQ(first, std::pair(0, 0));
            EXPECT_EQ(last, std::pair(1279, 719));
        }
        const auto middle = to_picture(fit.x + fit.width / 2, fit.y + fit.height / 2);
        EXPECT_NEAR(middle.first, 640, 1280.0 / fit.width + 1);
        EXPECT_NEAR(middle.second, 360, 720.0 / fit.height + 1);
        // A point in a bar lies outside the picture.
        if (fit.y > 0) {
            EXPECT_LT(to_picture(fit.x + 10, fit.y - 1).second, 0);
            EXPECT_GE(to_picture(fit.x + 10, fit.y + fit.height).second, 720);
        }
        if (fit.x > 0) {
            EXPECT_LT(to_picture(fit.x - 1, fit.y + 10).first, 0);
            EXPECT_GE(to_picture(fit.x + fit.width, fit.y + 10).first, 1280);
        }
        // A pixel of the picture shown in the window comes back as itself where the
        // window has as many pixels or more, and next to itself where it has fewer.
        const bool enlarged = fit.width >= 1280;
        for (int32_t px : {0, 1, 13, 640, 1001, 1279})
            for (int32_t py : {0, 1, 7, 360, 601, 719}) {
                int32_t x = px, y = py;
                d3d::PictureToArea(fit, 1280, 720, &x, &y);
                EXPECT_GE(x, fit.x);
                EXPECT_LT(x, fit.x + fit.width);
                EXPECT_GE(y, fit.y);
                EXPECT_LT(y, fit.y + fit.height);
                d3d::AreaToPicture(fit, 1280, 720, &x, &y);
                if (enlarged) {
                    EXPECT_EQ(x, px);
                    EXPECT_EQ(y, py);
                } else {
                    EXPECT_NEAR(x, px, 1280.0 / fit.width + 1);
                    EXPECT_NEAR(y, py, 720.0 / fit.height + 1);
                }
            }
    }
}

intptr_t Quiet(pw::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return pw::DefWindowProc(window, message, wparam, lparam);
}

// The window layer keeps the picture's size for a window and maps its pointer with
// the fit; a point the game put the pointer at reads back as itself on a screen with
// fewer pixels than the picture (a cursor glide compares the two).
TEST(PictureFitTest, TheWindowMapsItsPointerIntoItsPicture) {
    ASSERT_TRUE(pw::RegisterWindowClass("picture_fit_window", Quiet));
    pw::CreateParams params;
    params.class_name = "picture_fit_window";
    params.title = "picture";
    params.width = 1024;
    params.height = 768;
    pw::Window* window = pw::CreateWindow(params);
    ASSERT_NE(window, nullptr);

    int32_t x = 500, y = 50;
    pw::detail::WindowToPicture(window, &x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(500, 50)) << "no picture size: the window's own pixels";

    pw::SetPictureSize(window, 1280, 720);
    // The picture's corners stand between bars above and below it.
    int32_t left = 0, top = 0, right = 1280, bottom = 720;
    pw::detail::PictureToWindow(window, &left, &top);
    pw::detail::PictureToWindow(window, &right, &bottom);
    EXPECT_EQ(std::pair(left, top), std::pair(0, 96));
    EXPECT_EQ(std::pair(right, bottom), std::pair(1024, 672));
    x = 500;
    y = 50;  // in the bar above the picture
    pw::detail::WindowToPicture(window, &x, &y);
    EXPECT_EQ(x, 625);
    EXPECT_LT(y, 0);
    for (int32_t p : {12, 13, 14, 15, 1278}) {
        int32_t tx = p, ty = p % 720;
        pw::detail::PictureToWindow(window, &tx, &ty);
        pw::detail::WindowToPicture(window, &tx, &ty);
        EXPECT_EQ(std::pair(tx, ty), std::pair(p, p % 720));
    }

    // After the window changes size, a pointer resting where the game put it reads as
    // any other point of the new fit: beside its neighbours, not as the point told.
    const struct { int32_t width, height; } resizes[] = {{1280, 800}, {800, 600}, {1024, 768}};
    for (const auto& size : resizes) {
        int32_t tx = 640, ty = 360;
        pw::detail::PictureToWindow(window, &tx, &ty);
        ASSERT_TRUE(pw::SetWindowPos(window, 0, 0, size.width, size.height,
                                     pw::kSwpNoMove | pw::kSwpNoZOrder | pw::kSwpNoActivate));
        int32_t x0 = tx, y0 = ty, x1 = tx + 1, y1 = ty + 1;
        pw::detail::WindowToPicture(window, &x0, &y0);
        pw::detail::WindowToPicture(window, &x1, &y1);
        EXPECT_LE(std::abs(x1 - x0), 2) << size.width << " x " << size.height;
        EXPECT_LE(std::abs(y1 - y0), 2) << size.width << " x " << size.height;
    }
    pw::DestroyWindow(window);
    pw::FreeDestroyedWindows();
    pw::UnregisterWindowClass("picture_fit_window");
}

}  // namespace picture_fit_test
