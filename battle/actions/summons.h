// Companions brought onto the floor: summon (type 12) replaces the companions by the
// kind the use names, s_summon (75) dismisses a summoned companion or summons one in
// the first companion's place, r_summon (71) calls back absent companions of the
// roster. The pending summon serves the request a unit with a summon-on-leaving
// passive left in the dungeon section, outside any skill.
//
// Every creation goes through the action services' spawn_companion; a summoned
// companion does not act in the turn it arrives. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "battle/base/act_records.h"
#include "battle/base/cells.h"
#include "battle/logic/action_classes.h"

namespace quenlow::data {
struct dungeon_sub_record_t;
}
namespace quenlow::battle::unit {
class valet_unit_t;
}

namespace quenlow::battle::actions {

struct summoned_t {
    std::shared_ptr<void> held;  // keeps the companion's appearance until played
    std::shared_ptr<unit::valet_unit_t> companion;
};

// Empty when kind is 0 or nothing could be placed. Without an anchor the last
// companion's area anchors, else the battle system uses the player's.
summoned_t create_summoned_companion(system_t* system, int32_t kind, int32_t skill,
                                     std::optional<stratum::both_edge_t> anchor,
                                     std::optional<stratum::cell_t> position, int32_t replaced);

// Mode 2 (or mode 1 with a replaced kind other than 0 and 1) names the kind that
// was replaced; the companion's coloured name is appended.
std::string summon_log_text(int32_t mode, const unit::unit_t& companion, int32_t replaced);

// Creates the companion and writes its target record (stored in *out when given),
// keep-alive, cockpit panel and line into the action's order.
std::shared_ptr<unit::valet_unit_t> summon_companion(logic::action_t& action, int32_t kind, int32_t skill,
                                                     std::optional<stratum::both_edge_t> anchor,
                                                     std::optional<stratum::cell_t> position, int32_t mode,
                                                     int32_t replaced, logic::unit_snapshot_t** out);

class summon_action_t : public logic::summon_t {
public:
    using logic::summon_t::summon_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class s_summon_action_t : public logic::s_summon_t {
public:
    using logic::s_summon_t::s_summon_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

class r_summon_action_t : public logic::r_summon_t {
public:
    using logic::r_summon_t::r_summon_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

// ---- the pending summon ----
// Places one companion of the request's candidates and appends its orders; null when
// none could be placed.
std::shared_ptr<unit::valet_unit_t> summon_pending_unit(system_t& system, act::order_list_t& orders,
                                                        const data::dungeon_sub_record_t& request);
// Takes the pending request out of the dungeon section (clearing it) and serves it.
// A request whose cell is off the floor or whose kind has no unit record (a damaged
// save) is dropped and summons nothing.
std::shared_ptr<unit::valet_unit_t> serve_pending_summon(system_t& system, act::order_list_t& orders);

void install_summons();

}  // namespace quenlow::battle::actions
