#include "field/fade_rays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace fade_rays_test {

namespace d3d = platform::d3d;
namespace field = quenlow::field;

// The pass over many boxes answers each as the one-box test does: rays along a box's
// faces and through its corners, rays that do not move (the focus at the eye), rays
// with a vanishing step on one axis, boxes flat on an axis, far off, with a matrix the
// test will not take, and the half-line behind the focus.
TEST(FadeRays, ThePassOverManyBoxesAnswersAsTheOneBoxTest) {
    field::fade_box_columns_t boxes;
    std::vector<field::fade_world_box_t> each;
    const float centres[] = {-1, 0, 0.5f, 2};
    const float extents[] = {0, 0.5f, 1, 3};
    for (const float cx : centres)
        for (const float cz : centres)
            for (const float e : extents) {
                const float lo[3] = {cx - e, -e, cz - e}, hi[3] = {cx + e, e * 2, cz + e};
                each.push_back(field::FadeWorldBox(d3d::Matrix::Identity(), lo, hi));
            }
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    d3d::Matrix projective = d3d::Matrix::Identity();
    projective.m[2][3] = 1;
    each.push_back(field::FadeWorldBox(projective, lo, hi));
    ASSERT_FALSE(each.back().usable);
    for (const field::fade_world_box_t& box : each) boxes.push_back(box);
    ASSERT_EQ(boxes.size(), each.size());
    const float steps[] = {-3, -1, -0.5f, 0, 1e-40f, 0.5f, 1, 3};
    const float starts[] = {-2, -1, 0, 0.5f, 1, 3};
    std::vector<field::fade_ray_t> rays;
    for (const float sx : starts)
        for (const float sy : {-1.0f, 0.0f, 1.0f, 2.0f})
            for (const float dx : steps)
                for (const float dz : steps) {
                    const d3d::Vector3 from{sx, sy, -sx / 2};
                    rays.push_back(field::FadeRay(from, {from.x + dx, from.y, from.z + dz}));
                    rays.push_back(field::FadeRay(from, {from.x + dz, from.y + dx, from.z}));
                }
    rays.push_back(field::FadeRay({1e5f, 1, 1}, {-1e5f, 1, 1}));  // a far start widens the margin
    rays.push_back(field::FadeRay({1e6f - 5, 0.5f, 0.5f}, {1e6f + 5, 0.5f, 0.5f}));
    // Rays that pass the whole floor by, far off or high above.
    rays.push_back(field::FadeRay({100, 0, 0}, {100, 1, 0}));
    rays.push_back(field::FadeRay({0, 50, 0}, {1, 60, 0}));
    rays.push_back(field::FadeRay({0, 50, 0}, {0, 50, 0}));
    // One long ray across every box of the floor, and one that ends inside it.
    rays.push_back(field::FadeRay({-10, 0.25f, -10}, {10, 0.25f, 10}));
    rays.push_back(field::FadeRay({-10, 10, -10}, {0, 0.1f, 0.5f}));
    // Rays that start inside a box, and rays that leave the floor behind them.
    rays.push_back(field::FadeRay({0.5f, 0.2f, 0.5f}, {0.5f, 9, 0.5f}));
    rays.push_back(field::FadeRay({0.5f, 9, 0.5f}, {0.5f, 10, 0.5f}));

    std::vector<uint8_t> answers;
    const auto compare = [&](const field::fade_box_columns_t& columns,
                             const std::vector<field::fade_world_box_t>& one_by_one, int* clear, int* met) {
        answers.resize(columns.size());
        for (size_t r = 0; r < rays.size(); ++r) {
            field::RayClearOfWorldBoxes(rays[r], columns, answers.data());
            for (size_t b = 0; b < one_by_one.size(); ++b) {
                const bool one = field::RayClearOfWorldBox(rays[r], one_by_one[b]);
                ASSERT_EQ(answers[b] != 0, one) << "ray " << r << ", box " << b;
                (one ? *clear : *met) += 1;
            }
        }
    };

    rays.push_back(field::FadeRay({1e20f, 0.5f, 0.5f}, {1e20f, 0.5f, 0.6f}));  // far along x

    // The floor alone (the pass finds the rays that pass it by), then with a box far
    // off, then with one whose reach is past what a float holds.
    int clear = 0, met = 0;
    compare(boxes, each, &clear, &met);
    EXPECT_GT(clear, 10000);
    EXPECT_GT(met, 10000);
    const float far_lo[3] = {1e6f, 0, 0}, far_hi[3] = {1e6f + 1, 1, 1};
    each.push_back(field::FadeWorldBox(d3d::Matrix::Identity(), far_lo, far_hi));
    boxes.push_back(each.back());
    compare(boxes, each, &clear, &met);
    const float huge_lo[3] = {-3.399e38f, 0, 0}, huge_hi[3] = {3.399e38f, 1, 1};
    each.push_back(field::FadeWorldBox(d3d::Matrix::Identity(), huge_lo, huge_hi));
    ASSERT_TRUE(each.back().usable);
    boxes.push_back(each.back());
    ASSERT_TRUE(boxes.unbounded);
    compare(boxes, each, &clear, &met);

    // A box taken back out of the columns is the one put in.
    const field::fade_world_box_t back = boxes.get(5);
    EXPECT_EQ(back.usable, each[5].usable);
    EXPECT_EQ(back.scale, each[5].scale);
    EXPECT_EQ(back.centre[2], each[5].centre[2]);
    EXPECT_EQ(back.extent[1], each[5].extent[1]);
}

}  // namespace fade_rays_test
