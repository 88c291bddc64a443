/*
 * Builds the request of a skill use in its different forms and works out the two flag bytes that
 * go with it. The factories differ in how they tie the request to an item: a copied record, a bag
 * index or just a weak reference to the floor object. Only the copied form makes carries_item()
 * true.
 */
#include "battle/logic/skill_use.h"

#include "battle/logic/services.h"
#include "battle/logic/snapshot.h"
#include "battle/unit/unit.h"
#include "data/btConfig.h"
#include "data/formulas.h"

namespace quenlow::battle::logic {

skill_use_t::skill_use_t(const info::skillinf_t* skill, int32_t v, std::weak_ptr<unit::unit_t> aimed,
                         uint8_t plain)
    : skill_record(skill), plain_use(plain), aimed_unit(std::move(aimed)), value(v) {}

// Members would otherwise go in reverse order of declaration; here the callback goes first, so
// whatever it captured is released before the shared references. pending_move follows after the
// body and needs the complete type from snapshot.h.
skill_use_t::~skill_use_t() {
    callback = nullptr;
    second_shared.reset();
    first_shared.reset();
    aimed_unit.reset();
    item.reset();
    floor_item.reset();
}

std::unique_ptr<skill_use_t> skill_use_t::for_item(const std::shared_ptr<unit::litem_t>& object,
                                                   const info::skillinf_t* skill,
                                                   const info::skillinf_t* display,
                                                   std::shared_ptr<void> extra) {
    std::unique_ptr<skill_use_t> use(new skill_use_t());
    use->skill_record = skill;
    use->display_record = display;
    if (object) {
        use->item_id = object->item.id;
        use->floor_item = object;
        // The copy lets the request keep the item's data after the floor object, held only weakly,
        // is gone.
        auto copy = std::make_shared<data::item_t>(object->item);
        if (!copy->is_equipment()) copy->seals = {};
        use->item = std::move(copy);
    }
    use->second_shared = std::move(extra);
    return use;
}

std::unique_ptr<skill_use_t> skill_use_t::for_bag_item(int32_t bag_index, const info::skillinf_t* skill,
                                                       int32_t value) {
    std::unique_ptr<skill_use_t> use(new skill_use_t());
    use->skill_record = skill;
    // The id comes from the skill record, not from the bag, and is 0 without a record.
    use->item_id = skill != nullptr ? skill->skill_id() : 0;
    use->bag_index = bag_index;
    use->value = value;
    return use;
}

std::unique_ptr<skill_use_t> skill_use_t::for_floor_item(const std::shared_ptr<unit::litem_t>& object,
                                                         const info::skillinf_t* skill, int32_t value) {
    std::unique_ptr<skill_use_t> use(new skill_use_t());
    use->skill_record = skill;
    if (object) {
        use->item_id = object->item.id;
        use->floor_item = object;
    }
    use->value = value;
    return use;
}

skill_use_flags_t skill_use_flags_t::init(const unit::unit_t& user, const skill_use_t& request) {
    skill_use_flags_t flags;
    if ((user.party_flags() & unit::kTypePlayer) != 0) {
        const info::skillinf_t* skill = request.skill_record;
        // A player's use gets both bytes as 0 if it has no skill record, has a display record, or
        // carries neither of the two bits tested next. Units that are not players skip this gate.
        if (skill == nullptr || request.display_record != nullptr) return flags;
        if ((skill->raw[0x54] & 0x80) == 0 && (skill->raw[0x50] & 0x40) == 0) return flags;
    }
    if (user.has_passive_effect(26)) {
        const double p = config_table_get_double(30, 0.5);
        flags.bytes[1] = data::chance_test(logic_engine(run_engine::chance), p) ? 1 : 0;
    }
    flags.bytes[0] = user.has_passive_effect(132) ? 1 : 0;
    return flags;
}

}  // namespace quenlow::battle::logic
