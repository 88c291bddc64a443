// The request of one skill use (skill_use_t) and the two flag bytes computed for it
// before it runs (skill_use_flags_t).
//
// The turn step, the battle screen and its data interface, the player's turn and the
// retaliation skills fill a request and hand it to the skill executor. References
// to units and floor items are weak: a request never keeps them alive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/items.h"

namespace quenlow::info {
struct skillinf_t;
struct unitinf_t;
}  // namespace quenlow::info

namespace quenlow::battle {
namespace act {
struct suborder_t;
}
namespace unit {
class object_t;
class unit_t;
class litem_t;
}  // namespace unit

namespace logic {

struct pending_move_t;

// Receives the order's sub-order list after the passes.
using skill_use_callback_t = std::function<void(std::vector<std::unique_ptr<act::suborder_t>>& suborders)>;

struct skill_use_t {
    skill_use_t(const info::skillinf_t* skill_record, int32_t value, std::weak_ptr<unit::unit_t> aimed_unit,
                uint8_t plain_use);
    // An item object's use: its record copied (seal slots only for equipment).
    static std::unique_ptr<skill_use_t> for_item(const std::shared_ptr<unit::litem_t>& item,
                                                 const info::skillinf_t* skill_record,
                                                 const info::skillinf_t* display_record,
                                                 std::shared_ptr<void> extra);
    static std::unique_ptr<skill_use_t> for_bag_item(int32_t bag_index, const info::skillinf_t* skill_record,
                                                     int32_t value);
    static std::unique_ptr<skill_use_t> for_floor_item(const std::shared_ptr<unit::litem_t>& item,
                                                       const info::skillinf_t* skill_record, int32_t value);
    skill_use_t(const skill_use_t&) = delete;
    skill_use_t& operator=(const skill_use_t&) = delete;
    // Releases the callback, the second and first shared references, the aimed
    // unit, the item copy and the floor item, in this order.
    ~skill_use_t();

    // A request carries an item when it holds an item copy.
    bool carries_item() const { return item != nullptr; }

    const info::skillinf_t* skill_record = nullptr;
    const info::skillinf_t* display_record = nullptr;
    const info::skillinf_t* effect_record = nullptr;
    int32_t item_id = 0;
    std::weak_ptr<unit::litem_t> floor_item;
    int32_t bag_index = INT32_MIN;  // INT32_MIN: not from the bag
    std::shared_ptr<data::item_t> item;
    int32_t source_id = 0;
    const info::unitinf_t* source_record = nullptr;
    uint8_t plain_use = 0;
    uint8_t source_tested = 1;
    const info::skillinf_t* override_record = nullptr;
    std::weak_ptr<unit::unit_t> aimed_unit;
    std::shared_ptr<void> first_shared;
    std::shared_ptr<void> second_shared;
    int32_t value = 0;
    skill_use_callback_t callback;
    int32_t message_id = 0;
    // Where a walk of this use would take the user, handed over by the executor at
    // the end of the use; the caller performs the move (null: none).
    std::unique_ptr<pending_move_t> pending_move;

private:
    skill_use_t() = default;
};

// Byte 0: the user holds a passive of effect kind 132. Byte 1: the use is confused.
struct skill_use_flags_t {
    uint8_t bytes[2] = {0, 0};

    static skill_use_flags_t init(const unit::unit_t& user, const skill_use_t& request);
};

}  // namespace logic
}  // namespace quenlow::battle
