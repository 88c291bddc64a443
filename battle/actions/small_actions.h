// The small actions: hit (type 30) makes its targets count as hit, sacrifice (34)
// brings each target down to one HP, absorb (42) heals the user from its targets and
// reports the total once, add zone (35) lays a floor object under the user, step
// request (38) asks for a further step after a theft, message (69) logs a text
// filled with what the item menus registered for it.
//
// The fills live for the whole process, main thread only: an entry is used by the
// first message that matches it, or dropped by a later message once it is 30
// seconds old.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/logic/action_classes.h"

namespace quenlow::data {
struct item_t;
}

namespace quenlow::battle::actions {

class hit_action_t : public logic::hit_t {
public:
    using logic::hit_t::hit_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class sacrifice_action_t : public logic::sacrifice_t {
public:
    using logic::sacrifice_t::sacrifice_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class absorb_action_t : public logic::absorb_t {
public:
    using logic::absorb_t::absorb_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
    void after_compute(const logic::target_list_t& targets, int32_t hit_mode) override;

    double absorbed = 0.0;
};

class add_zone_action_t : public logic::add_zone_t {
public:
    using logic::add_zone_t::add_zone_t;
    bool is_hit(logic::unit_snapshot_t& target) override;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class req_step_action_t : public logic::req_step_t {
public:
    using logic::req_step_t::req_step_t;
    bool compute(act::subject_t& subject, logic::unit_snapshot_t& target) override;
};

class message_action_t : public logic::message_t {
public:
    using logic::message_t::message_t;
    bool before_compute(const logic::target_list_t& targets) override;
};

// The HP a sacrifice leaves: the smallest double above 1 (shows as 1, counts as
// alive).
double sacrifice_hp();

// A text registered for a later message: the placeholder kind it fills.
struct item_fill_t {
    double time = 0.0;
    uint32_t subject_id = 0;
    uint32_t object_id = 0;
    int32_t kind = 0;
    std::string colour;
    std::string text;
};
std::vector<item_fill_t>& pending_item_fills();
// Registers the item's name for a message of the subject and object (nothing for
// no item).
void register_item_fill(uint32_t subject_id, uint32_t object_id, const data::item_t* item);

void install_small_actions();

}  // namespace quenlow::battle::actions
