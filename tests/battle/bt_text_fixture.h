// A btText document written into a sandbox program folder, with the table dropped
// before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/logic/services.h"
#include "battle/system/battle_texts.h"
#include "data/bt_text_hooks.h"
#include "olib/file_ids.h"
#include "olib/tagged_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace quenlow::battle_testing {

// A btText document of groups of {id, text} string entries.
using bt_text_entries_t = std::vector<std::pair<int32_t, std::string>>;
inline std::vector<uint8_t> BtTextDocument(const std::vector<std::pair<int32_t, bt_text_entries_t>>& groups) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    for (const auto& [group, entries] : groups) {
        root.put_string(std::to_string(group));
        tagged_writer_t g = root.open_child_object();
        for (const auto& [id, text] : entries) {
            g.put_string(std::to_string(id));
            g.put_string(text);
        }
    }
    return root.close_scope();
}

class BtTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        battle::reset_bt_text();
        // As the shell does at start-up: the game data and the logic read the table
        // through these.
        saved_get_text_ = bt_text_hooks::get_text;
        saved_get_variant_ = bt_text_hooks::get_text_variant;
        saved_plain_text_ = battle::logic::logic_services().plain_text;
        battle::install_battle_texts();
    }
    void TearDown() override {
        battle::reset_bt_text();
        bt_text_hooks::get_text = saved_get_text_;
        bt_text_hooks::get_text_variant = saved_get_variant_;
        battle::logic::logic_services().plain_text = saved_plain_text_;
    }

    // Groups of {id, text} string entries.
    using entries_t = bt_text_entries_t;
    static std::vector<uint8_t> Document(const std::vector<std::pair<int32_t, entries_t>>& groups) {
        return BtTextDocument(groups);
    }
    void WriteBtText(const std::vector<uint8_t>& bytes) {
        sandbox.WriteFile("program/data/btText.dat", std::string(bytes.begin(), bytes.end()));
        battle::reset_bt_text();
    }

    testing_support::Sandbox sandbox;
    testing_support::LogCapture log;

private:
    decltype(bt_text_hooks::get_text) saved_get_text_;
    decltype(bt_text_hooks::get_text_variant) saved_get_variant_;
    decltype(battle::logic::logic_services().plain_text) saved_plain_text_;
};

}  // namespace quenlow::battle_testing
