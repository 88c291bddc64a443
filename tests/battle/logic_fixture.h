// A small battle world for the unit rules and the skill logic: a 20 x 20 floor,
// the record tables written as bytes (units, skills, passives, masters, levels,
// growth, deviltry), a battle system fake with a floor object index, and the skill
// logic's services served by fakes that record the texts asked for.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/system.h"
#include "battle/logic/services.h"
#include "battle/unit/create.h"
#include "battle/unit/lower_index.h"
#include "data/companions.h"
#include "data/run_state.h"
#include "tests/battle/battle_fixture.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::battle_testing {

using data_testing::PassiveSpec;
using data_testing::RecordBytes;

// A plain message that reads back as "T<id>" followed by "|kind=text" per fill.
class TextMessage : public battle::bt_message_t {
public:
    explicit TextMessage(int32_t id) : text_("T" + std::to_string(id)) {}
    battle::bt_message_t& fill(int32_t kind, const char* text, const char* colour) override {
        text_ += "|" + std::to_string(kind) + "=" + (colour ? colour : "") + (text ? text : "");
        return *this;
    }
    battle::bt_message_t& fill_text(int32_t kind, const counted_string_t& text, const char* colour) override {
        return fill(kind, text.c_str(), colour);
    }
    counted_string_t to_narrow() const override { return counted_string_t::from_std_string(text_); }

private:
    std::string text_;
};

// A btSkill record.
struct SkillSpec {
    int32_t id = 0;
    int32_t type = 0;                 // 0x1C
    int32_t order_key = 0;            // 0x18 (the file order field; written before the sort)
    int32_t weapon = 0;               // 0x0C
    int32_t second = 0;               // 0x10
    std::map<size_t, uint8_t> bytes;  // flag bytes by offset
};
inline std::string SkillRecord(const SkillSpec& s) {
    RecordBytes r(88);
    r.i32(0, s.id).i32(0x0C, s.weapon).i32(0x10, s.second).i32(0x18, s.order_key).i32(0x1C, s.type);
    for (const auto& [offset, value] : s.bytes) r.u8(offset, value);
    return r;
}
inline std::string SkillRecord(int32_t id, int32_t type) {
    return SkillRecord(SkillSpec{id, type, 0, 0, 0, {}});
}

// A btMaster record with up to ten {skill, first level, end level} entries.
struct MasterEntry {
    int32_t skill = 0;
    int16_t first = 0;
    int16_t end = 0;
};
inline std::string MasterRecord(int32_t unit_id, const std::vector<MasterEntry>& entries) {
    RecordBytes r(128);
    r.i32(0, unit_id);
    for (size_t i = 0; i < entries.size() && i < 10; ++i)
        r.i32(8 + 12 * i, entries[i].skill)
            .i16(12 + 12 * i, entries[i].first)
            .i16(14 + 12 * i, entries[i].end);
    return r;
}

// A btUnit record of a unit: kind 1, size, flags, growth id 0 and four base stats.
inline std::string BattleUnitRecord(int32_t id, std::array<float, 4> base, uint32_t unit_flags = 0,
                                    int32_t size = 1, uint8_t byte73 = 0) {
    RecordBytes r(76);
    r.i32(0, id).i32(4, -1).i32(12, 1).i32(16, size);
    for (size_t i = 0; i < 4; ++i) r.f32(44 + 4 * i, base[i]);
    r.u32(68, unit_flags).u8(73, byte73);
    return r;
}

// A btPassive record with four parameters and three values.
inline std::string Passive(int32_t id, int32_t kind, std::array<int32_t, 4> p = {},
                           std::array<float, 3> f = {}, uint32_t flags = 0) {
    RecordBytes r(48);
    r.i32(0, id).i32(12, kind);
    for (size_t i = 0; i < 4; ++i) r.i32(16 + 4 * i, p[i]);
    for (size_t i = 0; i < 3; ++i) r.f32(32 + 4 * i, f[i]);
    r.u32(44, flags);
    return r;
}

// The same passive as a record image, for visitors called directly.
inline info::passiveinf_t PassiveImage(int32_t kind, std::array<int32_t, 4> p, std::array<float, 3> f = {}) {
    info::passiveinf_t record{};
    const std::string bytes = Passive(0x24000399, kind, p, f);
    std::memcpy(record.raw, bytes.data(), sizeof record.raw);
    return record;
}

// A btCondition record.
struct ConditionSpec {
    int32_t id = 0;
    // {minimum, maximum} by grade (0, 1) and side code (0, 1, 2).
    std::array<std::array<std::array<int16_t, 2>, 3>, 2> turns{};
    int8_t with = 0;   // byte 48: adjustment when giver and recipient belong together
    int8_t other = 0;  // byte 49
    uint8_t flags50 = 0;
    uint8_t flags51 = 0;
    std::array<int32_t, 3> cancels{};
    std::array<int32_t, 2> counterparts{};
};
inline std::string ConditionRecord(const ConditionSpec& c) {
    RecordBytes r(54);
    r.i32(0, c.id);
    for (size_t i = 0; i < 3; ++i) r.i32(4 + 4 * i, c.cancels[i]);
    r.i32(16, c.counterparts[0]).i32(20, c.counterparts[1]);
    for (size_t g = 0; g < 2; ++g)
        for (size_t s = 0; s < 3; ++s)
            r.i16(24 + 12 * g + 4 * s, c.turns[g][s][0]).i16(26 + 12 * g + 4 * s, c.turns[g][s][1]);
    r.u8(48, static_cast<uint8_t>(c.with))
        .u8(49, static_cast<uint8_t>(c.other))
        .u8(50, c.flags50)
        .u8(51, c.flags51);
    return r;
}
// The same turns for every grade and side.
inline std::array<std::array<std::array<int16_t, 2>, 3>, 2> Turns(int16_t n) {
    std::array<std::array<std::array<int16_t, 2>, 3>, 2> t{};
    for (auto& grade : t)
        for (auto& side : grade) side = {n, n};
    return t;
}

// The sub-orders of an action, and the orders of a list, of one kind.
template <class T>
std::vector<const T*> SubordersOf(const battle::act::action_t& order) {
    std::vector<const T*> out;
    for (const auto& so : order.suborders)
        if (const auto* t = dynamic_cast<const T*>(so.get())) out.push_back(t);
    return out;
}

template <class T>
std::vector<const T*> OrdersOf(const battle::act::order_list_t& orders) {
    std::vector<const T*> out;
    for (const auto& o : orders)
        if (const auto* t = dynamic_cast<const T*>(o.get())) out.push_back(t);
    return out;
}

class LogicTest : public data_testing::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        data::install_run_state_hooks();
        data::install_companion_hooks();
        saved_width_ = stratum::grid_width;
        saved_height_ = stratum::grid_height;
        stratum::grid_width = 20;
        stratum::grid_height = 20;
        stratum::grid_cell_count = 400;
        system.lower_index = &index;
        battle::logic::logic_services().plain_text = [this](int32_t id, int32_t line) {
            asked_texts.push_back(id);
            return std::make_unique<TextMessage>(id + 1000 * line);
        };
        battle::logic::logic_services().engine =
            [this](battle::logic::run_engine) -> Xorshift::xorshift_t<32>& {
            ++draws_asked;
            return engine;
        };
        texts[{1, 500, -1}] = "Slime";
        texts[{1, 600, -1}] = "Aide";
        texts[{1, 400, -1}] = "Hero";
    }
    void TearDown() override {
        battle::logic::logic_services() = {};
        stratum::grid_width = saved_width_;
        stratum::grid_height = saved_height_;
        stratum::grid_cell_count = static_cast<uint32_t>(saved_width_ * saved_height_);
        RulesTest::TearDown();
    }

    // Unit records 400 (player), 600 (companion), 500 (enemy) and 501 (a rank enemy
    // kind), with the given extra records.
    void WriteUnits(std::vector<std::string> extra = {}) {
        extra.push_back(BattleUnitRecord(400, {30, 5, 5, 5}));
        extra.push_back(BattleUnitRecord(500, {80, 10, 10, 10}));
        extra.push_back(BattleUnitRecord(600, {40, 8, 8, 8}));
        WriteTable("btUnit", 76, extra);
    }
    void Table(const std::string& name, uint32_t size, const std::vector<std::string>& records) {
        WriteTable(name, size, records);
    }
    const info::unitinf_t* UnitInfo(int32_t id) { return find_unitinf(id); }

    std::shared_ptr<battle::unit::player_unit_t> Player(stratum::cell_t cell = {5, 5}) {
        auto player = battle::unit::create_player(system, UnitInfo(400), cell, 4);
        system.active_player = player;
        system.units.insert_or_assign(player->id, player);
        return player;
    }
    std::shared_ptr<battle::unit::valet_unit_t> Valet(stratum::cell_t cell = {6, 5}) {
        auto valet = battle::unit::create_valet(system, UnitInfo(600), cell, 4);
        system.units.insert_or_assign(valet->id, valet);
        return valet;
    }
    std::shared_ptr<battle::unit::enemy_unit_t> Enemy(stratum::cell_t cell = {8, 8}, int32_t level = 1,
                                                      uint32_t flags = battle::unit::kTypeEnemy,
                                                      int32_t id = 500) {
        auto enemy = battle::unit::create_enemy(system, UnitInfo(id), cell, 2, flags, level);
        system.units.insert_or_assign(enemy->id, enemy);
        return enemy;
    }
    // A companion of the kind registered last in the party chain.
    std::shared_ptr<battle::unit::valet_unit_t> JoinParty(int32_t kind, stratum::cell_t cell) {
        auto valet = battle::unit::create_valet(system, UnitInfo(kind), cell, 4);
        valet->valet_id = kind;
        system.units.insert_or_assign(valet->id, valet);
        system.companions.emplace(battle::companion_key_t{false, party_keys_++}, valet);
        return valet;
    }
    // The battle's option word, through a difficulty record.
    void SetOptionWord(uint32_t word) {
        difficulty.write_i32(120, static_cast<int32_t>(word));
        system.difficulty = &difficulty;
    }

    FakeSystem system;
    battle::unit::lower_index_t index;
    info::difficultyinf_t difficulty{};
    Xorshift::xorshift_t<32> engine{2463534242u};
    int draws_asked = 0;
    std::vector<int32_t> asked_texts;

private:
    int32_t saved_width_ = 0, saved_height_ = 0;
    uint32_t party_keys_ = 0;
};

}  // namespace quenlow::battle_testing
