// A small battle world for the action catalogue: the range fixture (drawn floors) with the
// catalogue's makers installed, a range that hands the use the chosen targets, and
// readers of the log lines a use wrote.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "battle/actions/action_catalogue.h"
#include "battle/actions/action_services.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/action_predicates.h"
#include "battle/logic/skill_executor.h"
#include "battle/logic/skill_use.h"
#include "battle/system/battle_service_install.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {

// A btSkill record of one action with its integer and real parameters (unset ones
// 0x80000000 and NaN).
inline std::string ActionRecord(int32_t id, int32_t type, const std::vector<int32_t>& params,
                                const std::vector<float>& fparams,
                                const std::map<size_t, uint8_t>& bytes = {}) {
    RecordBytes r(88);
    r.i32(0, id).i32(0x1C, type);
    for (size_t i = 0; i < 5; ++i) r.i32(32 + 4 * i, i < params.size() ? params[i] : INT32_MIN);
    for (size_t i = 0; i < 4; ++i)
        r.f32(52 + 4 * i, i < fparams.size() ? fparams[i] : std::numeric_limits<float>::quiet_NaN());
    for (const auto& [offset, value] : bytes) r.u8(offset, value);
    return r;
}

class CatalogueTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        battle::actions::install_action_catalogue();
        battle::install_placement_services();
        battle::logic::logic_services().resolve_range = [this](const battle::logic::range_request_t&) {
            battle::logic::resolved_range_t r;
            if (!aimed.empty()) r.groups.push_back({aimed.front()->area(), {}, aimed});
            return r;
        };
    }
    void TearDown() override {
        battle::logic::reset_action_makers();
        battle::logic::reset_action_predicates();
        battle::actions::action_services() = {};
        RangeTest::TearDown();
    }
    // Runs the skill of `user` against the aimed units; the use's order (null when the
    // use made none).
    battle::act::action_t* Use(battle::unit::unit_t& user, int32_t skill = 0x10000010, int32_t commit = 1) {
        battle::logic::skill_use_t use(find_skillinf_by_value(skill), 0, {}, 0);
        std::shared_ptr<battle::act::action_t> order;
        const battle::logic::skill_use_flags_t none;
        battle::logic::execute_skill(orders, &order, user, 0, use, &none, commit, 0, nullptr, 0, nullptr,
                                     nullptr, nullptr, 0, 0);
        last = order;
        return order.get();
    }
    // The text ids of the order's log lines, in order.
    static std::vector<int32_t> LogIds(const battle::act::action_t& order) {
        std::vector<int32_t> ids;
        for (const auto* line : SubordersOf<battle::act::show_log_t>(order))
            ids.push_back(line->text.size() > 1 && line->text[0] == 'T' ? std::atoi(line->text.c_str() + 1)
                                                                        : -1);
        return ids;
    }
    static const battle::act::subject_t* SubjectOf(const battle::act::action_t& order, int32_t id) {
        for (const auto& s : order.subjects)
            if (s.id == id) return &s;
        return nullptr;
    }

    std::vector<std::shared_ptr<battle::unit::unit_t>> aimed;
    battle::act::order_list_t orders;
    std::shared_ptr<battle::act::action_t> last;
};

}  // namespace quenlow::battle_testing
