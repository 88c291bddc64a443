// The HP pop of a poisoned unit's turn, drawn: the logic's turn HP effects make the
// pop orders, the presentation emits them through the real facade, and the number
// pops over the unit's actor (a sprite puppet) on the real device.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "battle/act/emission.h"
#include "battle/base/turn_records.h"
#include "battle/logic/turn_hp.h"
#include "effects/classes/installed_classes.h"
#include "effects/dispatch/effect_classes_service.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/dispatch/effect_table.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_view.h"
#include "tests/battle/logic_fixture.h"
#include "tests/battle/puppet_actor_fixture.h"
#include "tests/graphics/golden.h"

namespace quenlow::battle_testing {
namespace turn_hp_draw_test {

namespace act = battle::act;

constexpr int32_t kPoison = 0x24000001;
constexpr int32_t kPoisonDamage = 0x24100006;  // 10 HP a turn while poisoned

class TurnHpDrawTest : public PuppetActorTest {
protected:
    TurnHpDrawTest() { height_ = 72; }
    void SetUp() override {
        PuppetActorTest::SetUp();
        data::game_data_reset();
        data::install_run_state_hooks();
        data::install_companion_hooks();
        system_.lower_index = &index_;
        sandbox_.WriteFile("program/data/btUnit.dat",
                           data_testing::Fld1(76, {BattleUnitRecord(500, {80, 10, 10, 10})}));
        sandbox_.WriteFile("program/data/btPassive.dat",
                           data_testing::Fld1(48, {Passive(kPoison, 250),
                                                   Passive(kPoisonDamage, 22, {kPoison}, {-10, -10, -10})}));
        reset_record_tables();
        // The game's own digits for the number.
        std::ifstream digits(std::string(QUENLOW_SAMPLE_GAME) + "/bmp/effect/bt_number.png",
                             std::ios::binary);
        ASSERT_TRUE(digits) << "the sample game's digits";
        sandbox_.WriteFile("program/bmp/effect/bt_number.png",
                           std::string(std::istreambuf_iterator<char>(digits), {}));
        CEffect::DestroyAll();
        SetEffectClasses(&effect_classes_);
        ClearEffectRecipes();
        effects::InstallEffectTable();
        act::install_act_emitters();
    }
    void TearDown() override {
        CEffect::DestroyAll();
        SetEffectClasses(nullptr);
        ClearEffectRecipes();
        system_.units.clear();
        battle::logic::logic_services() = {};
        data::game_data_reset();
        data::passive_hooks::status_passives = nullptr;
        data::passive_hooks::reset_status_derived = nullptr;
        data::passive_hooks::valet_counter = nullptr;
        PuppetActorTest::TearDown();
    }

    // Runs the facade's commands and the effects in 1/60 s frames.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            Step(1.0 / 60);
            EffectView::Refresh();
            CEffect::UpdateAll(1.0 / 60);
        }
    }

    FakeSystem system_;
    battle::unit::lower_index_t index_;
    effects::InstalledEffectClasses effect_classes_;
};

TEST_F(TurnHpDrawTest, APoisonedUnitsHpPopRisesOverTheUnit) {
    // A poisoned enemy away from the floor's corner, its actor on its cell.
    auto enemy =
        battle::unit::create_enemy(system_, find_unitinf(500), {6, 4}, 2, battle::unit::kTypeEnemy, 1);
    ASSERT_TRUE(enemy);
    system_.units.insert_or_assign(enemy->id, enemy);
    enemy->grant_passive(kPoison, 100);
    enemy->grant_passive(kPoisonDamage, 100);
    const auto actor = Add(enemy->id, enemy->area().begin);
    ASSERT_TRUE(actor);

    // The turn's HP effects and their application: the pop is the unit's.
    battle::logic::pending_hp_change_t record;
    act::order_list_t orders;
    battle::logic::apply_turn_hp_effects(*enemy, orders, nullptr, record,
                                         battle::logic::kTurnHpPassives | battle::logic::kTurnHpHazard,
                                         false);
    battle::logic::apply_pending_hp_change(orders, *enemy, record, nullptr);
    act::order_list_t pops;
    for (const auto& order : orders)
        if (dynamic_cast<const act::pop_hp_t*>(order.get()) != nullptr) pops.push_back(order);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(dynamic_cast<const act::pop_hp_t&>(*pops[0]).area, enemy->area());

    act::emit_orders(*facade_, pops);
    Run(0.4);
    // A camera further back than above, the puppets, then the effects' passes.
    ASSERT_NE(Scene(), nullptr);
    Draw(*Scene(), actor->drawn_position, 3.0f, 9, 1.5f);
    EffectView::Refresh();
    for (int32_t pass : {0, 2, 5, 8}) CEffect::DrawPass(pass, 0xFFFFFFFF);
    EXPECT_TRUE(graphics_test::MatchesGolden(BackBuffer(), "poison_hp_pop.png", 3, 24));
}

}  // namespace turn_hp_draw_test
}  // namespace quenlow::battle_testing
