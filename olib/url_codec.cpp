/*
 * Turns narrow text into percent-encoded form and back in one pass over its bytes, and zeroes
 * strings that held private text.
 */
#include "olib/url_codec.h"

#include <cstdio>
#include <cstring>

#include "platform/os/text.h"

namespace url_codec_local {

bool Reserved(unsigned char c) {
    // strchr also matches the terminating NUL, so zero is ruled out first; UrlEncode still escapes
    // it as a byte below 0x21.
    return c != 0 && std::strchr(";/?:@&=+,$#%<>\"", c) != nullptr;
}

void Escape(std::string& out, unsigned char c) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    out += hex;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace url_codec_local

std::string UrlEncode(std::string_view text) {
    namespace l = url_codec_local;
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The second byte can fall in the ASCII range: 0x83 0x5C must give "%83%5C", not "%83" and
        // a bare backslash. A lead byte that ends the text is escaped below, being at least 0x80.
        if (platform::os::IsShiftJisLeadByte(c) && i + 1 < text.size()) {
            l::Escape(out, c);
            l::Escape(out, static_cast<unsigned char>(text[++i]));
        } else if (l::Reserved(c) || c < 0x21 || c >= 0x80) {
            l::Escape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text) {
    namespace l = url_codec_local;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && l::HexDigit(text[i + 1]) >= 0 &&
            l::HexDigit(text[i + 2]) >= 0) {
            // Decoded bytes are not scanned again: "%2541" gives "%41", not "A".
            out += static_cast<char>(l::HexDigit(text[i + 1]) * 16 + l::HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Growing to the capacity does not reallocate, so the zeros land in the buffer that held the text.
void WipeText(std::string& text) {
    // Through a volatile pointer, so that the stores are not dropped as dead.
    // The whole capacity: bytes of an earlier, longer text may still lie beyond the end.
    text.resize(text.capacity());
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
    text.clear();
}
