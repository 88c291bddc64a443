// The reverse weapon use: a player's strike whose target deflected it, against a
// target that wears weapons, makes the turn step use the equipped weapon once more
// facing back; the attack marks the order for the wear check when a target deflects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/act_build/player_turns.h"
#include "battle/logic/action_factory.h"
#include "battle/logic/skill_reactions.h"
#include "battle/logic/skill_use.h"
#include "battle/logic/snapshot.h"
#include "battle/logic/turn_step.h"
#include "battle/unit/object.h"
#include "data/record_tables.h"
#include "tests/battle/logic_fixture.h"

namespace quenlow::battle_testing {
namespace reverse_weapon_test {

namespace act = battle::act;
namespace logic = battle::logic;

constexpr int32_t kStrike = 0x10000020;
constexpr int32_t kWeaponUse = 0x10000021;
constexpr int32_t kWears = 0x24000320;  // effect kind 102: wears the weapon that strikes it

// Who used what facing which way, in order.
std::vector<std::string>* uses = nullptr;

// The strike: the target deflects it (as the attack does for a deflecting unit).
class DeflectedStrike : public logic::action_t {
public:
    using action_t::action_t;
    // Sets the two marks that the reverse use depends on: deflected on the target's snapshot and
    // wear_check on the order. The facing is written down during the call, so the log shows which
    // way the player looked at that moment.
    bool call(act::subject_t&, logic::unit_snapshot_t& target, const logic::target_list_t&) override {
        if (uses != nullptr) uses->push_back("strike " + std::to_string(user->unit->dir()));
        target.deflected = 1;
        order->wear_check = 1;
        return true;
    }
};
// The weapon's own use.
class WeaponUse : public logic::action_t {
public:
    using action_t::action_t;
    // Sets neither mark, so the weapon's own use does not ask for another reverse use after it.
    bool call(act::subject_t&, logic::unit_snapshot_t&, const logic::target_list_t&) override {
        if (uses != nullptr) uses->push_back("weapon " + std::to_string(user->unit->dir()));
        return true;
    }
};
// Gives each action class a function with the signature of a maker, so that it can be installed
// for a skill type.
template <class T>
std::unique_ptr<logic::action_t> MakeAction(act::action_t* o, logic::unit_snapshot_t* u,
                                            logic::skill_use_t* s, const info::skillinf_t* r,
                                            const info::skillinf_t* l) {
    return std::make_unique<T>(o, u, s, r, l);
}

// The installed steps with everything but the wear check left quiet.
class WearOnlySteps : public logic::reaction_steps_t {
public:
    // The emptied steps would add reactions, lines and costs of their own. The wear check is not
    // overridden and runs as the base class has it.
    void react(logic::skill_use_state_t&, logic::unit_snapshot_t&) override {}
    void alarm(logic::skill_use_state_t&, logic::unit_snapshot_t&) override {}
    void player_followups(logic::skill_use_state_t&) override {}
    void item_line_and_throw(logic::skill_use_state_t&) override {}
    void charge_costs(logic::skill_use_state_t&) override {}
    void consume_item(logic::skill_use_state_t&) override {}
};

class ReverseWeaponTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // The actions are made deep inside the logic and have no way to reach the fixture, so they
        // write through this pointer. TearDown clears it because the list goes away with the
        // fixture.
        uses = &used;
        // The strike asks for the wear check (display byte 0x53 bit 1).
        Table(
            "btSkill", 88,
            {SkillRecord({kStrike, 2, 0, 0, 0, {{0x53, 0x02}}}), SkillRecord({kWeaponUse, 3, 0, 0, 0, {}})});
        Table("btPassive", 48, {Passive(kWears, 102, {}, {1.0f})});
        WriteUnits();
        player = Player({5, 5});
        // Facing 2 makes the reversed facing 2 + 4 = 6, the number expected in the weapon's entry.
        player->set_dir(2);
        enemy = Enemy({6, 5});
        // The type numbers 2 and 3 match the second value of the two skill rows, and this is how
        // each skill finds its action.
        logic::install_action_maker(2, MakeAction<DeflectedStrike>);
        logic::install_action_maker(3, MakeAction<WeaponUse>);
        logic::install_skill_use_steps(std::make_unique<WearOnlySteps>());
        // Gives the same enemy whichever way the player faces. So the weapon's use also has a
        // target while the player looks away from it, and WeaponUse is called and logged.
        logic::logic_services().resolve_range = [this](const logic::range_request_t&) {
            logic::resolved_range_t range;
            range.groups = {{{{6, 5}, {7, 6}}, {}, {enemy}}};
            return range;
        };
        logic::logic_services().weapon_wear = [](int32_t) { return true; };
        // Answers the request for the equipped weapon's use with the player and the weapon skill.
        // The direction asked for is kept, so a test can see that the step asked, and how often.
        logic::logic_services().prepare_item_use = [this](int32_t, int32_t dir,
                                                          logic::prepared_item_use_t& out) {
            prepared_dirs.push_back(dir);
            out.user = player;
            out.skill = find_skillinf_by_value(kWeaponUse);
            return true;
        };
    }
    // Makers, steps and turn services outlive the fixture. They are put back before the base class
    // clears up, as some of their handlers hold this fixture's members.
    void TearDown() override {
        logic::reset_action_makers();
        logic::install_skill_use_steps(nullptr);
        logic::turn_services() = {};
        uses = nullptr;
        LogicTest::TearDown();
    }
    // Goes through the player's whole turn and not just the skill executor, because the reverse
    // use is added by the turn step after the strike.
    act::order_list_t Strike() {
        logic::skill_use_t use(find_skillinf_by_value(kStrike), 0, {}, 1);
        return battle::act_build::player_use_turn(*player, false, use);
    }
    // The turn may also hold orders of other types or of other units. Only the player's action
    // orders are counted, one for each use.
    size_t ActionOrdersOf(const act::order_list_t& orders) {
        size_t n = 0;
        for (const auto& o : orders)
            if (auto* a = dynamic_cast<const act::action_t*>(o.get());
                a != nullptr && a->user.id == player->id)
                ++n;
        return n;
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
    std::shared_ptr<battle::unit::enemy_unit_t> enemy;
    std::vector<std::string> used;
    std::vector<int32_t> prepared_dirs;
};

TEST_F(ReverseWeaponTest, AWornDeflectionMakesThePlayerStrikeBackwardsOnce) {
    enemy->grant_passive(kWears, 1);
    const act::order_list_t orders = Strike();
    EXPECT_EQ(used, (std::vector<std::string>{"strike 2", "weapon 6"}));
    // The request itself carries -1, yet the weapon is logged at 6: the turn is made on the player
    // and not passed in here.
    EXPECT_EQ(prepared_dirs, std::vector<int32_t>{-1});
    EXPECT_EQ(player->dir(), 2) << "the player faces its own way again";
    EXPECT_EQ(ActionOrdersOf(orders), 2u);
}

TEST_F(ReverseWeaponTest, NoReverseUseWithoutAWearingTargetOrAnAllowedWeapon) {
    // Each case takes away one of the two conditions and keeps the other. The case without the
    // passive has to come first, since a granted passive stays on the enemy for the passes that
    // follow.
    struct Case {
        const char* name;
        bool wears;
        bool weapon_allowed;
    } cases[] = {{"the target wears nothing", false, true}, {"the weapon may not wear", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        used.clear();
        prepared_dirs.clear();
        if (c.wears) enemy->grant_passive(kWears, 1);
        logic::logic_services().weapon_wear = [&c](int32_t) { return c.weapon_allowed; };
        const act::order_list_t orders = Strike();
        EXPECT_EQ(used, std::vector<std::string>{"strike 2"});
        EXPECT_TRUE(prepared_dirs.empty());
        EXPECT_EQ(ActionOrdersOf(orders), 1u);
    }
}

TEST_F(ReverseWeaponTest, AUseFromTheBagIsWornButAUseCarryingAnItemIsNot) {
    enemy->grant_passive(kWears, 1);
    battle::unit::object_params_t params;
    params.system = &system;
    params.record = UnitInfo(500);
    params.id = 90;
    const auto lying = std::make_shared<battle::unit::litem_t>(params);
    struct Case {
        const char* name;
        std::unique_ptr<logic::skill_use_t> use;
        // The weapon entry is what tells the two apart: both uses strike once, and only the one
        // that carries no item is followed by the weapon.
        std::vector<std::string> used;
    } cases[] = {
        // It names its item but carries none.
        {"a use from the bag", logic::skill_use_t::for_bag_item(0, find_skillinf_by_value(kStrike), 0),
         {"strike 2", "weapon 6"}},
        {"a use carrying an item", logic::skill_use_t::for_item(lying, find_skillinf_by_value(kStrike), nullptr, {}),
         {"strike 2"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        used.clear();
        battle::act_build::player_use_turn(*player, false, *c.use);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(player->dir(), 2);
    }
}

}  // namespace reverse_weapon_test
}  // namespace quenlow::battle_testing
