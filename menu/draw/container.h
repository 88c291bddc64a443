// Draw lists: the weak list of ptr_container.h keyed by priority, then depth (larger
// first). A scene core's `container_t` and every group's child list are such lists.
// The prepare pass never sorts; the draw passes re-sort first when the draw order
// stamp moved since the list's last sort and no pass over it runs.
#pragma once

#include "menu/draw/node.h"
#include "olib/ptr_container.h"

namespace quenlow::draw {

namespace detail {

struct order_key {
    static uint32_t& stamp() { return order_stamp; }
    static bool less(const node_t& a, const node_t& b) {
        if (a.priority() != b.priority()) return a.priority() < b.priority();
        return a.depth() > b.depth();
    }
};

class container_t : public ptr_container::container_t<node_t, order_key> {
public:
    // `prepare` of every live node in list order, without sorting.
    void draw_each(const context_t& context) {
        for_each([&](node_t& node) { node.prepare(context); });
    }
    // `draw` of every live node, after re-sorting when due.
    void draw_all(const context_t& context) {
        sort_if_due();
        for_each([&](node_t& node) { node.draw(context); });
    }
    // `draw` of every live node whose priority lies in [low, high].
    void draw_range(priority_id low, priority_id high, const context_t& context) {
        sort_if_due();
        for_each([&](node_t& node) {
            if (node.priority() >= low && node.priority() <= high) node.draw(context);
        });
    }
};

}  // namespace detail

class container_t : public detail::container_t {};

}  // namespace quenlow::draw
