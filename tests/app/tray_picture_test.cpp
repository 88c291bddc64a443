// The notification area's icon: the picture scaled into the square the area gives it.
#include <gtest/gtest.h>

#include "platform/window/tray.h"

namespace tray_picture_test {

namespace pw = platform::window;

// A picture whose every pixel names its row and column.
pw::IconPicture Named(uint32_t width, uint32_t height) {
    pw::IconPicture p{width, height, {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) p.argb.push_back(0xFF000000u | y << 8 | x);
    return p;
}

// Each pixel of the square from the picture's row and column at its place (nearest
// pixel): a row of the square never takes a pixel of the next row of the picture, nor
// runs past its own end into the next row of the square.
TEST(TrayPicture, EachRowOfTheSquareComesFromOneRowOfThePicture) {
    const pw::IconPicture shapes[] = {Named(3, 2), Named(16, 16), Named(5, 9), Named(1, 1)};
    for (const pw::IconPicture& picture : shapes)
        for (const unsigned side : {1u, 2u, 3u, 7u, 22u, 32u}) {
            SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height) + " into " +
                         std::to_string(side));
            const std::vector<uint32_t> square = pw::detail::TrayIconSquare(picture, side);
            ASSERT_EQ(square.size(), size_t{side} * side);
            for (unsigned y = 0; y < side; ++y)
                for (unsigned x = 0; x < side; ++x) {
                    const uint32_t pixel = square[size_t{y} * side + x];
                    EXPECT_EQ((pixel >> 8) & 0xFF, y * picture.height / side) << x << "," << y;
                    EXPECT_EQ(pixel & 0xFF, x * picture.width / side) << x << "," << y;
                }
        }
}

// A picture whose pixels do not fill its size, or an empty one, draws nothing.
TEST(TrayPicture, APictureThatDoesNotFillItsSizeDrawsNothing) {
    pw::IconPicture short_one = Named(4, 4);
    short_one.argb.pop_back();
    EXPECT_TRUE(pw::detail::TrayIconSquare(short_one, 22).empty());
    EXPECT_TRUE(pw::detail::TrayIconSquare(pw::IconPicture{}, 22).empty());
    EXPECT_TRUE(pw::detail::TrayIconSquare(Named(4, 4), 0).empty());
}

}  // namespace tray_picture_test
