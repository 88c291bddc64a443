// Vectors, matrices, quaternions and planes with the conventions the game's
// geometry is written in: row vectors multiplied on the left (v' = v × M, so
// A × B applies A first), a left-handed space, clip depth 0..1.
//
// Functions write into an out parameter and return it, so that calls can be
// chained as the game's code does; out may alias an input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::d3d {

struct Vector2 {
    float x = 0, y = 0;
};
struct Vector3 {
    float x = 0, y = 0, z = 0;
};
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};
// a·x + b·y + c·z + d = 0
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

struct alignas(16) Matrix {
    float m[4][4] = {};
    float& operator()(int row, int col) { return m[row][col]; }
    float operator()(int row, int col) const { return m[row][col]; }
    static Matrix Identity();
    bool operator==(const Matrix& o) const;
};

inline constexpr float kPi = 3.14159265358979323846f;

// ---- vectors ------------------------------------------------------------------
inline Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 operator*(const Vector3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float Vec3Dot(const Vector3& a, const Vector3& b);
float Vec3Length(const Vector3& v);
Vector3* Vec3Cross(Vector3* out, const Vector3& a, const Vector3& b);
// A zero vector stays zero.
Vector3* Vec3Normalize(Vector3* out, const Vector3& v);
// (v, 1) × M, divided by the resulting w.
Vector3* Vec3TransformCoord(Vector3* out, const Vector3& v, const Matrix& m);
// (v, 0) × M: directions and normals.
Vector3* Vec3TransformNormal(Vector3* out, const Vector3& v, const Matrix& m);
Vector4* Vec3Transform(Vector4* out, const Vector3& v, const Matrix& m);
Vector4* Vec4Transform(Vector4* out, const Vector4& v, const Matrix& m);
// Arrays with byte strides, so that the vectors may sit inside vertices.
void Vec3TransformCoordArray(void* out, size_t out_stride, const void* in, size_t in_stride, const Matrix& m,
                             size_t count);
// World point → viewport pixels (z in the viewport's depth range). The viewport is
// (x, y, width, height, min_z, max_z).
struct Viewport;
Vector3* Vec3Project(Vector3* out, const Vector3& v, const Viewport* vp, const Matrix* projection,
                     const Matrix* view, const Matrix* world);
Vector3* Vec3Unproject(Vector3* out, const Vector3& v, const Viewport* vp, const Matrix* projection,
                       const Matrix* view, const Matrix* world);
void Vec3ProjectArray(void* out, size_t out_stride, const void* in, size_t in_stride, const Viewport* vp,
                      const Matrix* projection, const Matrix* view, const Matrix* world, size_t count);
void Vec3UnprojectArray(void* out, size_t out_stride, const void* in, size_t in_stride, const Viewport* vp,
                        const Matrix* projection, const Matrix* view, const Matrix* world, size_t count);
// (x, y, 0, 1) × M.
Vector4* Vec2Transform(Vector4* out, const Vector2& v, const Matrix& m);
Vector2* Vec2TransformCoord(Vector2* out, const Vector2& v, const Matrix& m);
void Vec2TransformCoordArray(void* out, size_t out_stride, const void* in, size_t in_stride, const Matrix& m,
                             size_t count);

// ---- matrices -------------------------------------------------------------------
Matrix* MatrixIdentity(Matrix* out);
bool MatrixIsIdentity(const Matrix& m);
Matrix* MatrixMultiply(Matrix* out, const Matrix& a, const Matrix& b);  // a then b
Matrix* MatrixTranspose(Matrix* out, const Matrix& m);
// Null when the matrix is singular (out is left untouched then).
Matrix* MatrixInverse(Matrix* out, float* determinant, const Matrix& m);
Matrix* MatrixTranslation(Matrix* out, float x, float y, float z);
Matrix* MatrixScaling(Matrix* out, float x, float y, float z);
// Rotations by an angle in radians, clockwise when looking along the axis toward the origin.
Matrix* MatrixRotationX(Matrix* out, float angle);
Matrix* MatrixRotationY(Matrix* out, float angle);
Matrix* MatrixRotationZ(Matrix* out, float angle);
Matrix* MatrixRotationAxis(Matrix* out, const Vector3& axis, float angle);
Matrix* MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll);
Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion& q);
// Scaling (about a centre, oriented by a rotation), then rotation about a centre,
// then translation; every pointer may be null.
Matrix* MatrixTransformation(Matrix* out, const Vector3* scaling_centre, const Quaternion* scaling_rotation,
                             const Vector3* scaling, const Vector3* rotation_centre,
                             const Quaternion* rotation, const Vector3* translation);
// Splits an affine matrix into scale, rotation and translation; false when a scale is 0.
bool MatrixDecompose(Vector3* scale, Quaternion* rotation, Vector3* translation, const Matrix& m);
Matrix* MatrixLookAtLH(Matrix* out, const Vector3& eye, const Vector3& at, const Vector3& up);
Matrix* MatrixPerspectiveFovLH(Matrix* out, float fov_y, float aspect, float z_near, float z_far);
Matrix* MatrixOrthoOffCenterLH(Matrix* out, float left, float right, float bottom, float top, float z_near,
                               float z_far);
inline Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r;
    MatrixMultiply(&r, a, b);
    return r;
}

// ---- quaternions ----------------------------------------------------------------
Quaternion* QuaternionRotationAxis(Quaternion* out, const Vector3& axis, float angle);
Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix& m);
Quaternion* QuaternionMultiply(Quaternion* out, const Quaternion& a, const Quaternion& b);  // a then b
Quaternion* QuaternionNormalize(Quaternion* out, const Quaternion& q);
void QuaternionToAxisAngle(const Quaternion& q, Vector3* axis, float* angle);
Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion& a, const Quaternion& b, float t);

// ---- planes ---------------------------------------------------------------------
Plane* PlaneFromPointNormal(Plane* out, const Vector3& point, const Vector3& normal);
Plane* PlaneFromPoints(Plane* out, const Vector3& a, const Vector3& b, const Vector3& c);
float PlaneDotCoord(const Plane& p, const Vector3& v);
// The point where the line a→b meets the plane; null when they are parallel.
Vector3* PlaneIntersectLine(Vector3* out, const Plane& p, const Vector3& a, const Vector3& b);

// Smallest sphere around the centroid of the points (byte stride between them).
void ComputeBoundingSphere(const void* points, size_t count, size_t stride, Vector3* centre, float* radius);

}  // namespace platform::d3d
