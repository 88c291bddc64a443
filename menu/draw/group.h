// Nodes with a transform of their own, and groups of nodes.
//
// A `has_bone_t` composes its own transform (its bone), texture filter, blend mode
// and opacity with the parent context and draws itself in the composed context,
// opening a filter scope and a blend scope when its filter or blend differ from the
// parent's. A `has_children_t` passes the composed context down to its children,
// which it refers to weakly: releasing a child removes it from the picture. HUD
// panels, camp viewers and battle actors are such groups.
#pragma once

#include "menu/draw/container.h"
#include "menu/draw/node.h"

namespace quenlow::draw {

// bone × parent (the bone applies first). Shares the bone when the parent is the
// shared identity and the parent when the bone is; otherwise a new matrix.
matrix_ptr compose_matrix(const matrix_ptr& bone, const matrix_ptr& parent);
// The bone for a 2D offset: the shared identity when both are exactly 0.
matrix_ptr make_offset_matrix(float x, float y);
inline matrix_ptr make_offset_matrix(const platform::d3d::Vector2& point) {
    return make_offset_matrix(point.x, point.y);
}

// The texture filter a group chooses: its own when set; a linear parent stays linear;
// otherwise point sampling for the identity and pure translations, linear for any
// scale or rotation. May replace `matrix` by the shared identity when it equals the
// identity by value.
int32_t choose_filter(int32_t own_filter, int32_t parent_filter, matrix_ptr& matrix);

class has_bone_t : public node_t {
public:
    explicit has_bone_t(priority_id priority = 0, float depth = 0.0f);

    void prepare(const context_t& parent) override;
    void draw(const context_t& parent) override;
    // The context this node draws its own content with.
    context_t compose(const context_t& parent) const;

    matrix_ptr bone;
    int32_t filter = 0;  // 0 chooses automatically
    int32_t blend = -1;  // -1 inherits the parent's
    double alpha = 1.0;

protected:
    virtual void prepare_local(const context_t& composed, const context_t& parent);
    virtual void draw_local(const context_t& composed, const context_t& parent) = 0;
};

class has_children_t : public has_bone_t {
public:
    explicit has_children_t(priority_id priority = 0, float depth = 0.0f) : has_bone_t(priority, depth) {}

    // Adds a child (weakly) and advances the draw order stamp; returns it.
    template <class N>
    std::shared_ptr<N> add(std::shared_ptr<N> child) {
        return children.add(std::move(child));
    }

    detail::container_t children;

protected:
    void prepare_local(const context_t& composed, const context_t& parent) override;
    void draw_local(const context_t& composed, const context_t& parent) override;
};

}  // namespace quenlow::draw
