// The texts naming an action's keys and pad buttons, against a fixture key
// configuration and battle texts.
#include "battle/hud/input_key_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/screen/key_config.h"
#include "graphics/input_state.h"
#include "olib/tagged_writer.h"
#include "tests/battle/bt_text_fixture.h"
#include "tests/battle/fake_keys.h"

namespace quenlow::battle_testing {
namespace input_key_text_test {

namespace K = data::KEYCFG;

class InputKeyText : public BtTextTest {
protected:
    void SetUp() override {
        BtTextTest::SetUp();
        K::assign_key_config(K::make_default_key_config());
        Interface::pad_rules_slot().reset();
        // Entry n is bound to key 0x10 + n and pad button n (stored as n + 1).
        for (int32_t n = 1; n <= 13; ++n) Bind(n, static_cast<uint8_t>(0x10 + n), n);
    }
    void TearDown() override {
        K::assign_key_config(K::make_default_key_config());
        Interface::pad_rules_slot().reset();
        BtTextTest::TearDown();
    }
    void Bind(int32_t entry, uint8_t key, int32_t button) {
        K::overlapable_t* binding = K::get_key_config().binding_of(entry);
        ASSERT_NE(binding, nullptr) << entry;
        binding->key = key;
        binding->pad = static_cast<uint8_t>(button + 1);
    }
    // Group 0 holds the fixed texts by type; group 5 the key names "k<n>" (with the
    // overrides), group 6 the button names "b<n>", group 7 the rewrite patterns.
    void Texts(const std::vector<std::pair<int32_t, std::string>>& key_names = {},
               const std::vector<std::pair<int32_t, std::string>>& patterns = {}) {
        tagged_writer_t root = tagged_writer_t::open_root_object();
        root.put_string("0");
        {
            tagged_writer_t g = root.open_child_object();
            for (int32_t action = 358; action <= 368; ++action) {
                g.put_string(std::to_string(action));
                tagged_writer_t variants = g.open_child_array();
                for (int32_t type = 0; type < 4; ++type)
                    variants.put_string(action == 368 && type == 1
                                            ? ""
                                            : "f" + std::to_string(action) + "." + std::to_string(type));
            }
        }
        root.put_string("5");
        {
            tagged_writer_t g = root.open_child_object();
            for (int32_t code = 1; code < 256; ++code) {
                std::string name = "k" + std::to_string(code);
                for (const auto& [c, n] : key_names)
                    if (c == code) name = n;
                g.put_string(std::to_string(code));
                g.put_string(name);
            }
        }
        root.put_string("6");
        {
            tagged_writer_t g = root.open_child_object();
            for (int32_t b = 0; b < 16; ++b) {
                g.put_string(std::to_string(b));
                g.put_string("b" + std::to_string(b));
            }
        }
        root.put_string("7");
        {
            tagged_writer_t g = root.open_child_object();
            for (const auto& [i, pattern] : patterns) {
                g.put_string(std::to_string(i));
                g.put_string(pattern);
            }
        }
        WriteBtText(root.close_scope());
    }
    static std::string Text(int32_t action, int32_t type, int32_t mode, bool first_only = false) {
        return Interface::input_key_text(action, type, mode, first_only).to_std_string();
    }
};

TEST_F(InputKeyText, ActionsTypesAndModes) {
    Texts();
    struct row_t {
        int32_t action, type, mode;
        const char* text;
    };
    const row_t rows[] = {
        {360, 0, 2, "f360.0"},
        {368, 1, 0, "-"},       // an empty fixed text
        {361, 2, 0, "f361.2"},  // the default arrow keys
        {361, 3, 0, "f361.3"},
        {362, 2, 0, "k17"},
        {362, 3, 1, "b1 + f361.0"},  // mode 1 names the modifier by its fixed text
        {362, 3, 0, "b1"},
        {360, 2, 2, "k17 / k19 + k18"},  // alternative first, modifier last
        {360, 2, 1, "k17 / k19 + f359.0"},
        {365, 2, 0, "k22 / k1"},  // with the Escape key
        {365, 3, 0, "b6"},
        {366, 2, 0, "k27 / k28 / k29"},
        {367, 3, 0, "b7 / b8"},
        {363, 2, 2, "k20 + f361.2"},  // the default direction keys as the modifier
        {358, 2, 0, "f358.2"},
    };
    for (const row_t& r : rows)
        EXPECT_EQ(Text(r.action, r.type, r.mode), r.text)
            << r.action << " type " << r.type << " mode " << r.mode;
    // Two entries naming the same key appear once.
    Bind(8, 0x10 + 7, 7);
    EXPECT_EQ(Text(367, 2, 0), "k23");
    EXPECT_EQ(Interface::action_keys_text(367, 2, true).to_std_string(), "k23") << "one part: no parentheses";
    Bind(3, 0, -1);  // no key for action 360: "-" although its alternative has one
    EXPECT_EQ(Text(360, 2, 2), "-");
}

TEST_F(InputKeyText, DirectionKeysGroupingAndTheFirstAlternative) {
    Texts({{0x1E, "A"}, {0x11, "W"}, {0x20, "D"}, {0x1F, "S"}, {0x12, "Enter"}, {0x13, "/"}});
    uint8_t* d = K::get_key_config().directions1;
    d[0] = 0x1E, d[1] = 0x11, d[2] = 0x20, d[3] = 0x1F;  // left, up, right, down
    EXPECT_EQ(Text(361, 2, 0), "WASD") << "up, left, down, right";
    d[1] = 0x12;
    EXPECT_EQ(Interface::action_keys_text(361, 2, false).to_std_string(), "Enter / A / S / D");
    EXPECT_EQ(Interface::action_keys_text(361, 2, true).to_std_string(), "(Enter / A / S / D)");
    EXPECT_EQ(Text(362, 2, 2), "W + (Enter / A / S / D)");

    // first_only keeps the first alternative; a lone slash has nothing after it.
    Bind(11, 0x1E, 1);
    Bind(12, 0x11, 2);
    Bind(13, 0x20, 3);
    EXPECT_EQ(Text(366, 2, 0, true), "A");
    Bind(3, 0x13, 3);
    EXPECT_EQ(Text(360, 2, 0, true), "/");
    // A full-width blank before the slash is no `\s` in the fixed locale: it stays.
    Texts({{0x1E, "A\x81\x40"}, {0x11, "W"}});
    Bind(11, 0x1E, 1);
    EXPECT_EQ(Text(366, 2, 0, true), "A\x81\x40");
}

TEST_F(InputKeyText, PadNamesAreRewrittenOnlyWhileAPadIsInUse) {
    // Rule 0 turns "b1" into "b0"; rule 1 does not compile and is skipped.
    Texts({}, {{0, "b1"}, {1, "("}});
    FakeKeys keys;
    EXPECT_EQ(Text(362, 3, 0), "b1");
    keys.s.devices |= kInputPad;
    EXPECT_EQ(Text(362, 3, 0), "b0");
    EXPECT_EQ(Text(362, 2, 0), "k17") << "keyboard texts are not rewritten";
    std::wstring w = L"b1 b1";
    Interface::apply_pad_names(w);
    EXPECT_EQ(w, L"b0 b0");
}

}  // namespace input_key_text_test
}  // namespace quenlow::battle_testing
