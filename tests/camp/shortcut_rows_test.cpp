// The shortcut menu's rows over a skill-like row: the slot digit before the name, no
// count, enabled and described only when available (inside the dungeon too), and a
// clone that keeps both.
#include "camp/menus/shortcut_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camp/core/system.h"

namespace quenlow::camp {
namespace shortcut_rows_test {

// A skill row as the skill list makes it: usable or not by itself, with a count.
class SkillRow : public itemlike_data_t {
public:
    SkillRow(std::string n, bool u) : name(std::move(n)), usable(u) {}
    void key(item_key_t& out) const override { out = {0x10000050, 0}; }
    void name_text(std::string& out) const override { out = name; }
    // A count that is not empty, so the shortcut row's empty one can only come from the wrapper.
    void count_text(std::string& out) const override { out = "12"; }
    bool is_enabled() const override { return usable; }
    // Each of the two detail calls adds one part, so the number of parts tells how many calls
    // reached the skill row.
    void show_detail(parts_t& parts, int32_t) const override { parts.push_back(std::make_shared<int>(1)); }
    void show_detail_default(parts_t& parts) const override { parts.push_back(std::make_shared<int>(2)); }
    int32_t act(itemlike_menu_t&, menu2::CMenu2Item*, inputter::state_t&, bool) const override { return 7; }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<SkillRow>(*this); }
    std::string name;
    bool usable;
};

using ShortcutRow = shortcuts_menu_t::skill_data_t<SkillRow>;

std::string NameOf(const itemlike_data_t& row) {
    std::string out;
    row.name_text(out);
    return out;
}

TEST(ShortcutRows, TheSlotDigitIconAndNameWithNoCount) {
    const struct {
        int32_t index;
        const char* name;
    } cases[] = {{0, "1 {00}Thrust"}, {4, "5 {00}Thrust"}, {8, "9 {00}Thrust"}, {9, "0 {00}Thrust"}};
    for (const auto& c : cases) {
        // The digit and the availability come first, and the remaining arguments go to SkillRow.
        // Index 0 gives digit 1 and index 9 gives digit 0, as on a keyboard's number row.
        const ShortcutRow row(shortcut_slot_digit(c.index), true, "Thrust", true);
        EXPECT_EQ(NameOf(row), c.name) << c.index;
        // Starts filled, so a count_text that left the string alone would fail.
        std::string count = "x";
        row.count_text(count);
        EXPECT_TRUE(count.empty());
    }
}

TEST(ShortcutRows, AnUnavailableEntryIsGreyAndShowsNoBalloonEvenWhenTheSkillIsUsable) {
    for (bool available : {true, false})
        for (bool usable : {true, false}) {
            const ShortcutRow row(1, available, "Whirlwind", usable);
            const bool enabled = available && usable;
            EXPECT_EQ(row.is_enabled(), enabled);
            EXPECT_EQ(row.text_colour(row.is_enabled()), enabled ? 0xFFFFFFFFu : 0xFF808080u);
            parts_t parts;
            row.show_detail(parts, 0);
            row.show_detail_default(parts);
            // Only availability counts here: an available but unusable row is grey and still gives
            // both parts, while an unavailable one gives none.
            EXPECT_EQ(parts.size(), available ? 2u : 0u) << "available " << available << " usable " << usable;
        }
}

TEST(ShortcutRows, AClonedRowKeepsItsDigitAndAvailability) {
    // The skill itself is usable, so the clone can be disabled only through the availability it
    // copied.
    const ShortcutRow unavailable(0, false, "First Aid", true);
    const std::unique_ptr<itemlike_data_t> copy = unavailable.clone();
    // SkillRow's own clone would return a plain SkillRow, which has neither digit nor
    // availability; the cast gives null in that case.
    auto* row = dynamic_cast<ShortcutRow*>(copy.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->digit, 0);
    EXPECT_EQ(row->available, 0);
    EXPECT_EQ(NameOf(*row), "0 {00}First Aid");
    EXPECT_FALSE(row->is_enabled());
    // The key is still the wrapped skill's, untouched by the slot digit.
    item_key_t key;
    row->key(key);
    EXPECT_EQ(key.id, 0x10000050);
}

}  // namespace shortcut_rows_test
}  // namespace quenlow::camp
