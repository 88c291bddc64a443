/*
 * Finds the emitter registered for a sub-order's runtime class and runs it, while the node helpers
 * give emitters the main timeline's node to push behind.
 */
#include "battle/act/suborder_emission.h"

#include <set>
#include <unordered_map>
#include <utility>

#include "olib/log.h"

namespace quenlow::battle::act {

namespace {

std::unordered_map<std::type_index, suborder_emitter_t>& suborder_emitters() {
    // Created on first use, so registration works however early it runs.
    static std::unordered_map<std::type_index, suborder_emitter_t> table;
    return table;
}

}  // namespace

void set_suborder_emitter(std::type_index type, suborder_emitter_t emitter) {
    // Registering a class again replaces its emitter.
    suborder_emitters()[type] = std::move(emitter);
}

void emit_suborder(suborder_t& suborder, const Interface::interface_t& facade, action_timelines& lines,
                   const timing_t& timing) {
    const std::type_index type = typeid(suborder);
    const auto it = suborder_emitters().find(type);
    // The match is on the exact class, so a class derived from a registered one needs its own
    // entry. An empty function counts as missing, since calling it would throw.
    if (it != suborder_emitters().end() && it->second) {
        it->second(suborder, facade, lines, timing);
        return;
    }
    static std::set<std::type_index> reported;
    if (reported.insert(type).second)
        WriteLogLine("battle::act::emit_suborder: no emission for %s", type.name());
}

Interface::node_ptr node_at(action_timelines& lines, double t) {
    return act_timeline_node_at(lines.main_timeline, t);
}

Interface::node_ptr node_of_moment(action_timelines& lines, const timing_t& timing, int32_t kind) {
    return node_at(lines, timing_moment(timing, kind));
}

}  // namespace quenlow::battle::act
