// HP changes outside skills: the adders' rounding and lines, one application with
// its pop-ups, the never-below-1 option and deaths (with the fall of the rank
// units), and the turn HP effects gathered from passives by source.
#include "battle/logic/turn_hp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "battle/base/turn_records.h"
#include "olib/float_utils.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace turn_hp_test {

using namespace battle::logic;
namespace act = battle::act;

constexpr int32_t kPoison = 0x24000001;

// A message whose text is fixed (fills are ignored).
// A line as written; the number filled in replaces "<num>".
class FixedMessage : public battle::bt_message_t {
public:
    explicit FixedMessage(std::string text) : text_(std::move(text)) {}
    // Only the number's id with a value that is not null changes the text, and only the first
    // "<num>" is replaced; the 5 is the length of that mark. Other fills pass through untouched,
    // so calls can be chained.
    battle::bt_message_t& fill(int32_t id, const char* value, const char*) override {
        const size_t at = text_.find("<num>");
        if (id == battle::kMessageNumber && value != nullptr && at != std::string::npos)
            text_.replace(at, 5, value);
        return *this;
    }
    battle::bt_message_t& fill_text(int32_t, const counted_string_t&, const char*) override { return *this; }
    counted_string_t to_narrow() const override { return counted_string_t::from_std_string(text_); }

private:
    std::string text_;
};

class TurnHpTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // The source list decides when an entry counts: -3 is an aura, kPoison needs that
        // condition to be held, and 0x24000003 is one that no case grants. Kind 23 gives a share
        // of the HP cap and kind 22 flat points. The last three entries turn damage into a heal,
        // cancel it, and scale it by -1.
        Table("btPassive", 48,
              {Passive(kPoison, 250), Passive(0x24100001, 23, {-3}, {0.05f, 0.05f, 0.05f}),
               Passive(0x24100002, 23, {-3}, {0.08f, 0.08f, 0.08f}),
               Passive(0x24100003, 23, {kPoison}, {0.05f, 0.05f, 0.05f}),
               Passive(0x24100004, 23, {kPoison}, {0.08f, 0.08f, 0.08f}),
               Passive(0x24100005, 22, {0x24000003}, {7, 7, 7}),
               Passive(0x24100006, 22, {kPoison}, {-10, -10, -10}), Passive(0x24100007, 124),
               Passive(0x24100008, 76), Passive(0x24100009, 44, {0, kPoison}, {-1.0f})});
        WriteUnits({BattleUnitRecord(501, {80, 10, 10, 10})});
        logic_services().plain_text = [this](int32_t id,
                                             int32_t line) -> std::unique_ptr<battle::bt_message_t> {
            // Logged for every line asked for, including missing ones, so one text can appear
            // several times in a row.
            asked_texts.push_back(id);
            const auto it = lines.find({id, line});
            if (it != lines.end()) return std::make_unique<FixedMessage>(it->second);
            return line == 0 ? std::make_unique<TextMessage>(id) : nullptr;
        };
    }
    // Keyed by text id and line number, with lines counted from 0.
    std::map<std::pair<int32_t, int32_t>, std::string> lines;
};

// Halves go to the even number, 2.5 to 2 and -2.5 to -2, but an amount that is not zero counts for
// at least one point: 0.2 becomes 1 and -0.3 becomes -1. An amount with the wrong sign for its
// adder, such as a damage of 3.0, adds nothing.
TEST_F(TurnHpTest, AddersRoundHalfToEvenAndLogEveryNonEmptyLine) {
    auto enemy = Enemy();
    struct Case {
        bool heal;
        double amount;
        std::vector<int32_t> added;
    } cases[] = {{true, 0.2, {1}},    {true, 2.5, {2}},    {true, 0.0, {}},  {true, -1.0, {}},
                 {false, -0.3, {-1}}, {false, -2.5, {-2}}, {false, 3.0, {}}, {false, 0.0, {}}};
    for (const Case& c : cases) {
        pending_hp_change_t record;
        act::order_list_t orders;
        // The target refers to the record and the order list and does not copy them, so the
        // adder's result is read from record afterwards.
        const hp_change_target_t t{record, *enemy, orders, nullptr};
        if (c.heal)
            add_turn_heal(t, c.amount, 0);
        else
            add_turn_damage(t, c.amount, 23, 3, {});
        EXPECT_EQ(record.amounts, c.added) << c.amount;
    }
    // A heal logs its lines until one is empty after trimming (a full-width space too).
    lines[{26, 0}] = "healed \t";
    lines[{26, 1}] = "  more  ";
    lines[{26, 2}] = " \x81\x40 ";
    lines[{26, 3}] = "never";
    pending_hp_change_t record;
    act::order_list_t orders;
    add_turn_heal({record, *enemy, orders, nullptr}, 4.0, 26);
    const auto logs = OrdersOf<act::log_t>(orders);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0]->text, "healed");
    // Only the end is trimmed; the leading spaces are part of the line.
    EXPECT_EQ(logs[1]->text, "  more");

    // The line tells what was healed: a heal of 14 with 2 HP missing recovers 2.
    lines[{26, 0}] = "recovers <num> HP";
    lines.erase({26, 1});
    enemy->set_hp(enemy->max_hp() - 2, true);
    pending_hp_change_t capped;
    act::order_list_t capped_orders;
    add_turn_heal({capped, *enemy, capped_orders, nullptr}, 14.0, 26);
    // The record keeps the full 14 while the logged line says 2: the limit at full HP affects the
    // words, not the stored amount.
    EXPECT_EQ(capped.amounts, std::vector<int32_t>{14});
    const auto capped_logs = OrdersOf<act::log_t>(capped_orders);
    ASSERT_EQ(capped_logs.size(), 1u);
    EXPECT_EQ(capped_logs[0]->text, "recovers 2 HP");
}

TEST_F(TurnHpTest, AnApplicationSetsHpOnceAndPopsEachAmountInTurn) {
    auto enemy = Enemy();
    auto other = Enemy({2, 2});
    enemy->set_hp(50, true);
    pending_hp_change_t record;
    // The cap takes the place of the current 50 HP as the starting point of the sum.
    record.cap = 40;
    act::order_list_t orders;
    const hp_change_target_t t{record, *enemy, orders, nullptr};
    add_turn_damage(t, -3.0, 209, 5, {});  // the mirror: the pop-ups wait 0.5
    add_turn_damage(t, -2.0, 24, 1, {7, 1});
    add_turn_heal(t, 10.0, 0);
    // The later damage passes 1 as its cause, yet the 5 from the first one stays.
    EXPECT_EQ(record.cause, 5);
    ASSERT_EQ(OrdersOf<act::mirror_t>(orders).size(), 1u);
    EXPECT_EQ(OrdersOf<act::mirror_t>(orders)[0]->targets.size(), 2u);
    EXPECT_FALSE(apply_pending_hp_change(orders, *enemy, record, nullptr));
    // 40 - 3 - 2 + 10 = 45. Starting from the current HP would give 55.
    EXPECT_EQ(enemy->raw_hp(), 45.0);  // from the cap, not 50
    const auto pops = OrdersOf<act::pop_hp_t>(orders);
    ASSERT_EQ(pops.size(), 3u);
    // 0.5 of this is the mirror's wait. The third pop comes 0.5 after the first, so the numbers
    // appear one after another and do not cover each other.
    EXPECT_DOUBLE_EQ(pops[0]->delay, 0.55);
    EXPECT_DOUBLE_EQ(pops[2]->delay, 1.05);
    EXPECT_TRUE(pops[1]->damage);
    EXPECT_FALSE(pops[2]->damage);
    // Each number pops over the unit whose HP changed.
    for (const act::pop_hp_t* pop : pops) {
        EXPECT_EQ(pop->target, enemy->id);
        EXPECT_EQ(pop->area, enemy->area());
        EXPECT_EQ(pop->subject, enemy->id);
    }
    // Three amounts make three pops but only one change of HP, carrying their sum.
    ASSERT_EQ(OrdersOf<act::change_hp_t>(orders).size(), 1u);
    const act::change_hp_t& change = *OrdersOf<act::change_hp_t>(orders)[0];
    EXPECT_EQ(change.target, enemy->id);
    EXPECT_EQ(change.area, enemy->area());
    EXPECT_EQ(change.zero, 0);  // the change itself pops nothing

    // Amounts that cancel out change nothing but still pop.
    pending_hp_change_t even;
    act::order_list_t quiet;
    add_turn_heal({even, *other, quiet, nullptr}, 2.0, 0);
    add_turn_damage({even, *other, quiet, nullptr}, -2.0, 23, 3, {});
    // The adders have already written to this list. Emptying it leaves only what the application
    // itself produces.
    quiet.clear();
    apply_pending_hp_change(quiet, *other, even, nullptr);
    EXPECT_TRUE(OrdersOf<act::change_hp_t>(quiet).empty());
    EXPECT_EQ(OrdersOf<act::pop_hp_t>(quiet).size(), 2u);
}

TEST_F(TurnHpTest, ThePartyKeepsOneHpUnderTheOptionAndOthersDieWithTheirReport) {
    SetOptionWord(battle::kOptionPartyKeepsOneHp);
    auto valet = Valet();
    valet->set_hp(3, true);
    pending_hp_change_t record;
    act::order_list_t orders;
    // Set directly, without an adder, so the test looks at the application alone and no amounts
    // are waiting to pop.
    record.delta = -10;
    EXPECT_FALSE(apply_pending_hp_change(orders, *valet, record, nullptr));
    EXPECT_EQ(valet->raw_hp(), 1.0);
    // The order reports the change that really took place, from 3 to 1, and not the -10 that was
    // asked for.
    EXPECT_EQ(OrdersOf<act::change_hp_t>(orders)[0]->hp.total, -2.0);

    auto enemy = Enemy();
    pending_hp_change_t fatal;
    fatal.delta = -1000;
    fatal.delay = 0.3;
    orders.clear();
    // True means the unit died. It leaves system.units, but the local pointer keeps the object
    // alive, so its id can still be read below.
    EXPECT_TRUE(apply_pending_hp_change(orders, *enemy, fatal, nullptr));
    EXPECT_EQ(system.units.count(enemy->id), 0u);
    // The death report is asked for exactly once, and the companion that was kept at 1 HP did not
    // ask for it.
    EXPECT_EQ(std::count(asked_texts.begin(), asked_texts.end(), 140), 1);
    ASSERT_EQ(OrdersOf<act::dead_anime_t>(orders).size(), 1u);
    // The record's delay is handed on to the death animation.
    EXPECT_EQ(OrdersOf<act::dead_anime_t>(orders)[0]->delay, 0.3);
}

// Both rank units are killed in turn. The first death leaves the minion alone because the second
// still stands; the second death takes the minion along.
TEST_F(TurnHpTest, TheLastRankUnitTakesEveryHostileUnitWithItButNotWhileAnotherStands) {
    auto player = Player();
    auto first = Enemy({2, 2}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy, 501);
    auto second = Enemy({3, 2}, 1, battle::unit::kTypeEnemy | battle::unit::kTypeRankEnemy, 501);
    auto minion = Enemy({4, 2});
    for (auto& rank : {first, second}) {
        pending_hp_change_t fatal;
        // Far more than the 80 HP these units have, so the blow is fatal whatever else is in play.
        fatal.delta = -1000;
        act::order_list_t orders;
        EXPECT_TRUE(apply_pending_hp_change(orders, *rank, fatal, player));
        const auto gone = OrdersOf<act::dead_to_hide_like_t>(orders);
        if (rank == first) {
            EXPECT_TRUE(gone.empty());
            continue;
        }
        ASSERT_EQ(gone.size(), 1u);
        EXPECT_EQ(gone[0]->target, minion->id);
        // The player is listed among the order's targets but is not removed itself, as the last
        // check confirms.
        EXPECT_EQ(gone[0]->targets, (std::vector<int32_t>{minion->id, player->id}));
        EXPECT_EQ(system.units.count(minion->id), 0u);
        EXPECT_EQ(system.units.count(player->id), 1u);
    }
}

// Auras do not add up: of 0.05 and 0.08 only 0.08 counts. Entries tied to a held condition do,
// giving 0.13. The poison's flat -10 becomes 10 when turned or scaled by -1, 0 when cancelled, and
// -1 under the option.
TEST_F(TurnHpTest, TurnEffectsGatherBySourceInTheirFixedOrder) {
    struct Case {
        const char* name;
        std::vector<int32_t> passives;
        bool aura;
        uint32_t option;
        double expected_delta_of_cap;  // the share of the cap (plus flat points below)
        int32_t flat;
        std::vector<int32_t> texts;  // messages asked, in order
    } cases[] = {
        {"strongest aura wins", {0x24100001, 0x24100002}, true, 0, 0.08, 0, {}},
        {"aura off", {0x24100001, 0x24100002}, false, 0, 0.0, 0, {}},
        {"held condition adds up", {kPoison, 0x24100003, 0x24100004}, false, 0, 0.13, 0, {207}},
        {"unheld flat amount", {0x24100005}, false, 0, 0.0, 0, {}},
        {"poison damage", {kPoison, 0x24100006}, false, 0, 0.0, -10, {24}},
        {"turned into a heal", {kPoison, 0x24100006, 0x24100007}, false, 0, 0.0, 10, {207}},
        {"cancelled", {kPoison, 0x24100006, 0x24100008}, false, 0, 0.0, 0, {}},
        {"scaled by -1", {kPoison, 0x24100006, 0x24100009}, false, 0, 0.0, 10, {207}},
        {"party takes one", {kPoison, 0x24100006}, false, battle::kOptionPartyTakesOne, 0.0, -1, {24}},
    };
    for (const Case& c : cases) {
        // Written for every case, so those with 0 also clear an option left by the case before.
        SetOptionWord(c.option);
        auto valet = Valet();
        // Below the cap, so a heal has something to restore. The expected -10 is larger than these
        // 5 HP because the effects are only gathered here and not applied.
        valet->set_hp(5, true);
        for (int32_t id : c.passives) valet->grant_passive(id, 100);
        // 1 lets the aura entries count and -1 shuts them out, even though the passives themselves
        // are granted in both cases.
        valet->get_log()->standing_state = c.aura ? 1 : -1;
        asked_texts.clear();
        pending_hp_change_t record;
        act::order_list_t orders;
        apply_turn_hp_effects(*valet, orders, nullptr, record, kTurnHpPassives | kTurnHpHazard, false);
        const double cap = valet->max_hp();
        // Rounded in the same way as the adders round, so the expected share matches for whatever
        // cap the unit has.
        const int32_t share = static_cast<int32_t>(round_half_even(c.expected_delta_of_cap * cap));
        EXPECT_EQ(record.delta, share + c.flat) << c.name;
        // A heal asks for its lines until the first missing one.
        asked_texts.erase(std::unique(asked_texts.begin(), asked_texts.end()), asked_texts.end());
        EXPECT_EQ(asked_texts, c.texts) << c.name;
        // Each case creates its own companion; leaving the old one in the system would let it
        // stand beside the next.
        system.units.erase(valet->id);
    }
}

}  // namespace
}  // namespace quenlow::battle_testing
