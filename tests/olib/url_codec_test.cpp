// Percent-encoding of form values: reserved and non-ASCII bytes escaped, double-byte
// characters kept whole, and decoding that never reads past the text.
#include "olib/url_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace url_codec_test {

TEST(UrlCodecTest, EncodesReservedBlankAndDoubleByteCharacters) {
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"a b&c", "a%20b%26c"},
        {"~!*'()", "~!*'()"},
        {";/?:@=+,$#%<>\"", "%3B%2F%3F%3A%40%3D%2B%2C%24%23%25%3C%3E%22"},
        {"\x82\xa0", "%82%A0"},  // a double-byte character: both bytes
        {"\x82\x5c", "%82%5C"},  // its second byte escaped though it reads as ASCII
        {"\xb1\x0a", "%B1%0A"},  // a half-width kana and a control character
        {"\x82", "%82"},         // a lead byte at the end stands alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.text;
        EXPECT_EQ(UrlDecode(c.encoded), c.text) << c.encoded;
    }
}

TEST(UrlCodecTest, DecodingKeepsWhatIsNoEscape) {
    const struct {
        std::string text, decoded;
    } cases[] = {{"a+b", "a+b"}, {"%4", "%4"}, {"%", "%"}, {"%zz1", "%zz1"}, {"%41%4a", "AJ"}};
    for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.text), c.decoded) << c.text;
}

}  // namespace url_codec_test
