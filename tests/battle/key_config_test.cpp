// The key configuration: the record's walks and the camp's key-binding callbacks,
// the defaults and their overlaps, the file, conflicts, key names and the binding
// tests against the input state.
#include "battle/screen/key_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "platform/input/fake_input.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/battle/fake_keys.h"

namespace quenlow::data::KEYCFG {
namespace key_config_test {

std::vector<int32_t> visited_ids(key_config_t& record) {
    std::vector<int32_t> ids;
    for_each_key_byte(record, [&](uint8_t&, int32_t id) {
        ids.push_back(id);
        return false;
    });
    return ids;
}

TEST(KeyConfig, EntriesComeInRecordOrderWithTheirIds) {
    key_config_t record = make_default_key_config();
    const std::vector<int32_t> expected = {1,   2,   50,  51,  52,  53,  54,  55,  56,  57, 3,
                                           4,   5,   5,   6,   7,   8,   9,   10,  11,  12, 13,
                                           100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    EXPECT_EQ(visited_ids(record), expected);
    // A visitor that returns true ends the walk.
    int visits = 0;
    EXPECT_TRUE(for_each_slot(record, [&](key_slot_t&, int32_t id) {
        ++visits;
        return id == 5;
    }));
    EXPECT_EQ(visits, 5);
    EXPECT_EQ(&get_key_config(), &get_key_config());
}

TEST(KeyConfig, CopyCallbacksReadTheFirstSlotWithTheId) {
    key_config_t record = make_default_key_config();
    record.fixed[3].key = 0x11;  // the second id-5 slot
    record.fixed[5].pad = 0;     // id 7 without a pad button
    struct case_t {
        int32_t id;
        uint8_t key, pad;
        bool found;
    } cases[] = {
        {2, 0x1C, 0x00, true}, {5, 0x0F, 0x03, true}, {7, 0xC7, 0xFF, true}, {14, 0xAA, 0xAA, false}};
    for (const auto& c : cases) {
        uint8_t key = 0xAA, pad = 0xAA;
        const copy_slot_key copy_key{c.id, key};
        const copy_slot_pad copy_pad{c.id, pad};
        EXPECT_EQ(for_each_slot(record, [&](key_slot_t& s, int32_t id) { return copy_key(s, id); }), c.found);
        for_each_slot(record, [&](key_slot_t& s, int32_t id) { return copy_pad(s, id); });
        EXPECT_EQ(key, c.key) << c.id;
        EXPECT_EQ(pad, c.pad) << c.id;
    }
}

TEST(KeyConfig, CapturedKeyGoesToEveryEntryWithTheId) {
    key_config_t record = make_default_key_config();
    for (int32_t wanted : {55, 5, 99}) {
        const uint8_t captured = 0x1E;
        uint8_t assigned = 0;
        const assign_captured_key assign{wanted, captured, assigned};
        const key_config_t before = record;
        EXPECT_FALSE(for_each_key_byte(record, [&](uint8_t& k, int32_t id) { return assign(k, id); }));
        if (wanted == 99) {
            EXPECT_EQ(assigned, 0);
            std::vector<int32_t> before_keys, after_keys;
            for (const key_config_t* r : {&before, static_cast<const key_config_t*>(&record)})
                for (int32_t id : {1, 2, 3, 4, 5, 6, 50, 54, 55, 100})
                    (r == &before ? before_keys : after_keys)
                        .push_back(r->binding_of(id) ? r->binding_of(id)->key : 0);
            EXPECT_EQ(before_keys, after_keys);
            EXPECT_EQ(before.directions_word(1), record.directions_word(1));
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
    record.shortcuts[0].key = 0x36;  // right Shift
    const reset_slot_key reset{reference};
    // A record walk over ids the reference has and one it lacks.
    uint8_t kept = 0x36;
    EXPECT_FALSE(reset(kept, 77));
    EXPECT_EQ(kept, 0x2A);  // kept, but folded
    EXPECT_FALSE(for_each_key_byte(record, [&](uint8_t& k, int32_t id) { return reset(k, id); }));
    EXPECT_EQ(record.binding1.key, 0x1D);
    EXPECT_EQ(record.binding2.key, 0x1D);  // folded from 0x9D
    EXPECT_EQ(record.directions1[3], 0xD0);
    EXPECT_EQ(record.fixed[3].key, 0x0F);
    EXPECT_EQ(record.shortcuts[0].key, 0x02);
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
    reference.fixed[3].pad = 9;  // the second id-5 slot differs: the first one counts
    key_config_t record = make_default_key_config();
    record.binding1.pad = 12;
    record.binding2.pad = 12;
    for (auto& s : record.fixed) s.pad = 12;
    for (auto& s : record.shortcuts) s.pad = 12;
    record.fixed[0].key = 0x44;
    record.directions2[0] = 0x10;
    EXPECT_FALSE(reset_pad_bindings(record, reference));
    EXPECT_EQ(record.binding1.pad, 2);
    EXPECT_EQ(record.binding2.pad, 1);
    const uint8_t want[12] = {3, 5, 4, 4, 3, 0, 6, 7, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(record.fixed[i].pad, want[i]) << i;
    for (const auto& s : record.shortcuts) EXPECT_EQ(s.pad, 12);
    EXPECT_EQ(record.fixed[0].key, 0x44);
    EXPECT_EQ(record.directions2[0], 0x10);
    // Ids outside 1 to 13 keep their button.
    key_slot_t other;
    other.pad = 7;
    reset_slot_pad{reference}(other, 100);
    EXPECT_EQ(other.pad, 7);
}

// ---- defaults, overlaps and the file -------------------------------------------------------------

// Which bindings share an overlap with which, per device, as "head>tail" pairs.
std::vector<std::string> overlap_pairs(key_config_t& c, int32_t device) {
    std::vector<std::pair<const overlapable_t*, int32_t>> all = {{&c.binding1, 1}, {&c.binding2, 2}};
    for (int i = 0; i < 12; ++i) all.push_back({&c.fixed[i], key_config_t::kFixedIds[i]});
    for (int i = 0; i < 10; ++i) all.push_back({&c.shortcuts[i], 100 + i});
    std::vector<std::string> pairs;
    for (size_t h = 0; h < all.size(); ++h)
        for (size_t t = h + 1; t < all.size(); ++t)
            for (const auto& a : const_cast<overlapable_t*>(all[h].first)->overlaps(device))
                for (const auto& b : const_cast<overlapable_t*>(all[t].first)->overlaps(device))
                    if (a == b)
                        pairs.push_back(std::to_string(all[h].second) + ">" + std::to_string(all[t].second));
    return pairs;
}

class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override { InstallFileIdTables(); }
    std::wstring path() const { return GetDataPathW(g_save_path_table, 1, 910); }
    void WriteKeyFile(const std::vector<uint8_t>& bytes) {
        ASSERT_NE(WriteBufferSafely(path().c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()), false),
                  0);
    }
    testing_support::Sandbox sandbox;
    testing_support::LogCapture log;
};

TEST_F(KeyFileTest, WithoutAFileTheDefaultsAndOnlySpaceOverlaps) {
    key_config_t c;
    EXPECT_FALSE(load_key_config_file(c, path().c_str()));
    const struct {
        int32_t id;
        uint32_t binding;
    } defaults[] = {{1, 0x021D},  {2, 0x011C},  {3, 0x0339}, {4, 0x052A}, {5, 0x040F},
                    {6, 0x0339},  {7, 0x00C7},  {8, 0x06CF}, {9, 0x07C9}, {10, 0x00D1},
                    {11, 0x00D2}, {12, 0x00D3}, {13, 0},     {100, 0x02}, {109, 0x0B}};
    for (const auto& d : defaults) EXPECT_EQ(c.binding_of(d.id)->binding(), d.binding) << d.id;
    EXPECT_EQ(c.fixed[3].binding(), 0x040Fu);  // the tail copy of 5
    EXPECT_EQ(c.directions_word(0), 0xD0CDC8CBu);
    EXPECT_EQ(c.directions_word(1), 0u);
    for (int32_t device : {kDeviceKeyboard, kDevicePad})
        EXPECT_EQ(overlap_pairs(c, device), std::vector<std::string>{"3>6"}) << device;
    EXPECT_EQ(c.fixed[0].pad_overlaps.front()->code, 3);
}

TEST_F(KeyFileTest, TheFileRoundTripsAndOnlyItsIdsChangeBindings) {
    key_config_t c = make_default_key_config();
    c.binding_of(7)->set_binding(0x0239);  // Space and button 1: overlaps heads 1 and 3
    c.fixed[3].set_binding(0x0011);        // the tail copy of 5 differs: the head copy is read back
    c.set_directions_word(1, 0x1F1E2010);
    ASSERT_TRUE(save_key_config_file(c, path().c_str()));
    key_config_t back;
    ASSERT_TRUE(load_key_config_file(back, path().c_str()));
    EXPECT_EQ(back.binding_of(7)->binding(), 0x0239u);
    EXPECT_EQ(back.fixed[2].binding(), 0x040Fu);
    EXPECT_EQ(back.fixed[3].binding(), 0x040Fu);
    EXPECT_EQ(back.directions_word(1), 0x1F1E2010u);
    EXPECT_EQ(overlap_pairs(back, kDeviceKeyboard), (std::vector<std::string>{"3>6", "3>7"}));
    EXPECT_EQ(overlap_pairs(back, kDevicePad), (std::vector<std::string>{"1>7", "3>6"}));

    // Only some ids, one twice (the first wins), an odd last element, a non-integer.
    tagged_writer_t w = tagged_writer_t::open_root_array();
    for (int32_t v : {7, 0x1F, 7, 0x20, -2}) w.put_int32(v);
    w.put_string("x");
    w.put_int32(100);
    WriteKeyFile(w.close_scope());
    ASSERT_TRUE(load_key_config_file(back, path().c_str()));
    EXPECT_EQ(back.binding_of(7)->binding(), 0x1Fu);
    EXPECT_EQ(back.directions_word(1), 0u);
    EXPECT_EQ(back.binding_of(100)->binding(), 0x02u);
    EXPECT_EQ(back.binding_of(8)->binding(), 0x06CFu);
}

TEST_F(KeyFileTest, ABadFileLeavesTheDefaults) {
    tagged_writer_t one = tagged_writer_t::open_root_array();
    one.put_int32(7);
    const std::vector<std::vector<uint8_t>> files = {
        {},
        {0x07, 0xFF},                    // a string whose length runs past the end
        {0x08, 0x17, 0xFF, 0xFF, 0x07},  // an array whose element claims more bytes than are there
        one.close_scope(),               // one element: no pair
    };
    for (const auto& bytes : files) {
        WriteKeyFile(bytes);
        key_config_t c;
        EXPECT_FALSE(load_key_config_file(c, path().c_str())) << bytes.size();
        EXPECT_EQ(c.binding_of(7)->binding(), 0x00C7u);
        EXPECT_EQ(overlap_pairs(c, kDeviceKeyboard), std::vector<std::string>{"3>6"});
    }
}

TEST(KeyConflicts, ByGroupWithoutTheActionItself) {
    key_config_t c = make_default_key_config();
    c.binding_of(11)->key = 0x1D;  // a tail on Left Ctrl, like head 1
    struct case_t {
        int32_t device, action, code;
        std::vector<int32_t> ids;
    } cases[] = {
        {kDeviceKeyboard, 3, 0x39, {}},        // only tail 6 shares Space
        {kDeviceKeyboard, 6, 0x39, {}},        // and head 3 is not of its group
        {kDeviceKeyboard, 1, 0x0F, {5}},       // heads: the head copy of 5
        {kDeviceKeyboard, 12, 0x0F, {5}},      // tails: the tail copy of 5
        {kDeviceKeyboard, 5, 0x39, {}},        // 5 never conflicts
        {kDeviceKeyboard, 50, 0x1D, {1, 11}},  // directions: heads and tails
        {kDevicePad, 9, 3, {6}},               // the button byte (button 2 + 1)
        {kDevicePad, 101, 0, {7, 10, 11, 12, 13, 100, 102, 103, 104, 105, 106, 107, 108, 109}},
    };
    for (const case_t& k : cases) {
        std::vector<int32_t> out = {99};
        EXPECT_EQ(c.find_conflicts(out, k.device, k.action, k.code), k.ids.empty()) << k.action;
        EXPECT_EQ(out, k.ids) << k.action;
    }
    EXPECT_EQ(c.find_direction_conflicts(54, 0x01), (std::pair<bool, std::vector<int32_t>>{false, {}}));
    EXPECT_EQ(c.find_direction_conflicts(54, 0xCB), (std::pair<bool, std::vector<int32_t>>{true, {50}}));
    EXPECT_EQ(c.find_direction_conflicts(55, 0x1D), (std::pair<bool, std::vector<int32_t>>{true, {1, 11}}));
}

class KeyTextTest : public quenlow::battle_testing::BtTextTest {};

TEST_F(KeyTextTest, KeyNamesComeFromTheBattleTexts) {
    WriteBtText(Document({{5, {{0x1C, "Enter"}, {0x0F, "Tab"}, {0xCB, "Left"}, {0, "-"}}},
                          {6, {{0, "B0"}, {3, "B3"}, {-1, "none"}}}}));
    const struct {
        int32_t device, action;
        const char* text;
    } cases[] = {
        {kDeviceKeyboard, 2, "Enter"}, {kDeviceKeyboard, 5, "Tab"},
        {kDeviceKeyboard, 50, "Left"}, {kDeviceKeyboard, 13, "-"},
        {kDevicePad, 2, "B0"},         {kDevicePad, 5, "B3"},
        {kDevicePad, 7, "none"},       {kDevicePad, 50, ""},
        {kDeviceKeyboard, 0, ""},      {3, 2, ""},
        {kDeviceKeyboard, 14, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(key_config_text(c.device, c.action).c_str(), c.text) << c.device << "/" << c.action;
}

// On a German keyboard the key a US keyboard calls Y prints Z: the name shown is what
// the player's key prints; a letter the game's text cannot hold (ß) and the keys no
// layout moves keep the texts' names.
TEST_F(KeyTextTest, KeyNamesShowWhatThePlayersKeyboardPrints) {
    WriteBtText(Document({{5, {{0x15, "Y"}, {0x2C, "Z"}, {0x0C, "-"}, {0x1C, "Enter"}}}}));
    platform::input::fake_input_system_t input;
    input.use_german_layout();
    key_config_t& c = get_key_config();
    const key_config_t saved = c;
    const struct {
        uint8_t key;
        const char* text;
    } cases[] = {{0x15, "Z"}, {0x2C, "Y"}, {0x0C, "-"}, {0x1C, "Enter"}};
    for (const auto& k : cases) {
        c.directions2[0] = k.key;  // target 54
        ASSERT_TRUE(c.assign_key(2, k.key));
        EXPECT_STREQ(key_config_text(kDeviceKeyboard, 54).c_str(), k.text) << static_cast<int>(k.key);
        EXPECT_STREQ(key_config_text(kDeviceKeyboard, 2).c_str(), k.text) << static_cast<int>(k.key);
    }
    c = saved;
}

// ---- the binding tests -------------------------------------------------------------------------

using battle_testing::FakeKeys;

TEST(KeyBindings, ATailFiresOnPressAloneAndOnReleaseWhenItSharesTheKey) {
    FakeKeys input;
    key_config_t c = make_default_key_config();
    const device_mask_t mask = device_mask_t::from(true);
    overlapable_t& menu = *c.binding_of(6);  // tail on Space, shared with head 3
    overlapable_t& zoom = *c.binding_of(7);  // tail on Home, alone
    overlapable_t& stay = *c.binding_of(3);  // head on Space
    overlapable_t& mod = *c.binding_of(1);   // head on Left Ctrl

    input.frame({0xC7});
    EXPECT_EQ(zoom.tap(mask, false), std::make_pair(true, false));
    input.frame({0xC7});
    EXPECT_EQ(zoom.tap(mask, false), std::make_pair(false, false));

    // Space tapped alone: nothing while down, the menu on release.
    input.frame({0x39});
    EXPECT_EQ(menu.tap(mask, false), std::make_pair(false, false));
    input.frame({});
    EXPECT_EQ(menu.tap(mask, false), std::make_pair(true, true));
    // Space used by the head while held: its release fires nothing.
    input.frame({0x39});
    menu.tap(mask, false);
    EXPECT_TRUE(stay.held(mask, false));
    EXPECT_FALSE(mod.pressed(mask));
    EXPECT_EQ(stay.keyboard_overlaps.front()->state, 1);
    stay.settle(mask);  // held keys are spent
    input.frame({});
    EXPECT_EQ(menu.tap(mask, false), std::make_pair(false, false));
    EXPECT_EQ(menu.keyboard_overlaps.front()->state, 0);

    // The right-hand twin answers for a left-hand modifier; a held trigger masks the pad.
    input.frame({0x9D});
    EXPECT_TRUE(mod.pressed(mask));
    input.triggers = 1;
    EXPECT_FALSE(device_mask_t::from(true).pad);
    EXPECT_TRUE(device_mask_t::from(true).keyboard);
    EXPECT_EQ(zoom.tap(device_mask_t::from(false), true), std::make_pair(true, false));

    // The single-device forms of the camp menus.
    input.frame({0x39});
    menu.arm(kDeviceKeyboard, true, false);
    EXPECT_EQ(menu.tap_device(kDeviceKeyboard, true), std::make_pair(false, true));
    input.frame({});
    EXPECT_EQ(menu.tap_device(kDeviceKeyboard, true), std::make_pair(true, true));
    EXPECT_EQ(menu.tap_device(kDeviceKeyboard, false), std::make_pair(false, false));
    EXPECT_FALSE(c.settle_all(true));
}

}  // namespace key_config_test
}  // namespace quenlow::data::KEYCFG
