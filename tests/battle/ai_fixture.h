// The bench of the skill evaluator and the thinks: the ring range, a few skills of
// each kind, master records with weights, and a recording skill executor.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battle/ai/ai_services.h"
#include "battle/ai/ai_use.h"
#include "battle/base/logic_records.h"
#include "battle/unit/unit.h"
#include "tests/battle/range_fixture.h"

namespace quenlow::battle_testing {

inline constexpr int32_t kRing = 80;               // the eight neighbours
inline constexpr int32_t kClaw = 0x10000050;       // a reserve attack at foes (the normal attack)
inline constexpr int32_t kBite = 0x10000051;       // an attack at foes
inline constexpr int32_t kHeal = 0x10000052;       // a repair at allies
inline constexpr int32_t kLunge = 0x10000053;      // an attack at foes, not while a foe is in reach
inline constexpr int32_t kChainA = 0x10000054;     // follows up with kChainB
inline constexpr int32_t kChainB = 0x10000055;     // follows up with kChainA
inline constexpr int32_t kActionBit = 0x00800000;  // the action records of a skill

// A btMaster record with {skill, weight} entries, all of them open from level 0.
inline std::string WeightedMaster(int32_t unit_id, const std::vector<std::pair<int32_t, float>>& entries) {
    data_testing::RecordBytes r(128);
    r.i32(0, unit_id);
    for (size_t i = 0; i < entries.size() && i < 10; ++i)
        r.i32(8 + 12 * i, entries[i].first)
            .i16(12 + 12 * i, 0)
            .i16(14 + 12 * i, 100)
            .f32(16 + 12 * i, entries[i].second);
    return r;
}

// An action record of type 50 (a follow-up) under a skill.
inline std::string FollowUpRecord(int32_t skill, int32_t next) {
    data_testing::RecordBytes r(88);
    r.i32(0, skill | kActionBit).i32(0x1C, 50).i32(32, next).i32(36, 0);
    return r;
}

class AiTest : public RangeTest {
protected:
    void SetUp() override {
        RangeTest::SetUp();
        WriteUnits();
        WriteRanges({{kRing, 1, Shape(0, {0, -1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, -1, 0, -1, -1})}});
        Table("btSkill", 88,
              {SkillRecord(SkillSpec{kClaw, 2, 0, kRing, 0, {{84, 0xA0}}}),
               SkillRecord(SkillSpec{kBite, 2, 0, kRing, 0, {{84, 0x20}}}),
               SkillRecord(SkillSpec{kHeal, 3, 0, kRing, 0, {{84, 0x10}}}),
               SkillRecord(SkillSpec{kLunge, 2, 0, kRing, 0, {{84, 0x20}, {80, 0x10}}}),
               SkillRecord(SkillSpec{kChainA, 2, 0, kRing, 0, {{84, 0x20}, {80, 0x02}}}),
               SkillRecord(SkillSpec{kChainB, 2, 0, kRing, 0, {{84, 0x20}, {80, 0x02}}}),
               FollowUpRecord(kChainA, kChainB), FollowUpRecord(kChainB, kChainA)});
        DrawFloor(
            {"#########", "#1111111#", "#1111111#", "#1111111#", "#1111111#", "#1111111#", "#########"});
        battle::logic::ai_services().execute_skill = [this](const battle::logic::ai_use_request_t& r) {
            const auto aimed = r.use->aimed_unit.lock();
            uses.push_back({r.use->skill_record->skill_id(), r.unit->dir(), aimed ? aimed->id : 0,
                            r.chain.first_use, r.chain.last_use});
            if (refused.count(r.use->skill_record->skill_id()) != 0) return 0;
            if (after_use) after_use(*r.unit);
            return 1;
        };
    }
    void TearDown() override {
        battle::logic::ai_services() = {};
        RangeTest::TearDown();
    }
    void Masters(const std::vector<std::string>& records) { Table("btMaster", 128, records); }
    void AddCompanion(const std::shared_ptr<battle::unit::valet_unit_t>& valet) {
        system.companions.emplace(
            battle::companion_key_t{false, static_cast<uint32_t>(system.companions.size())}, valet);
    }

    struct use_t {
        int32_t skill;
        int32_t dir;
        int32_t target;
        bool first;
        bool last;
        friend bool operator==(const use_t&, const use_t&) = default;
    };
    std::vector<use_t> uses;
    std::set<int32_t> refused;
    std::function<void(battle::unit::unit_t&)> after_use;
    battle::act::order_list_t orders;
};

}  // namespace quenlow::battle_testing
