// The hit rolls of curse, appraise and capture draw from the run's saved engines and
// are remembered per target for the use: played again from the same saved state, a
// run of uses has the same outcomes and leaves the same engines and try counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/logic/services.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "data/run_state.h"
#include "tests/battle/belongings_fixture.h"

namespace quenlow::battle_testing {
namespace memoised_rolls_test {

constexpr int32_t kCurse = 0x10000010;
constexpr int32_t kAppraise = 0x10000011;
constexpr int32_t kCapture = 0x10000012;
constexpr int32_t kSword = 0x03000001;
constexpr int32_t kShield = 0x03000002;
const std::map<size_t, uint8_t> kTestedTargets{{0x55, 0x10}};

class MemoisedRollsTest : public BelongingsTest {
protected:
    void SetUp() override {
        BelongingsTest::SetUp();
        Table("btSkill", 88,
              {ActionRecord(kCurse, 9, {0}, {0.5f}, kTestedTargets),
               ActionRecord(kAppraise, 36, {}, {0.5f}, kTestedTargets), ActionRecord(kCapture, 11, {}, {})});
        // Five tries from a chance of 0.1 up to 0.5.
        Table("btCapture", 24,
              {RecordBytes(24).i32(0, 500).i32(4, 600).i32(12, 5).f32(16, 0.1f).f32(20, 0.5f)});
        WriteUnits({data_testing::ItemRecord({.id = kSword, .kind = 7}),
                    data_testing::ItemRecord({.id = kShield, .kind = 8})});
        player = Player({5, 5});
        Add(kSword, 400, data::kItemBound);
        Add(kShield);
        // The rolls come from the saved dungeon record, as in the game.
        battle::logic::logic_services().engine = nullptr;
    }

    // Six rounds of a curse and an appraisal on the player and a capture of a weak
    // enemy; what each use did, as text.
    std::vector<std::string> PlayRounds() {
        std::vector<std::string> seen;
        for (int32_t round = 0; round < 6; ++round) {
            At(0).flags |= data::kItemBound;
            At(1).set_identified(false);
            aimed = {player};
            const battle::act::action_t* curse = Use(*player, kCurse);
            seen.push_back("curse " + std::to_string(At(0).is_bound()) + " " + Ids(*curse));
            const battle::act::action_t* appraise = Use(*player, kAppraise);
            seen.push_back("appraise " + std::to_string(At(1).is_identified()) + " " + Ids(*appraise));
            auto weak = Enemy({7 + round % 3, 7 + round / 3});
            weak->set_hp(5.0, false);
            aimed = {weak};
            const battle::act::action_t* capture = Use(*player, kCapture);
            const auto& tries = data::game_data().cvalet.get();
            seen.push_back("capture " + Ids(*capture) + " tries " +
                           std::to_string(tries.count(600) != 0 ? tries.at(600) : 0));
        }
        return seen;
    }
    static std::string Ids(const battle::act::action_t& order) {
        std::string s;
        for (const int32_t id : LogIds(order)) s += std::to_string(id) + ",";
        return s;
    }

    std::shared_ptr<battle::unit::player_unit_t> player;
};

TEST_F(MemoisedRollsTest, PlayedAgainFromTheSavedStateTheRollsRepeat) {
    const data::dungeon_record_t saved_run = data::get_dungeon_section().get();
    const auto saved_tries = data::game_data().cvalet.get();
    const auto saved_roster = data::game_data().dvalet.get();
    const std::vector<data::item_t> saved_items = data::items_list().entries();

    const std::vector<std::string> first = PlayRounds();
    const data::dungeon_record_t first_run = data::get_dungeon_section().get();
    EXPECT_NE(first_run.words, saved_run.words) << "the rolls draw from the run's engines";

    data::get_dungeon_section().modify() = saved_run;
    data::game_data().cvalet.modify() = saved_tries;
    data::game_data().dvalet.modify() = saved_roster;
    data::items_list().modify_entries() = saved_items;
    const std::vector<std::string> again = PlayRounds();
    EXPECT_EQ(again, first);
    EXPECT_EQ(data::get_dungeon_section().get().words, first_run.words);
}

}  // namespace memoised_rolls_test
}  // namespace quenlow::battle_testing
