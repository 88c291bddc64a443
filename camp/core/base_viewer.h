// The base of the camp's viewers (balloon, status block, money blocks): a draw node
// in the camp core's draw container that holds every widget of the viewer, and the
// list of drawables the viewer keeps alive. The core refers to the node weakly, so the
// viewer's picture goes with the viewer. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/pre_shared.h"
#include "menu/draw/group.h"

namespace quenlow::camp {

class system_t;

// The viewers' root node: a group at an offset with an alpha.
class viewer_root_t : public draw::has_children_t {
public:
    explicit viewer_root_t(draw::priority_id priority) : draw::has_children_t(priority) {}
};

class base_viewer_t : public pre_shared::enable_pre_shared_from_this<base_viewer_t> {
public:
    base_viewer_t(const std::shared_ptr<base_viewer_t>& self, system_t* camp, int32_t priority);
    virtual ~base_viewer_t();
    base_viewer_t(const base_viewer_t&) = delete;
    base_viewer_t& operator=(const base_viewer_t&) = delete;

    // Builds the viewer's contents anew (the status block's first build registers it
    // for player switches); nothing by default.
    virtual void rebuild() {}

    std::shared_ptr<viewer_root_t> root;
    std::vector<std::shared_ptr<void>> owned;  // the root first
    system_t* system;
};

}  // namespace quenlow::camp
