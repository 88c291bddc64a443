/*
 * Keeps one wait node per moment behind a timeline's base, so commands asking for equal times
 * share a start. The facade must be set before a node is requested.
 */
#include "battle/act/timeline.h"

#include <cmath>

#include "engine/driver.h"

namespace quenlow::battle::act {

namespace {

Interface::node_ptr push_behind_base(act_timeline& line, Interface::node_ptr node) {
    if (line.base) return line.base->push(std::move(node));
    // Without a base, each node pushed here goes straight to the main container.
    return line.facade->get_main_container()->push(std::move(node));
}

}  // namespace

Interface::node_ptr act_timeline_node_at(act_timeline& line, double t) {
    if (std::isnan(t)) return push_behind_base(line, line.facade->wait_time(0.0));
    auto it = line.nodes.find(t);
    if (it != line.nodes.end()) return it->second;
    auto node = push_behind_base(line, line.facade->wait_time(t));
    line.nodes.emplace(t, node);
    return node;
}

void act_timeline_advance(act_timeline& first, act_timeline& second, double t) {
    for (act_timeline* line : {&second, &first}) {
        line->base = push_behind_base(*line, line->facade->wait_time(t));
        // The recorded nodes count from the old base, so keeping them would give later requests
        // the wrong moment. After advancing by 2.0, a request for 0.5 waits 0.5 s behind the new
        // base.
        line->nodes.clear();
    }
}

double timing_moment(const timing_t& timing, int32_t kind) {
    switch (kind) {
        case 1:
            return timing.point1;
        case 2:
            return timing.point2;
        case 3:
            return timing.point3;
        case 4:
            return timing.point4;
        case 5:
            return timing.point5;
        case 6:
            return timing.point6;
        case 7:
            return timing.point7;
        case 8:
            return timing.point7 + 1.0 / 30.0;
        default:
            return 0.0;
    }
}

}  // namespace quenlow::battle::act
