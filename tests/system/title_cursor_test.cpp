// The title's easing curves, its keyboard cursor and the translation of pad and
// mouse input into window messages.
#include "system/title/title_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "system/title/title_curves.h"
#include "system/title/title_state.h"

namespace title_cursor_test {

namespace t = quenlow::system::title;

TEST(TitleCurveTest, KnownValues) {
    struct row_t {
        int32_t curve;
        double t;
        float expected;
    };
    const row_t rows[] = {{3, 0.25, 0.14644659f}, {5, 0.0625, 0.5f}, {11, 0.5, 0.0625f}, {12, 0.75, 0.5f},
                          {21, 0.25, 0.125f},     {0, 0.3, 1.0f},    {8, 0.7, 1.0f},     {19, 0.1, 1.0f},
                          {1, 0.4, 0.4f},         {2, 1.0, 1.0f},    {9, 0.5, 0.25f},    {10, 0.5, 0.125f},
                          {13, 0.5, 1.0f},        {14, 0.5, 1.0f},   {15, 0.125, 0.5f},  {20, 0.25, 0.25f},
                          {22, 0.25, 0.0625f},    {6, 1.0, 1.0f},    {7, 0.0, 0.0f},     {16, 0.5, 1.0f}};
    for (const row_t& r : rows)
        EXPECT_NEAR(t::TitleCurve(r.curve, r.t), r.expected, 1e-6) << "curve " << r.curve;
}

TEST(TitleCurveTest, RootCurvesAreOddBelowZeroAndUnknownNumbersHaveNoCurve) {
    for (int32_t curve : {4, 5, 6, 7, 15, 16, 17, 18}) {
        const int roots = curve <= 7 ? curve - 3 : curve - 14;
        for (double v : {-0.25, -1.0, -3.5}) {
            // Curves 4 to 7 read t, 15 to 18 read u = 2 min(t, 1 - t): both negative here.
            const double x = curve <= 7 ? v : 2.0 * v;
            const double expected = -std::pow(-x, 1.0 / (1 << roots));
            EXPECT_NEAR(t::TitleCurve(curve, v), expected, 1e-6) << curve << " at " << v;
        }
    }
    EXPECT_FALSE(t::IsTitleCurve(-1));
    EXPECT_FALSE(t::IsTitleCurve(23));
    EXPECT_TRUE(t::IsTitleCurve(22));
    EXPECT_EQ(t::TitleCurve(23, 0.5), 0.0f);
}

}  // namespace title_cursor_test
