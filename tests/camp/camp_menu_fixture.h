// The camp menus' tests over the game-data rules: the battle texts read afresh, the
// sounds the camp plays collected in `sounds`, the menu makers installed; afterwards
// the camp, the places' makers, the sounds and the named variables put back.
#pragma once

#include <string>
#include <vector>

#include "battle/system/battle_texts.h"
#include "camp/core/system.h"
#include "camp/menus/menu_makers.h"
#include "camp/places/places.h"
#include "engine/script/game_variables.h"
#include "tests/data/rules_fixture.h"

namespace quenlow::camp::camp_testing {

class CampMenuTest : public data_testing::RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        battle::reset_bt_text();
        sound_player = [this](const char* name) { sounds.emplace_back(name); };
        ClearNamedVariables();
        install_menu_makers();
    }
    void TearDown() override {
        camp_process().release();
        place_makers() = {};
        sound_player = nullptr;
        ClearNamedVariables();
        battle::reset_bt_text();
        RulesTest::TearDown();
    }

    std::vector<std::string> sounds;
};

}  // namespace quenlow::camp::camp_testing
