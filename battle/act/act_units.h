// The act units' reactions: how a unit affected by an action shows it.
//
// When an action is emitted, each affected unit (an act subject of battle/base)
// presents its reaction at the action's reaction moment: its HP change (the player's
// or companion's panel, the footer and the number pop-up, then a short pause), the
// player's gauge changes, or, when it was missed, the miss mark and a dodge voice at
// the hit. What the reaction needs of the action comes in a `reaction_context_t`,
// which the action sequence fills from its records.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/timeline.h"
#include "battle/base/act_records.h"
#include "battle/base/interface.h"

namespace quenlow::battle::act {

// The pop-up style of an action-info type code: 1 for codes 2, 9, 11, 18 and 34; for
// code 8, 1 unless all three parameters are non-negative; for code 4 bit 0 of its
// condition record's flag byte (`condition_flags` < 0: no record); else 0.
int32_t popup_style(int32_t type_code, const std::array<int32_t, 3>& params, int32_t condition_flags);

struct reaction_context_t {
    action_timelines* lines = nullptr;
    timing_t timing;
    uint8_t delay_bits = 0;      // byte 0x53 of the action info: 0x20, 0x40, 0x80 earlier reactions
    bool pop_at_before = false;  // byte 0x51 bit 0x01: pop up where the unit stood
    bool react_at_user = false;  // pop up at the acting unit instead
    stratum::both_edge_t user_area_before{};
    stratum::both_edge_t user_area_after{};
    uint32_t user_kind_flags = 0;
    int32_t popup_style = 0;
    bool forced_voice = false;  // a missed unit speaks even on its own side
};

// How much earlier than point4 the units react.
double reaction_delay(const reaction_context_t& context);

// The HP change of one unit behind the point: panel (player or companion), footer
// and pop-up start together; returns the pop-up, or the point without a change.
Interface::node_ptr present_hp_change(const Interface::interface_t& facade, const Interface::node_ptr& point,
                                      int32_t unit, uint32_t kind_flags, const stratum::both_edge_t& area,
                                      const stratum::both_edge_t& area2, const hp_ex* hp, int32_t style);

// A crash of a knock-back as the subject's pile-up chain records it: the unit that
// was run into (or that was run into while pushed along) and its HP change.
struct crash_view_t {
    int32_t unit = 0;
    uint32_t kind_flags = 0;
    stratum::both_edge_t area_before{};
    stratum::both_edge_t area_after{};
    int32_t direction = -1;  // the push direction, 0..7
    const hp_ex* hp = nullptr;
    // The crash time of the pile-up whose push caused it (0 when that has died).
    double crash_time = 0.0;
    // The crash a pushed unit suffers when it is run into: shown where it stood.
    bool struck = false;
};

// A crash's HP change, `delay` + its crash time after the reaction node, which does
// not move. A unit that stayed put pops up one cell back against the push.
void present_crash(const Interface::interface_t& facade, const Interface::node_ptr& reaction_node,
                   const crash_view_t& crash, int32_t subject_unit, double delay);

// The crashes a subject's reaction shows, in order: its own crash record, then for
// each unit of its pile-up, first to last, that unit's crash record and the crash it
// suffered when it was run into.
std::vector<crash_view_t> crash_views(const subject_t& subject);

// A unit's HP change behind the node, which moves on past it and a pause of 0.4 s;
// false when there is no change to show. A subject shows the crashes of its pile-up
// first.
bool present_hp(const Interface::interface_t& facade, Interface::node_ptr& node, const unit_t& unit,
                const reaction_context_t& context);
bool present_hp(const Interface::interface_t& facade, Interface::node_ptr& node, const subject_t& subject,
                const reaction_context_t& context);

// A unit's whole reaction at the reaction moment; true when it counts as hit. A
// subject without an HP change shows its gauges (the player's) or its miss.
bool present(const Interface::interface_t& facade, const unit_t& unit, const reaction_context_t& context);
bool present(const Interface::interface_t& facade, const subject_t& subject,
             const reaction_context_t& context);

// A battle unit's place as the motion parts read it: a weak reference and the left,
// top and facing of the unit; all zero for no unit.
struct unit_pose_t {
    std::weak_ptr<unit::unit_t> unit;
    int32_t x = 0;
    int32_t y = 0;
    int32_t direction = 0;
};
unit_pose_t make_unit_pose(const std::shared_ptr<unit::unit_t>& unit);

}  // namespace quenlow::battle::act
