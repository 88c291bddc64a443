/*
 * Builds the context of each node from its parent's and passes it down the tree. Both passes go
 * through compose, which settles matrix, filter, blend and opacity, and then call the node's local
 * hook; a group's hook hands the composed context to its children. The shared identity matrix is
 * recognised by its pointer, which saves multiplications and lets the filter choice stop early.
 */
#include "menu/draw/group.h"

#include <cmath>
#include <optional>

#include "menu/draw/helpers.h"

namespace quenlow::draw {

namespace d3d = platform::d3d;

matrix_ptr compose_matrix(const matrix_ptr& bone, const matrix_ptr& parent) {
    const matrix_ptr& identity = identity_matrix();
    // When both are the shared identity the result is that same pointer, so the pointer tests
    // deeper in the tree still succeed.
    if (parent == identity) return bone;
    if (bone == identity) return parent;
    auto composed = std::make_shared<d3d::Matrix>();
    d3d::MatrixMultiply(composed.get(), *bone, *parent);
    return composed;
}

matrix_ptr make_offset_matrix(float x, float y) {
    if (x == 0.0f && y == 0.0f) return identity_matrix();
    auto m = std::make_shared<d3d::Matrix>();
    d3d::MatrixTranslation(m.get(), x, y, 0.0f);
    return m;
}

int32_t choose_filter(int32_t own_filter, int32_t parent_filter, matrix_ptr& matrix) {
    if (own_filter != 0) return own_filter;
    if (parent_filter >= 2) return parent_filter;
    if (matrix == identity_matrix()) return 1;
    // Catches an identity held in another object, and swaps in the shared one so that the children
    // compose by the short path.
    if (!matrix || d3d::MatrixIsIdentity(*matrix)) {
        matrix = identity_matrix();
        return 1;
    }
    d3d::Vector3 scale, translation;
    d3d::Quaternion rotation;
    // A matrix that cannot be decomposed is treated like a scaled one and filtered linearly.
    if (!d3d::MatrixDecompose(&scale, &rotation, &translation, *matrix)) return 2;
    if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f) return 2;
    if (rotation.x != 0.0f || rotation.y != 0.0f || rotation.z != 0.0f || rotation.w != 1.0f)
        d3d::QuaternionNormalize(&rotation, rotation);
    d3d::Vector3 axis;
    float angle = 0.0f;
    d3d::QuaternionToAxisAngle(rotation, &axis, &angle);
    const float full_turn = 2.0f * d3d::kPi;
    // Whole turns count as no rotation. An angle of 0 or exactly one full turn wraps to 0 and
    // gives 1; a quarter turn stays above 0 and gives 2.
    float wrapped = std::fmod(angle, full_turn);
    if (wrapped < 0.0f) wrapped += full_turn;
    return wrapped == 0.0f ? 1 : 2;
}

// ---- has_bone_t ------------------------------------------------------------------

has_bone_t::has_bone_t(priority_id priority, float depth)
    : node_t(priority, depth), bone(identity_matrix()) {}

context_t has_bone_t::compose(const context_t& parent) const {
    context_t c;
    // An unset matrix counts as the identity, because compose_matrix dereferences both pointers
    // when it multiplies.
    c.matrix =
        compose_matrix(bone ? bone : identity_matrix(), parent.matrix ? parent.matrix : identity_matrix());
    c.parent_filter = parent.filter;
    // Needs c.matrix already composed, and may replace it; c.point below in turn depends on this
    // result.
    c.filter = choose_filter(filter, parent.filter, c.matrix);
    c.parent_blend = parent.blend;
    c.blend = blend == -1 ? parent.blend : blend;
    c.point = c.filter <= 1;
    // Opacities multiply down the tree: 0.5 inside 0.5 draws at 0.25.
    c.alpha = alpha * parent.alpha;
    return c;
}

void has_bone_t::prepare(const context_t& parent) {
    const context_t composed = compose(parent);
    prepare_local(composed, parent);
}

void has_bone_t::draw(const context_t& parent) {
    const context_t composed = compose(parent);
    // Opened in this order and closed in reverse: the blend triple goes back first.
    std::optional<graphic::filter_scope_t> filter_scope;
    if (composed.filter != composed.parent_filter && composed.filter != 0)
        filter_scope.emplace(static_cast<uint32_t>(composed.filter));
    std::optional<graphic::blend_scope_t> blend_scope;
    if (composed.blend != composed.parent_blend && composed.blend != -1) blend_scope.emplace(composed.blend);
    draw_local(composed, parent);
}

void has_bone_t::prepare_local(const context_t&, const context_t&) {}

// ---- has_children_t ----------------------------------------------------------------

void has_children_t::prepare_local(const context_t& composed, const context_t&) {
    children.draw_each(composed);
}

void has_children_t::draw_local(const context_t& composed, const context_t&) {
    children.draw_all(composed);
}

}  // namespace quenlow::draw
