// The catalogue fixture with the party's belongings: items added to the "items" list
// by id, owner and flags, and a use whose request can be shaped before it runs.
#pragma once

#include <functional>
#include <limits>

#include "data/items.h"
#include "tests/battle/catalogue_fixture.h"

namespace quenlow::battle_testing {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class BelongingsTest : public CatalogueTest {
protected:
    data::item_t& Add(int32_t id, int32_t owner = 0, uint32_t extra_flags = 0) {
        data::item_t item = data::item_t::make(id, 1);
        item.owner = owner;
        item.flags |= extra_flags;
        auto& list = data::items_list().modify_entries();
        list.push_back(item);
        return list.back();
    }
    data::item_t& At(size_t i) { return data::items_list().modify_entries()[i]; }
    size_t Count() { return data::items_list().entries().size(); }

    // Use with the request shaped first.
    battle::act::action_t* UseWith(battle::unit::unit_t& user, int32_t skill,
                                   const std::function<void(battle::logic::skill_use_t&)>& shape) {
        battle::logic::skill_use_t use(find_skillinf_by_value(skill), 0, {}, 0);
        shape(use);
        std::shared_ptr<battle::act::action_t> order;
        const battle::logic::skill_use_flags_t none;
        last_result = battle::logic::execute_skill(orders, &order, user, 0, use, &none, 1, 0, nullptr, 0,
                                                   nullptr, nullptr, nullptr, 0, 0);
        last = order;
        return order.get();
    }

    int32_t last_result = 0;
};

}  // namespace quenlow::battle_testing
