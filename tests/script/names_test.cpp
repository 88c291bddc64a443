// Base names and identifiers of script frames.
#include <gtest/gtest.h>

#include "engine/script/script_name.h"

namespace quenlow::script {
namespace names_test {

TEST(ScriptNames, BaseNamesAndIdentifiers) {
    struct name_case {
        const char* path;
        const char* base;
        const char* identifier;
    };
    const name_case cases[] = {
        {"/game/script\\main.scb", "main", "main"},
        {"script/sub/ev-01.lua", "ev-01", "ev_01"},
        {"noext", "noext", "noext"},
        {"a.b.lua", "a.b", "a_b"},
        // "\x95\x5c" is one double-byte character whose trail byte is '\'.
        {"script\\\x95\x5c.scb", "\x95\x5c", "__"},
        {"x\\\x82\xa0z_1.lua", "\x82\xa0z_1", "__z_1"},
        {"kana\xb1\xdf", "kana\xb1\xdf", "kana\xb1\xdf"},  // single-byte katakana are letters
        {"trail\x82", "trail\x82", "trail_"},              // a lead byte at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(base_name_of(c.path), c.base);
        EXPECT_EQ(identifier_of(base_name_of(c.path)), c.identifier);
    }
    EXPECT_EQ(base_name_of(std::string(300, 'n') + ".lua").size(), 255u);
}

TEST(ScriptNames, CaseIsIgnoredOutsideDoubleByteCharacters) {
    EXPECT_TRUE(equal_ignoring_case("Script\\Main.SCB", "script\\main.scb"));
    EXPECT_FALSE(equal_ignoring_case("main", "mains"));
    // Two double-byte characters whose trail bytes read as "a" and "A" differ.
    EXPECT_FALSE(equal_ignoring_case("\x82\x61", "\x82\x41"));
    EXPECT_TRUE(equal_ignoring_case("\x82\x61x", "\x82\x61X"));
}

}  // namespace
}  // namespace quenlow::script
