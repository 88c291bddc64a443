// Row-vector, left-handed math.
#include "platform/d3d/math.h"

#include <gtest/gtest.h>

#include "platform/d3d/types.h"

namespace math_test {

namespace d3d = platform::d3d;

// Checks each axis on its own with a non-fatal EXPECT, so one failure still reports the other two.
// The bound is absolute, not relative: results in the hundreds, or ones that went through a
// projection and back, need a wider eps than the default, and such callers pass 1e-3.
void ExpectNear(const d3d::Vector3& a, const d3d::Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, ProductsApplyTheLeftMatrixFirst) {
    d3d::Matrix rotate, move;
    d3d::MatrixRotationZ(&rotate, d3d::kPi / 2);
    d3d::MatrixTranslation(&move, 10, 0, 0);
    d3d::Vector3 p;
    // The quarter turn takes (1,0,0) to (0,1,0) and the move then gives (10,1,0). In the swapped
    // product below, the move comes first: (11,0,0), which turns into (0,11,0).
    d3d::Vec3TransformCoord(&p, {1, 0, 0}, rotate * move);
    ExpectNear(p, {10, 1, 0});  // rotated onto +y, then moved
    d3d::Vec3TransformCoord(&p, {1, 0, 0}, move * rotate);
    ExpectNear(p, {0, 11, 0});
    // Rotations turn x toward y, y toward z and z toward x.
    d3d::Matrix rx, ry;
    d3d::MatrixRotationX(&rx, d3d::kPi / 2);
    d3d::MatrixRotationY(&ry, d3d::kPi / 2);
    d3d::Vec3TransformNormal(&p, {0, 1, 0}, rx);
    ExpectNear(p, {0, 0, 1});
    d3d::Vec3TransformNormal(&p, {0, 0, 1}, ry);
    ExpectNear(p, {1, 0, 0});
}

// A matrix made by turning through no angle holds -0 where sines were: still the identity.
TEST(Math, IdentityIsComparedAsNumbers) {
    d3d::Matrix m;
    d3d::MatrixRotationZ(&m, -0.0f);
    // -0.0f equals 0.0f as a number but differs in its sign bit, so a bytewise comparison would
    // fail here.
    m.m[1][0] = -0.0f;
    EXPECT_TRUE(d3d::MatrixIsIdentity(m));
    // The comparison has no tolerance: even 1e-7 in the translation row makes the matrix something
    // other than the identity.
    m.m[3][0] = 1e-7f;
    EXPECT_FALSE(d3d::MatrixIsIdentity(m));
}

TEST(Math, LookAtAndPerspectiveAreLeftHandedWithDepthZeroToOne) {
    d3d::Matrix view, projection;
    d3d::MatrixLookAtLH(&view, {0, 100, -100}, {0, 0, 0}, {0, 1, 0});
    d3d::Vector3 p;
    d3d::Vec3TransformCoord(&p, {0, 0, 0}, view);
    ExpectNear(p, {0, 0, 141.42136f}, 1e-3f);  // straight ahead, distance √20000
    d3d::MatrixPerspectiveFovLH(&projection, d3d::kPi / 2, 1.0f, 1.0f, 100.0f);
    // Depth is 100/99 * (z - 1) / z for these planes: 0 at the near plane z = 1, and 100/99 *
    // 99/100 = 1 at the far plane z = 100.
    d3d::Vec3TransformCoord(&p, {0, 0, 1}, projection);
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    d3d::Vec3TransformCoord(&p, {0, 0, 100}, projection);
    EXPECT_NEAR(p.z, 1.0f, 1e-6f);
    // With a 90° field of view and aspect 1, the half width at depth z is z itself, so x and y
    // both become 5/5 = 1.
    d3d::Vec3TransformCoord(&p, {5, 5, 5}, projection);  // on the corner of a 90° frustum
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST(Math, InverseOfASingularMatrixIsRefused) {
    d3d::Matrix m, inv;
    d3d::MatrixScaling(&m, 2, 0, 1);
    // Starts at a value other than the expected one, so the check proves that the determinant
    // 2*0*1 = 0 is written even when the inverse is refused.
    float det = 1;
    EXPECT_EQ(d3d::MatrixInverse(&inv, &det, m), nullptr);
    EXPECT_EQ(det, 0.0f);
    d3d::MatrixRotationYawPitchRoll(&m, 0.3f, 0.2f, 0.1f);
    // inv is only scratch space for the translation here; the inverse overwrites it on the next
    // line.
    m = m * *d3d::MatrixTranslation(&inv, 3, 4, 5);
    ASSERT_NE(d3d::MatrixInverse(&inv, nullptr, m), nullptr);
    const d3d::Matrix id = m * inv;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
}

TEST(Math, QuaternionsComposeLikeMatricesAndDecomposeRoundTrips) {
    d3d::Quaternion a, b, ab;
    d3d::QuaternionRotationAxis(&a, {0, 0, 1}, 0.7f);
    d3d::QuaternionRotationAxis(&b, {1, 0, 0}, -0.4f);
    // The product turns by a first and then by b, as ma * mb does. The axes differ, so swapping
    // the operands would give another rotation and fail.
    d3d::QuaternionMultiply(&ab, a, b);
    d3d::Matrix ma, mb, mab;
    d3d::MatrixRotationQuaternion(&ma, a);
    d3d::MatrixRotationQuaternion(&mb, b);
    d3d::MatrixRotationQuaternion(&mab, ab);
    const d3d::Matrix expected = ma * mb;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(mab(r, c), expected(r, c), 1e-5f);

    const d3d::Vector3 scale{2, 3, 4}, move{7, 8, 9};
    d3d::Matrix m;
    d3d::MatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, &ab, &move);
    d3d::Vector3 s, t;
    d3d::Quaternion q;
    ASSERT_TRUE(d3d::MatrixDecompose(&s, &q, &t, m));
    ExpectNear(s, scale);
    ExpectNear(t, move);
    // q and -q describe the same rotation, so decomposing may return either sign; only the size of
    // the dot product is compared with 1.
    const float dot = q.x * ab.x + q.y * ab.y + q.z * ab.z + q.w * ab.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-5f);

    // Scaled and turned about a centre, the centre itself stays where it is.
    const d3d::Vector3 centre{1, 2, 3};
    // The same point serves as scaling centre and rotation centre. Its offset from the centre is
    // zero, which neither scale nor turn can change.
    d3d::MatrixTransformation(&m, &centre, nullptr, &scale, &centre, &ab, nullptr);
    d3d::Vec3TransformCoord(&t, centre, m);
    ExpectNear(t, centre);
}

TEST(Math, ProjectAndUnprojectAreInverse) {
    d3d::Matrix view, projection;
    d3d::MatrixLookAtLH(&view, {0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    d3d::MatrixPerspectiveFovLH(&projection, d3d::kPi / 3, 4.0f / 3.0f, 1.0f, 50.0f);
    const d3d::Viewport vp{0, 0, 640, 480, 0, 1};
    d3d::Vector3 screen, world;
    // The origin lies on the view axis, so it lands in the middle of the viewport: 640/2 and
    // 480/2. The null argument leaves out a world matrix.
    d3d::Vec3Project(&screen, {0, 0, 0}, &vp, &projection, &view, nullptr);
    EXPECT_NEAR(screen.x, 320.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 240.0f, 1e-3f);
    d3d::Vec3Project(&screen, {1, 2, 3}, &vp, &projection, &view, nullptr);
    EXPECT_LT(screen.y, 240.0f);  // up is toward the top row
    // screen.z still carries the depth from the projection; without it the point could lie
    // anywhere along the view ray.
    d3d::Vec3Unproject(&world, screen, &vp, &projection, &view, nullptr);
    ExpectNear(world, {1, 2, 3}, 1e-3f);
}

TEST(Math, PlanesMeetLines) {
    d3d::Plane p;
    d3d::PlaneFromPointNormal(&p, {0, 5, 0}, {0, 1, 0});
    d3d::Vector3 hit;
    // The line falls from y = 10 to y = 0 and meets the plane y = 5 halfway. The next line runs at
    // y = 1 throughout, parallel to the plane, so there is no hit to return.
    ASSERT_NE(d3d::PlaneIntersectLine(&hit, p, {1, 10, 1}, {1, 0, 1}), nullptr);
    ExpectNear(hit, {1, 5, 1});
    EXPECT_EQ(d3d::PlaneIntersectLine(&hit, p, {0, 1, 0}, {5, 1, 0}), nullptr);
    // Four position floats (16 bytes), a packed colour (4) and two sets of two floats (16) make
    // 36. With one set it is 28; position, normal and one set make 12 + 12 + 8 = 32.
    EXPECT_EQ(d3d::FvfStride(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(2)), 36u);
    EXPECT_EQ(d3d::FvfStride(d3d::fvf::kXyzRhw | d3d::fvf::kDiffuse | d3d::fvf::Tex(1)), 28u);
    EXPECT_EQ(d3d::FvfStride(d3d::fvf::kXyz | d3d::fvf::kNormal | d3d::fvf::Tex(1)), 32u);
}

}  // namespace math_test
