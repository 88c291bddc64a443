// The battle options' registry round trip and their group on the general settings
// page, answered through the page hook.
#include "battle/system/battle_options.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/settings_sheet.h"
#include "olib/registry_settings.h"
#include "platform/os/registry.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "tests/support/sandbox.h"

namespace battle_options_test {

namespace b = quenlow::battle;
namespace pw = platform::window;

// The options live in global variables and the two dialog hooks are global too, so both would leak
// from one test into the next. The fixture therefore puts the options at their defaults before and
// after each test and clears the hooks afterwards. The sandbox is a member, so it outlives
// TearDown.
class BattleOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { Defaults(); }
    void TearDown() override {
        Defaults();
        // A page hook can hold references to a finished test's locals, so it must not stay
        // installed.
        pw::SetDialogPageHook({});
        pw::SetDialogAnswerHook({});
    }
    // Changes only the variables, through the table's pointers; stored values stay as they are.
    static void Defaults() {
        for (const b::battle_option_t& option : b::kBattleOptions) *option.value = option.default_value;
    }
    // Type and size go through unchecked, so a test can store a malformed value. A failed ASSERT
    // here leaves only this helper, and the calling test runs on.
    static void Store(const char* name, uint32_t type, const void* data, uint32_t size) {
        ASSERT_EQ(WriteRegistryValue(kRegCurrentUser, "main", name, type, data, size), 1);
    }
    // The stored DWORD, or nothing.
    static std::optional<uint32_t> Stored(const char* name) {
        uint32_t value = 0;
        // Absence stays distinct from a stored 0: EXPECT_FALSE on the result passes only when
        // nothing could be read.
        if (ReadStrictDword("main", name, &value) != 1) return std::nullopt;
        return value;
    }

    testing_support::Sandbox sandbox_;
};

// The rejected values (3, 0 and 0) all differ from their option's default of 1, so a wrongly
// copied one would show. The accepted 5 arrives as it is, without being clamped to 0 or 1.
TEST_F(BattleOptionsTest, LoadCopiesOnlyFourByteDwords) {
    const uint32_t five = 5, three = 3;
    const uint16_t two_bytes = 0;
    const std::array<uint8_t, 8> eight{0, 0, 0, 0, 0, 0, 0, 0};
    Store("BtlSkipEnable", platform::os::kRegDword, &five, 4);
    Store("BtlTextVisible", platform::os::kRegBinary, &three, 4);  // right size, wrong type
    Store("BtlReopen", platform::os::kRegDword, &two_bytes, 2);
    Store("BtlExclamation", platform::os::kRegDword, eight.data(), 8);
    // BtlSortMode: nothing stored.
    b::load_battle_options();
    // The rows hold references to the options, so the loop reads the variables themselves.
    const struct {
        int32_t& value;
        int32_t expected;
    } cases[] = {{b::BtlSkipEnable, 5},
                 {b::BtlTextVisible, 1},
                 {b::BtlReopen, 1},
                 {b::BtlExclamation, 1},
                 {b::BtlSortMode, 2}};
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected);
}

TEST_F(BattleOptionsTest, SavingWritesChangedOrStoredValuesAndResetDeletes) {
    b::save_battle_options();
    for (const b::battle_option_t& option : b::kBattleOptions)
        EXPECT_FALSE(Stored(option.name)) << option.name;

    // Nothing loads this 3, so the variable still holds 2. The save must replace the stored value
    // even though the option is at its default.
    WriteRegistryDword(3, "main", "BtlSortMode");
    b::BtlExclamation = 0;
    b::save_battle_options();
    EXPECT_EQ(Stored("BtlSortMode"), 2u);  // written again at its default
    EXPECT_EQ(Stored("BtlExclamation"), 0u);
    EXPECT_FALSE(Stored("BtlSkipEnable"));

    // One option at a time, as the camp's configuration menu stores a change.
    b::BtlSkipEnable = 1;
    EXPECT_TRUE(b::save_battle_option("BtlSkipEnable"));
    EXPECT_EQ(Stored("BtlSkipEnable"), 1u);
    EXPECT_FALSE(b::save_battle_option("BtlUnknown"));

    // Reset has to undo both sides: the variables return to their defaults and the stored values
    // go, including the one saved singly above.
    b::reset_battle_options();
    EXPECT_EQ(b::BtlExclamation, 1);
    for (const b::battle_option_t& option : b::kBattleOptions)
        EXPECT_FALSE(Stored(option.name)) << option.name;
}

TEST_F(BattleOptionsTest, ThePageShowsAndStoresTheOptions) {
    // 3 is not the default, so the selection checked below can only come from the stored value.
    WriteRegistryDword(3, "main", "BtlSortMode");
    b::load_battle_options();
    bool seen = false;
    // The hook plays the user while the page is open. Its checks would be skipped silently if it
    // never ran, hence the flag.
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        seen = true;
        EXPECT_EQ(page.resource(), 115);
        EXPECT_FALSE(page.IsChecked(b::kSkipBox));
        EXPECT_TRUE(page.IsChecked(b::kTextBox));
        EXPECT_TRUE(page.IsChecked(b::kExclamationBox));
        // Stops the hook here on a mismatch, before entry 3 is read.
        ASSERT_EQ(page.Selection(b::kSortList), 3);
        EXPECT_EQ(page.find(b::kSortList)->entries[3], "自動で整頓する");
        EXPECT_TRUE(page.find(b::kHiddenBox)->hidden);
        EXPECT_EQ(page.find(b::kSkipBox)->help,
                  "敵と接近中や、何かの上に乗ってもスキップ状態を解除しません。");
        EXPECT_TRUE(page.find(b::kSortList)->has_help);
        EXPECT_EQ(page.find(b::kReopenBox), nullptr);

        // The boxes change without a notification, so their values are looked for only after the
        // sheet has returned.
        page.SetCheck(b::kSkipBox, true);
        page.SetCheck(b::kExclamationBox, false);
        page.Select(b::kSortList, 1);
        notify(b::kSortList);
        EXPECT_EQ(b::BtlSortMode, 1);  // at once, before the page closes
    });
    quenlow::app::OpenSettingsSheet(41014);  // F10
    EXPECT_TRUE(seen);
    EXPECT_EQ(Stored("BtlSkipEnable"), 1u);
    EXPECT_EQ(Stored("BtlExclamation"), 0u);
    EXPECT_EQ(Stored("BtlSortMode"), 1u);
    EXPECT_EQ(Stored("BtlTextVisible"), std::nullopt);
    // The page has no box for reopening: the option stays as it was.
    EXPECT_EQ(b::BtlReopen, 1);
}

TEST_F(BattleOptionsTest, TheResetButtonRestoresDefaultsAndTheBoxes) {
    b::BtlSkipEnable = 1;
    b::BtlSortMode = 0;
    // Both values differ from their defaults (0 and 2), so both get stored and the reset has
    // something to delete.
    b::save_battle_options();
    // The page asks before it restores its defaults.
    pw::SetDialogAnswerHook([](pw::DialogRequest&) { return pw::kIdYes; });
    pw::SetDialogPageHook([&](pw::DialogPage& page, const std::function<void(int)>& notify) {
        EXPECT_TRUE(page.IsChecked(b::kSkipBox));
        // The reset finishes within this call: boxes, list and stored values are checked while the
        // page is still open.
        notify(b::kResetButton);
        EXPECT_FALSE(page.IsChecked(b::kSkipBox));
        EXPECT_EQ(page.Selection(b::kSortList), 2);
        EXPECT_FALSE(Stored("BtlSkipEnable"));
        EXPECT_FALSE(Stored("BtlSortMode"));
    });
    quenlow::app::OpenSettingsSheet(41014);  // F10
    // Checked again after closing, since the page stores its options then and must not bring the
    // old values back.
    EXPECT_EQ(b::BtlSkipEnable, 0);
    EXPECT_EQ(b::BtlSortMode, 2);
    EXPECT_FALSE(Stored("BtlSortMode"));
}

}  // namespace battle_options_test
