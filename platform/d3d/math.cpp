/*
 * Vector, matrix, quaternion and plane arithmetic for a row-vector convention: a point stands to
 * the left of the matrix, translation sits in row 3, and in a product a * b the effect of a comes
 * first. The small transforms are the base on which projection, unprojection and the strided array
 * forms are built, while the matrix builders mostly start from the identity and fill in the cells
 * that differ. Results are complete before the output is written, so an output may be the same
 * object as an input of its type. Most functions return their output pointer, so a call can be
 * used inside a larger expression; a null return from the matrix inverse or the plane intersection
 * means there is no answer. Nothing is kept between calls.
 */
#include "platform/d3d/math.h"

#include <cmath>
#include <cstring>

#include "platform/d3d/types.h"

namespace platform::d3d {

Matrix Matrix::Identity() {
    Matrix r;
    MatrixIdentity(&r);
    return r;
}

bool Matrix::operator==(const Matrix& o) const {
    // Compares bits, not numbers: 0 and -0 differ here, and a NaN equals a NaN with the same bits.
    // MatrixIsIdentity compares by value instead.
    return std::memcmp(m, o.m, sizeof(m)) == 0;
}

// ---- vectors ----------------------------------------------------------------------

float Vec3Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Vec3Length(const Vector3& v) {
    return std::sqrt(Vec3Dot(v, v));
}

// With x = (1,0,0) and y = (0,1,0) the result is (0,0,1); swapping the arguments negates it.
// MatrixLookAtLH and PlaneFromPoints depend on this order for the direction of their axes and
// normals.
Vector3* Vec3Cross(Vector3* out, const Vector3& a, const Vector3& b) {
    const Vector3 r{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    *out = r;
    return out;
}

// A zero vector stays zero instead of becoming NaN through a division by zero, so callers with
// degenerate input get a zero axis, not an error. (3,0,4) has length 5 and gives (0.6,0,0.8).
Vector3* Vec3Normalize(Vector3* out, const Vector3& v) {
    const float len = Vec3Length(v);
    *out = len > 0 ? Vector3{v.x / len, v.y / len, v.z / len} : Vector3{};
    return out;
}

// Treats v as a point with w = 1, which is why row 3 is added unscaled. The resulting w is
// returned as it is; Vec3TransformCoord does the divide.
Vector4* Vec3Transform(Vector4* out, const Vector3& v, const Matrix& m) {
    const Vector4 r{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
                    v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
                    v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
                    v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
    *out = r;
    return out;
}

Vector4* Vec4Transform(Vector4* out, const Vector4& v, const Matrix& m) {
    Vector4 r;
    // The loop writes the result through a float pointer, so Vector4 must keep x, y, z, w as four
    // adjacent floats in that order.
    float* d = &r.x;
    for (int c = 0; c < 4; ++c) d[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
    *out = r;
    return out;
}

// Transforms a point and divides by w, which a projection matrix needs and an affine one (w = 1)
// doesn't notice. Where w is exactly 0 the result is the origin rather than infinities.
Vector3* Vec3TransformCoord(Vector3* out, const Vector3& v, const Matrix& m) {
    Vector4 r;
    Vec3Transform(&r, v, m);
    const float inv = r.w != 0 ? 1.0f / r.w : 0.0f;
    *out = {r.x * inv, r.y * inv, r.z * inv};
    return out;
}

// Leaves out row 3 and the divide by w, so directions turn and scale but don't move. The length is
// not restored afterwards, and under an uneven scale a surface normal stays perpendicular only if
// the caller passes the inverse transpose.
Vector3* Vec3TransformNormal(Vector3* out, const Vector3& v, const Matrix& m) {
    const Vector3 r{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                    v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                    v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
    *out = r;
    return out;
}

// Strides are in bytes, so the vectors can lie inside larger vertices: with a stride of 32,
// element 2 starts at byte 64. Bytes of an output element beyond its vector are left alone. Each
// vector is read whole before it is written, so converting in place with equal strides works.
void Vec3TransformCoordArray(void* out, size_t out_stride, const void* in, size_t in_stride, const Matrix& m,
                             size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Vector3 v;
        // Copied with memcpy because a vector inside a packed vertex need not be aligned for a
        // Vector3.
        std::memcpy(&v, static_cast<const uint8_t*>(in) + i * in_stride, sizeof v);
        Vec3TransformCoord(&v, v, m);
        std::memcpy(static_cast<uint8_t*>(out) + i * out_stride, &v, sizeof v);
    }
}

// With z = 0 and w = 1, row 2 of the matrix has no influence but the translation in row 3 does.
Vector4* Vec2Transform(Vector4* out, const Vector2& v, const Matrix& m) {
    return Vec4Transform(out, Vector4{v.x, v.y, 0, 1}, m);
}

Vector2* Vec2TransformCoord(Vector2* out, const Vector2& v, const Matrix& m) {
    Vector4 r;
    Vec2Transform(&r, v, m);
    const float inv = r.w != 0 ? 1.0f / r.w : 0.0f;
    *out = {r.x * inv, r.y * inv};
    return out;
}

void Vec2TransformCoordArray(void* out, size_t out_stride, const void* in, size_t in_stride, const Matrix& m,
                             size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Vector2 v;
        std::memcpy(&v, static_cast<const uint8_t*>(in) + i * in_stride, sizeof v);
        Vec2TransformCoord(&v, v, m);
        std::memcpy(static_cast<uint8_t*>(out) + i * out_stride, &v, sizeof v);
    }
}

// World, then view, then projection, the order in which a row vector meets them. A null matrix is
// skipped, which equals passing the identity.
static Matrix CombinedTransform(const Matrix* projection, const Matrix* view, const Matrix* world) {
    Matrix r = Matrix::Identity();
    if (world) r = *world;
    if (view) r = r * *view;
    if (projection) r = r * *projection;
    return r;
}

// Takes a point from object space to the viewport. With a null viewport the result stays in the
// projected range, before any scaling to pixels.
Vector3* Vec3Project(Vector3* out, const Vector3& v, const Viewport* vp, const Matrix* projection,
                     const Matrix* view, const Matrix* world) {
    const Matrix m = CombinedTransform(projection, view, world);
    Vector3 p;
    Vec3TransformCoord(&p, v, m);
    if (vp) {
        // Maps -1..1 to the viewport's width: at x = 0 and width 640, a projected 0 gives (1 + 0)
        // * 640 * 0.5 = 320. The y line subtracts instead because screen rows grow downwards, so
        // +1 lands on the top edge.
        p.x = vp->x + (1.0f + p.x) * vp->width * 0.5f;
        p.y = vp->y + (1.0f - p.y) * vp->height * 0.5f;
        p.z = vp->min_z + p.z * (vp->max_z - vp->min_z);
    }
    *out = p;
    return out;
}

// Runs Vec3Project backwards: first the viewport mapping is undone, then the inverse of the
// combined matrix is applied. The divide by w in Vec3TransformCoord is needed here too, since the
// inverse of a perspective matrix doesn't leave w at 1.
Vector3* Vec3Unproject(Vector3* out, const Vector3& v, const Viewport* vp, const Matrix* projection,
                       const Matrix* view, const Matrix* world) {
    Matrix m = CombinedTransform(projection, view, world);
    Matrix inv;
    // MatrixInverse writes nothing when the matrix is singular, so inv has to be filled here; the
    // point then comes back merely with its viewport mapping undone.
    if (!MatrixInverse(&inv, nullptr, m)) MatrixIdentity(&inv);
    Vector3 p = v;
    if (vp) {
        // For x = 320 in a viewport at 0 with width 640 this is 2 * 320 / 640 - 1 = 0, the middle.
        // A viewport with no width, height or depth range gives 0 on that axis instead of dividing
        // by zero.
        p.x = vp->width ? 2.0f * (v.x - vp->x) / vp->width - 1.0f : 0.0f;
        p.y = vp->height ? 1.0f - 2.0f * (v.y - vp->y) / vp->height : 0.0f;
        const float range = vp->max_z - vp->min_z;
        p.z = range != 0 ? (v.z - vp->min_z) / range : 0.0f;
    }
    Vec3TransformCoord(out, p, inv);
    return out;
}

void Vec3ProjectArray(void* out, size_t out_stride, const void* in, size_t in_stride, const Viewport* vp,
                      const Matrix* projection, const Matrix* view, const Matrix* world, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Vector3 v;
        std::memcpy(&v, static_cast<const uint8_t*>(in) + i * in_stride, sizeof v);
        Vec3Project(&v, v, vp, projection, view, world);
        std::memcpy(static_cast<uint8_t*>(out) + i * out_stride, &v, sizeof v);
    }
}

// Every point goes through Vec3Unproject and so costs a matrix product and an inverse of its own.
// Strides are in bytes, as in Vec3TransformCoordArray.
void Vec3UnprojectArray(void* out, size_t out_stride, const void* in, size_t in_stride, const Viewport* vp,
                        const Matrix* projection, const Matrix* view, const Matrix* world, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Vector3 v;
        std::memcpy(&v, static_cast<const uint8_t*>(in) + i * in_stride, sizeof v);
        Vec3Unproject(&v, v, vp, projection, view, world);
        std::memcpy(static_cast<uint8_t*>(out) + i * out_stride, &v, sizeof v);
    }
}

// ---- matrices ---------------------------------------------------------------------

Matrix* MatrixIdentity(Matrix* out) {
    std::memset(out->m, 0, sizeof out->m);
    for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
    return out;
}

bool MatrixIsIdentity(const Matrix& m) {
    // Element by element as numbers: -0 counts as 0.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// The order matters: a translation by (1,0,0) times a scaling by 2 has 2 in m[3][0], because the
// move is scaled as well, while the scaling times the translation has 1 there.
Matrix* MatrixMultiply(Matrix* out, const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    *out = r;
    return out;
}

// For a pure rotation the transpose is also the inverse, which MatrixTransformation uses instead
// of calling MatrixInverse.
Matrix* MatrixTranspose(Matrix* out, const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    *out = r;
    return out;
}

// Cofactor expansion in double precision; the inverse is rounded to float at the end.
static bool Invert(const Matrix& src, Matrix* out, double* det_out) {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = src.m[i / 4][i % 4];
    double inv[16];
    // inv becomes the adjugate, the cofactors already transposed, with index row * 4 + column as
    // in a. The formulas go down one column of the result at a time: 0, 4, 8, 12, then 1, 5, 9, 13
    // and so on.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first row of a; its cofactors are the first column of inv because inv is
    // transposed.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Handed out before the test below, so the caller sees the determinant of a singular matrix
    // too.
    if (det_out) *det_out = det;
    // Rejects an exact zero, infinity and NaN. A nearly singular matrix passes and gives an
    // inverse with very large elements.
    if (det == 0 || !std::isfinite(det)) return false;
    if (out) {
        for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    }
    return true;
}

// Returns null and leaves out untouched when there is no inverse, but still writes the determinant
// if asked. A scaling by (2,4,5) has determinant 40 and the inverse diagonal 0.5, 0.25, 0.2.
Matrix* MatrixInverse(Matrix* out, float* determinant, const Matrix& m) {
    double det = 0;
    Matrix r;
    const bool ok = Invert(m, &r, &det);
    if (determinant) *determinant = static_cast<float>(det);
    if (!ok) return nullptr;
    *out = r;
    return out;
}

Matrix* MatrixTranslation(Matrix* out, float x, float y, float z) {
    MatrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

Matrix* MatrixScaling(Matrix* out, float x, float y, float z) {
    MatrixIdentity(out);
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
    return out;
}

// Angles are in radians. A positive angle turns y towards z here, z towards x in MatrixRotationY
// and x towards y in MatrixRotationZ, which is why the minus sign sits in a different corner for
// Y.
Matrix* MatrixRotationX(Matrix* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

Matrix* MatrixRotationY(Matrix* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

Matrix* MatrixRotationZ(Matrix* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

// The axis may have any length but zero, as it is normalized first. For the axis (0,0,1) the cells
// reduce to those of MatrixRotationZ: m[0][1] = s, m[1][0] = -s and m[2][2] = t + c = 1. With a
// zero axis the upper 3x3 part is cos(angle) on the diagonal, which is not a rotation.
Matrix* MatrixRotationAxis(Matrix* out, const Vector3& axis, float angle) {
    Vector3 n;
    Vec3Normalize(&n, axis);
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    MatrixIdentity(out);
    out->m[0][0] = t * n.x * n.x + c;
    out->m[0][1] = t * n.x * n.y + s * n.z;
    out->m[0][2] = t * n.x * n.z - s * n.y;
    out->m[1][0] = t * n.x * n.y - s * n.z;
    out->m[1][1] = t * n.y * n.y + c;
    out->m[1][2] = t * n.y * n.z + s * n.x;
    out->m[2][0] = t * n.x * n.z + s * n.y;
    out->m[2][1] = t * n.y * n.z - s * n.x;
    out->m[2][2] = t * n.z * n.z + c;
    return out;
}

// Applied as roll about z, then pitch about x, then yaw about y, the reverse of the parameter
// order.
Matrix* MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll) {
    Matrix z, x, y;
    MatrixRotationZ(&z, roll);
    MatrixRotationX(&x, pitch);
    MatrixRotationY(&y, yaw);
    *out = z * x * y;
    return out;
}

// Expects a unit quaternion and doesn't normalize it; another length brings scaling and distortion
// into the matrix. For a quarter turn about z, z and w are both 0.7071, so zz = wz = 0.5, m[0][0]
// = 0 and m[0][1] = 1, as from MatrixRotationZ.
Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    MatrixIdentity(out);
    out->m[0][0] = 1 - 2 * (yy + zz);
    out->m[0][1] = 2 * (xy + wz);
    out->m[0][2] = 2 * (xz - wy);
    out->m[1][0] = 2 * (xy - wz);
    out->m[1][1] = 1 - 2 * (xx + zz);
    out->m[1][2] = 2 * (yz + wx);
    out->m[2][0] = 2 * (xz + wy);
    out->m[2][1] = 2 * (yz - wx);
    out->m[2][2] = 1 - 2 * (xx + yy);
    return out;
}

// Scales, then rotates, then translates, each step dropped if its pointer is null. The scaling
// centre and scaling rotation count only together with scaling, and the rotation centre only
// together with rotation; a null centre means the origin.
Matrix* MatrixTransformation(Matrix* out, const Vector3* scaling_centre, const Quaternion* scaling_rotation,
                             const Vector3* scaling, const Vector3* rotation_centre,
                             const Quaternion* rotation, const Vector3* translation) {
    Matrix r = Matrix::Identity(), t;
    const Vector3 sc = scaling_centre ? *scaling_centre : Vector3{};
    if (scaling) {
        Matrix rot = Matrix::Identity(), rot_inv = Matrix::Identity();
        if (scaling_rotation) {
            MatrixRotationQuaternion(&rot, *scaling_rotation);
            MatrixTranspose(&rot_inv, rot);
        }
        // One temporary per factor: the operands of a product are not evaluated in order.
        Matrix to_centre, scale, back;
        MatrixTranslation(&to_centre, -sc.x, -sc.y, -sc.z);
        MatrixScaling(&scale, scaling->x, scaling->y, scaling->z);
        MatrixTranslation(&back, sc.x, sc.y, sc.z);
        // Moves the centre to the origin, turns the scaling axes onto x, y and z, scales, then
        // undoes the turn and the move. With centre (1,0,0) and factor 2, the point (3,0,0) goes
        // to 2, then 4, then 5. rot_inv is a transpose, so scaling_rotation must be a unit
        // quaternion.
        r = to_centre * rot_inv * scale * rot * back;
    }
    if (rotation) {
        const Vector3 rc = rotation_centre ? *rotation_centre : Vector3{};
        Matrix rot, to_centre, back;
        MatrixRotationQuaternion(&rot, *rotation);
        MatrixTranslation(&to_centre, -rc.x, -rc.y, -rc.z);
        MatrixTranslation(&back, rc.x, rc.y, rc.z);
        r = r * to_centre * rot * back;
    }
    if (translation) r = r * *MatrixTranslation(&t, translation->x, translation->y, translation->z);
    *out = r;
    return out;
}

// Splits a matrix made as scale, then rotation, then translation. In that order each of the first
// three rows is a rotated axis times its scale, so the row lengths are the scales. Shear is not
// detected, and column 3 is ignored. On false, translation and scale have still been written but
// rotation has not.
bool MatrixDecompose(Vector3* scale, Quaternion* rotation, Vector3* translation, const Matrix& m) {
    if (translation) *translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
    Vector3 rows[3] = {{m.m[0][0], m.m[0][1], m.m[0][2]},
                       {m.m[1][0], m.m[1][1], m.m[1][2]},
                       {m.m[2][0], m.m[2][1], m.m[2][2]}};
    Vector3 s{Vec3Length(rows[0]), Vec3Length(rows[1]), Vec3Length(rows[2])};
    // A mirrored basis keeps its mirror in the first scale.
    Vector3 cross;
    Vec3Cross(&cross, rows[0], rows[1]);
    // The sign of this triple product is the sign of the 3x3 determinant. Without the flip, a
    // mirrored matrix would leave a reflection in r, which no quaternion can express. A scaling by
    // (1,-1,1) comes back as (-1,1,1) with a half turn about z.
    if (Vec3Dot(cross, rows[2]) < 0) s.x = -s.x;
    if (scale) *scale = s;
    // Must come before the divisions below; a collapsed axis also has no direction from which to
    // recover a rotation.
    if (s.x == 0 || s.y == 0 || s.z == 0) return false;
    Matrix r = Matrix::Identity();
    const float sv[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = (&rows[i].x)[0] / sv[i];
        r.m[i][1] = (&rows[i].x)[1] / sv[i];
        r.m[i][2] = (&rows[i].x)[2] / sv[i];
    }
    if (rotation) QuaternionRotationMatrix(rotation, r);
    return true;
}

// Builds the inverse of the camera's placement: its axes go into the columns, and row 3 holds
// minus the eye's position along each axis. With the eye at (0,0,-5) looking at the origin,
// m[3][2] is 5, so the origin lies at depth 5. If eye equals at, or up is parallel to the view
// direction, at least one axis becomes zero and the matrix is singular.
Matrix* MatrixLookAtLH(Matrix* out, const Vector3& eye, const Vector3& at, const Vector3& up) {
    Vector3 z, x, y;
    Vec3Normalize(&z, at - eye);
    Vec3Cross(&x, up, z);
    Vec3Normalize(&x, x);
    // Needs no normalizing: z and x are already unit vectors at right angles.
    Vec3Cross(&y, z, x);
    MatrixIdentity(out);
    out->m[0][0] = x.x;
    out->m[1][0] = x.y;
    out->m[2][0] = x.z;
    out->m[0][1] = y.x;
    out->m[1][1] = y.y;
    out->m[2][1] = y.z;
    out->m[0][2] = z.x;
    out->m[1][2] = z.y;
    out->m[2][2] = z.z;
    out->m[3][0] = -Vec3Dot(x, eye);
    out->m[3][1] = -Vec3Dot(y, eye);
    out->m[3][2] = -Vec3Dot(z, eye);
    return out;
}

// fov_y is the full vertical angle in radians, and aspect is width over height. Depth z_near maps
// to 0 and z_far to 1, so the two must differ. With 1 and 5, m[2][2] = 1.25 and m[3][2] = -1.25: z
// = 5 gives 6.25 - 1.25 = 5, and divided by w = 5 that is 1.
Matrix* MatrixPerspectiveFovLH(Matrix* out, float fov_y, float aspect, float z_near, float z_far) {
    const float ys = 1.0f / std::tan(fov_y * 0.5f);
    const float xs = ys / aspect;
    std::memset(out->m, 0, sizeof out->m);
    out->m[0][0] = xs;
    out->m[1][1] = ys;
    out->m[2][2] = z_far / (z_far - z_near);
    // Copies the view depth into w, which makes the later divide shrink distant things. m[3][3]
    // has to stay 0 for this, so the matrix starts from zeros and not from the identity.
    out->m[2][3] = 1.0f;
    out->m[3][2] = -z_near * z_far / (z_far - z_near);
    return out;
}

// Maps the box to -1..1 in x and y and 0..1 in z, with w left at 1. Opposite sides must differ but
// may be swapped: left 0, right 640, bottom 480, top 0 gives pixel coordinates with y downwards,
// where (320, 0) goes to x = 0, y = 1.
Matrix* MatrixOrthoOffCenterLH(Matrix* out, float left, float right, float bottom, float top, float z_near,
                               float z_far) {
    MatrixIdentity(out);
    out->m[0][0] = 2.0f / (right - left);
    out->m[1][1] = 2.0f / (top - bottom);
    out->m[2][2] = 1.0f / (z_far - z_near);
    out->m[3][0] = (left + right) / (left - right);
    out->m[3][1] = (top + bottom) / (bottom - top);
    out->m[3][2] = z_near / (z_near - z_far);
    return out;
}

// ---- quaternions ------------------------------------------------------------------

Quaternion* QuaternionRotationAxis(Quaternion* out, const Vector3& axis, float angle) {
    Vector3 n;
    Vec3Normalize(&n, axis);
    const float s = std::sin(angle * 0.5f);
    *out = {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
    return out;
}

Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix& m) {
    const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    Quaternion q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m.m[1][2] - m.m[2][1]) / s;
        q.y = (m.m[2][0] - m.m[0][2]) / s;
        q.z = (m.m[0][1] - m.m[1][0]) / s;
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        const float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
        q.w = (m.m[1][2] - m.m[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (m.m[1][0] + m.m[0][1]) / s;
        q.z = (m.m[2][0] + m.m[0][2]) / s;
    } else if (m.m[1][1] > m.m[2][2]) {
        const float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
        q.w = (m.m[2][0] - m.m[0][2]) / s;
        q.x = (m.m[1][0] + m.m[0][1]) / s;
        q.y = 0.25f * s;
        q.z = (m.m[2][1] + m.m[1][2]) / s;
    } else {
        const float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
        q.w = (m.m[0][1] - m.m[1][0]) / s;
        q.x = (m.m[2][0] + m.m[0][2]) / s;
        q.y = (m.m[2][1] + m.m[1][2]) / s;
        q.z = 0.25f * s;
    }
    *out = q;
    return out;
}

// Two unit quaternions give a unit quaternion, up to rounding. A quarter turn about x followed by
// one about y gives (0.5, 0.5, -0.5, 0.5); the other order would give z = +0.5.
Quaternion* QuaternionMultiply(Quaternion* out, const Quaternion& a, const Quaternion& b) {
    // a then b, as for matrices: the product b·a of the usual quaternion algebra.
    const Quaternion r{
        b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
        b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
    *out = r;
    return out;
}

// A zero quaternion stays zero and doesn't become the identity (0,0,0,1), though
// MatrixRotationQuaternion turns both into the identity matrix.
Quaternion* QuaternionNormalize(Quaternion* out, const Quaternion& q) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    *out = len > 0 ? Quaternion{q.x / len, q.y / len, q.z / len, q.w / len} : Quaternion{0, 0, 0, 0};
    return out;
}

// The axis is not normalized: for a unit quaternion its length is the sine of half the angle, and
// it is zero for no rotation.
void QuaternionToAxisAngle(const Quaternion& q, Vector3* axis, float* angle) {
    if (axis) *axis = {q.x, q.y, q.z};
    // Rounding can leave w slightly outside -1..1, where acos would give NaN, hence the clamp. The
    // angle runs from 0 to 2 pi; w = 0 gives pi.
    if (angle) *angle = 2.0f * std::acos(q.w < -1 ? -1 : (q.w > 1 ? 1 : q.w));
}

// Both inputs must be unit quaternions, since their dot product is taken as the cosine of the
// angle between them. t is not clamped.
Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion& a, const Quaternion& b, float t) {
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    // q and -q are the same rotation, so b is negated when that makes the arc shorter. At t = 1
    // the result can therefore be -b.
    if (cosine < 0) {
        cosine = -cosine;
        sign = -1.0f;
    }
    float wa = 1.0f - t, wb = t;
    // For nearly equal inputs sin(theta) approaches zero, so the plain linear weights are kept.
    // Otherwise, at right angles and t = 0.5, both weights are sin(45°) / 1 = 0.7071.
    if (cosine < 0.9999f) {
        const float theta = std::acos(cosine), s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    wb *= sign;
    *out = {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    return out;
}

// ---- planes -----------------------------------------------------------------------

Plane* PlaneFromPointNormal(Plane* out, const Vector3& point, const Vector3& normal) {
    *out = {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
    return out;
}

// The normal follows the order of the points: (0,0,0), (1,0,0), (0,1,0) gives +z, and swapping b
// and c turns it round. Points on one line give a zero normal, and PlaneIntersectLine returns null
// for such a plane.
Plane* PlaneFromPoints(Plane* out, const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 n;
    Vec3Cross(&n, b - a, c - a);
    Vec3Normalize(&n, n);
    return PlaneFromPointNormal(out, a, n);
}

// This is the signed distance, positive on the side the normal points to, if the normal has unit
// length; otherwise it is multiplied by that length.
float PlaneDotCoord(const Plane& p, const Vector3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

// Works on the endless line through a and b, not the segment: for the plane (0,0,1,-2) with a at
// the origin and b = (0,0,1), t = 2 and the result (0,0,2) lies beyond b. A line parallel to the
// plane, or a equal to b, gives null with out untouched.
Vector3* PlaneIntersectLine(Vector3* out, const Plane& p, const Vector3& a, const Vector3& b) {
    const Vector3 dir = b - a;
    const float denom = p.a * dir.x + p.b * dir.y + p.c * dir.z;
    if (denom == 0) return nullptr;
    const float t = -PlaneDotCoord(p, a) / denom;
    *out = a + dir * t;
    return out;
}

void ComputeBoundingSphere(const void* points, size_t count, size_t stride, Vector3* centre, float* radius) {
    Vector3 c{};
    const auto at = [&](size_t i) {
        Vector3 v;
        std::memcpy(&v, static_cast<const uint8_t*>(points) + i * stride, sizeof v);
        return v;
    };
    for (size_t i = 0; i < count; ++i) c = c + at(i);
    if (count) c = c * (1.0f / static_cast<float>(count));
    float r = 0;
    for (size_t i = 0; i < count; ++i) {
        const float d = Vec3Length(at(i) - c);
        if (d > r) r = d;
    }
    if (centre) *centre = c;
    if (radius) *radius = r;
}

}  // namespace platform::d3d
