// The key-binding callbacks over the key configuration record, run by the walks the
// camp's key-configuration menus use.
#include "engine/key_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quenlow::data::KEYCFG {
namespace {

std::vector<int32_t> visited_ids(key_config_t& record) {
    std::vector<int32_t> ids;
    // The visitor answers false each time, so the walk goes through to the last entry.
    for_each_key_byte(record, [&](uint8_t&, int32_t id) {
        ids.push_back(id);
        return false;
    });
    return ids;
}

TEST(KeyConfig, EntriesComeInRecordOrderWithTheirIds) {
    key_config_t record = make_default_key_config();
    // Id 5 stands twice because `fixed[2]` and `fixed[3]` share it. Ids 50 to 57 are the plain
    // direction bytes, which have a key but no pad button.
    const std::vector<int32_t> expected = {1,   2,   50,  51,  52,  53,  54,  55,  56,  57, 3,
                                           4,   5,   5,   6,   7,   8,   9,   10,  11,  12, 13,
                                           100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    EXPECT_EQ(visited_ids(record), expected);
    // A visitor that returns true ends the walk.
    int visits = 0;
    // A slot walk passes over the direction bytes, so it meets 1, 2, 3, 4, 5 and stops on the
    // fifth visit. Counting the eight direction bytes would give 13.
    EXPECT_TRUE(for_each_slot(record, [&](key_slot_t&, int32_t id) {
        ++visits;
        return id == 5;
    }));
    EXPECT_EQ(visits, 5);
    EXPECT_EQ(&get_key_config(), &get_key_config());
}

TEST(KeyConfig, CopyCallbacksReadTheFirstSlotWithTheId) {
    key_config_t record = make_default_key_config();
    // Gives the two id-5 slots different keys, so the expected 0x0F can only come from the first
    // one.
    record.fixed[3].key = 0x11;  // the second id-5 slot
    record.fixed[5].pad = 0;     // id 7 without a pad button
    struct case_t {
        int32_t id;
        uint8_t key, pad;
        bool found;
    } cases[] = {
        {2, 0x1C, 0x00, true}, {5, 0x0F, 0x03, true}, {7, 0xC7, 0xFF, true}, {14, 0xAA, 0xAA, false}};
    for (const auto& c : cases) {
        // The filler shows whether an output was written: id 14 is in no slot, so both bytes must
        // still read 0xAA.
        uint8_t key = 0xAA, pad = 0xAA;
        const copy_slot_key copy_key{c.id, key};
        // The pad output is one less than the stored button: id 5 holds 4 and gives 3, id 2 holds
        // 1 and gives 0, and the 0 set for id 7 comes out as 0xFF.
        const copy_slot_pad copy_pad{c.id, pad};
        EXPECT_EQ(for_each_slot(record, [&](key_slot_t& s, int32_t id) { return copy_key(s, id); }), c.found);
        for_each_slot(record, [&](key_slot_t& s, int32_t id) { return copy_pad(s, id); });
        EXPECT_EQ(key, c.key) << c.id;
        EXPECT_EQ(pad, c.pad) << c.id;
    }
}

TEST(KeyConfig, CapturedKeyGoesToEveryEntryWithTheId) {
    key_config_t record = make_default_key_config();
    // Covers a direction byte, an id held by two slots and an id the record lacks.
    for (int32_t wanted : {55, 5, 99}) {
        const uint8_t captured = 0x1E;
        uint8_t assigned = 0;
        const assign_captured_key assign{wanted, captured, assigned};
        const key_config_t before = record;
        // The callback returns false even on a match. Ending the walk there would leave the second
        // id-5 slot with its old key; the `assigned` flag reports the match instead.
        EXPECT_FALSE(for_each_key_byte(record, [&](uint8_t& k, int32_t id) { return assign(k, id); }));
        if (wanted == 99) {
            EXPECT_EQ(assigned, 0);
            // Compares the whole record, so a write to any entry would show when the id is
            // unknown.
            EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
        } else {
            EXPECT_EQ(assigned, 1);
        }
    }
    EXPECT_EQ(record.directions2[1], 0x1E);
    EXPECT_EQ(record.fixed[2].key, 0x1E);  // both id-5 slots
    EXPECT_EQ(record.fixed[3].key, 0x1E);
}

TEST(KeyConfig, ResetKeysTakesTheReferenceAndFoldsRightModifiers) {
    key_config_t reference = make_default_key_config();
    reference.binding2.key = 0x9D;  // right Ctrl in the reference
    key_config_t record{};
    // This key would fold to 0x2A if it were kept, so the 0x02 expected below shows that the
    // reference key replaced it.
    record.shortcuts[0].key = 0x36;  // right Shift
    const reset_slot_key reset{reference};
    // A record walk over ids the reference has and one it lacks.
    uint8_t kept = 0x36;
    // Id 77 has no slot in the reference, so there is nothing to copy and only the folding
    // applies.
    EXPECT_FALSE(reset(kept, 77));
    EXPECT_EQ(kept, 0x2A);  // kept, but folded
    EXPECT_FALSE(for_each_key_byte(record, [&](uint8_t& k, int32_t id) { return reset(k, id); }));
    EXPECT_EQ(record.binding1.key, 0x1D);
    EXPECT_EQ(record.binding2.key, 0x1D);  // folded from 0x9D
    EXPECT_EQ(record.directions1[3], 0xD0);
    EXPECT_EQ(record.fixed[3].key, 0x0F);
    EXPECT_EQ(record.shortcuts[0].key, 0x02);
    // The first four pairs turn a right-hand key into its left-hand one. The last two show that a
    // left-hand key and an unrelated key pass through unchanged.
    for (auto [in, out] : {std::pair<uint8_t, uint8_t>{0x36, 0x2A},
                           {0x9D, 0x1D},
                           {0xB8, 0x38},
                           {0xDC, 0xDB},
                           {0x2A, 0x2A},
                           {0x10, 0x10}}) {
        uint8_t k = in;
        FoldRightModifierKey(&k);
        EXPECT_EQ(k, out);
    }
}

TEST(KeyConfig, ResetPadBindingsRestoresTheFixedSlotsOnly) {
    key_config_t reference = make_default_key_config();
    // Slots are restored by id, not by position, so `fixed[3]` gets the 4 of `fixed[2]` and not
    // this 9.
    reference.fixed[3].pad = 9;  // the second id-5 slot differs: the first one counts
    key_config_t record = make_default_key_config();
    record.binding1.pad = 12;
    record.binding2.pad = 12;
    // No expected button is 12, so a slot that the reset skipped would be noticed.
    for (auto& s : record.fixed) s.pad = 12;
    for (auto& s : record.shortcuts) s.pad = 12;
    record.fixed[0].key = 0x44;
    record.directions2[0] = 0x10;
    EXPECT_FALSE(reset_pad_bindings(record, reference));
    EXPECT_EQ(record.binding1.pad, 2);
    EXPECT_EQ(record.binding2.pad, 1);
    // Position 0 is id 3 and position 11 is id 13. Both id-5 slots, at positions 2 and 3, get 4,
    // and a 0 must overwrite the 12 too.
    const uint8_t want[12] = {3, 5, 4, 4, 3, 0, 6, 7, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(record.fixed[i].pad, want[i]) << i;
    for (const auto& s : record.shortcuts) EXPECT_EQ(s.pad, 12);
    EXPECT_EQ(record.fixed[0].key, 0x44);
    EXPECT_EQ(record.directions2[0], 0x10);
    // Ids outside 1 to 13 keep their button.
    key_slot_t other;
    other.pad = 7;
    // The callback is called directly, because a walk by `reset_pad_bindings` would not show
    // whether the callback itself leaves id 100 alone.
    reset_slot_pad{reference}(other, 100);
    EXPECT_EQ(other.pad, 7);
}

}  // namespace
}  // namespace quenlow::data::KEYCFG
