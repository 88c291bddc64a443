// Keys named by their letter under the player's keyboard layout: on a German keyboard
// Y and Z trade places and "-" stands where a US "/" is; a key's name is what the
// keyboard prints on it.
#include "platform/input/key_layout.h"

#include <gtest/gtest.h>

#include "platform/input/fake_input.h"

namespace key_layout_test {

namespace in = platform::input;

TEST(KeyLayoutTest, ALetterIsTheKeyThatPrintsItAndItsNameWhatTheKeyPrints) {
    in::fake_input_system_t input;
    const struct {
        char letter;
        uint8_t us, german;
    } letters[] = {{'Y', 0x15, 0x2C}, {'z', 0x2C, 0x15}, {'N', 0x31, 0x31}, {'-', 0x0C, 0x35},
                   {'1', 0x02, 0x02}, {'/', 0x35, 0x35}, {'~', 0, 0}};
    for (const auto& l : letters) EXPECT_EQ(in::ScanCodeOfLetter(l.letter), l.us) << l.letter;
    EXPECT_EQ(in::KeyLetterName(0x15), "Y");
    EXPECT_EQ(in::KeyLetterName(0x1C), "") << "Enter is named by the texts";

    input.use_german_layout();
    for (const auto& l : letters) EXPECT_EQ(in::ScanCodeOfLetter(l.letter), l.german) << l.letter;
    const struct {
        uint8_t key;
        const char* name;
    } names[] = {{0x15, "Z"}, {0x2C, "Y"}, {0x1A, "\u00DC"}, {0x0C, "\u00DF"}, {0x35, "-"}, {0x39, ""}};
    for (const auto& n : names) EXPECT_EQ(in::KeyLetterName(n.key), n.name) << static_cast<int>(n.key);

    // A layout whose "-" is on a digit key (as a French one has it on the 6): "-" is that
    // key, as the player reads it; a digit no key prints unshifted keeps its place.
    input.state().layout[0x07] = U'-';
    input.state().layout[0x0C] = U')';
    input.state().layout[0x02] = U'&';
    EXPECT_EQ(in::ScanCodeOfLetter('-'), 0x07);
    EXPECT_EQ(in::ScanCodeOfLetter('1'), 0x02);
}

// A key is named by the capital of the letter it prints: Latin-1, Greek and Cyrillic,
// the Cyrillic letters of other languages than Russian (ѐ to џ) among them; a letter
// without a capital of its own in that block keeps its form.
TEST(KeyLayoutTest, AKeyIsNamedByTheCapitalOfItsLetter) {
    in::fake_input_system_t input;
    const struct {
        char32_t printed;
        const char* name;
    } letters[] = {
        {U'q', "Q"},           {U'\u00E9', "\u00C9"}, {U'\u00FE', "\u00DE"}, {U'\u00F7', "\u00F7"},
        {U'\u03C9', "\u03A9"}, {U'\u03C2', "\u03C2"}, {U'\u0430', "\u0410"}, {U'\u044F', "\u042F"},
        {U'\u0450', "\u0400"}, {U'\u0451', "\u0401"}, {U'\u0456', "\u0406"}, {U'\u0457', "\u0407"},
        {U'\u0458', "\u0408"}, {U'\u045E', "\u040E"}, {U'\u045F', "\u040F"},
    };
    for (const auto& l : letters) {
        input.state().layout[0x1A] = l.printed;
        EXPECT_EQ(in::KeyLetterName(0x1A), l.name) << static_cast<uint32_t>(l.printed);
    }
}

}  // namespace key_layout_test
