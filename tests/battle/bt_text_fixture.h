// A btText document written into a sandbox program folder, with the table dropped
// before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/system/battle_texts.h"
#include "olib/file_ids.h"
#include "olib/tagged_writer.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace quenlow::battle_testing {

class BtTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        battle::reset_bt_text();
    }
    void TearDown() override { battle::reset_bt_text(); }

    // Groups of {id, text} string entries.
    using entries_t = std::vector<std::pair<int32_t, std::string>>;
    static std::vector<uint8_t> Document(const std::vector<std::pair<int32_t, entries_t>>& groups) {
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
    void WriteBtText(const std::vector<uint8_t>& bytes) {
        sandbox.WriteFile("program/data/btText.dat", std::string(bytes.begin(), bytes.end()));
        battle::reset_bt_text();
    }

    testing_support::Sandbox sandbox;
    testing_support::LogCapture log;
};

}  // namespace quenlow::battle_testing
