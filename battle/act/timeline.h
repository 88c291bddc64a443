// The presentation timelines of an action and the moments of its motion.
//
// A timeline hands out one node per moment: the first ask for time t pushes a wait of
// t seconds behind the timeline's base node, later asks for the same t get that same
// node, so everything hung on one moment starts together. Advancing a timeline moves
// its base node on and forgets the moments. The action sequence owns the timelines
// for one emission; the facade outlives them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "battle/base/interface.h"

namespace quenlow::battle::act {

struct act_timeline {
    std::map<double, Interface::node_ptr> nodes;
    const Interface::interface_t* facade = nullptr;
    // Null: the timeline starts a new chain of the main container.
    Interface::node_ptr base;
};

// The node t seconds after the base node (one per t). A NaN t gets a fresh wait of
// 0 s that is not recorded, since NaN cannot key the map.
Interface::node_ptr act_timeline_node_at(act_timeline& line, double t);
// Moves both base nodes t seconds on (the second timeline first) and clears both maps.
void act_timeline_advance(act_timeline& first, act_timeline& second, double t);

// The timing points of an action's motion, in seconds on its timelines; point3 is
// the hit.
struct timing_t {
    double point1 = 0.0;
    double point2 = 0.0;
    double point3 = 0.0;
    double point4 = 0.0;
    double point5 = 0.0;
    double point6 = 0.0;
    double point7 = 0.0;
    // When the units are released: point5 (a combined attack: its hit moved to point2).
    double release = 0.0;
    // What the motion parts write: how long the hold after the hit lasts, how much
    // later the motion starts, whether the user steps, and the "READY" lead-in of a
    // user that moves first.
    double hit_span = 0.0;
    double delay = 0.0;
    bool stepped = false;
    struct delay_t {
        double ready_time = 0.0;
        double rest_time = 0.0;
        counted_string_t anime;
    };
    std::shared_ptr<delay_t> delay_info{};
};

// The emission state of one action: its two timelines.
struct action_timelines {
    act_timeline main_timeline;
    act_timeline second_timeline;
};

// The moment of a timing kind: 1..7 the points, 8 one frame (1/30 s) after point7,
// anything else 0.
double timing_moment(const timing_t& timing, int32_t kind);

// How a timed suborder is emitted: its own commands hang on the main timeline's node
// of the moment its timing kind picks.
template <class EmitAt>
void emit_timed(const Interface::interface_t& facade, action_timelines& lines, const timing_t& timing,
                int32_t kind, EmitAt&& emit_at) {
    emit_at(facade, act_timeline_node_at(lines.main_timeline, timing_moment(timing, kind)));
}

}  // namespace quenlow::battle::act
