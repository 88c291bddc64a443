/*
 * Parses DirectX .x files, text or binary and optionally MSZIP-compressed, into a tree of data
 * objects, and can compress a plain file again. One parse loads the built-in templates, then the
 * caller's, then the file itself: a Lexer turns either encoding into the same kind of token
 * stream, and XParser builds templates and objects from it. Object values are stored as one flat
 * list without separators, so structure appears when a template is applied by Packer or a caller
 * reads the values in order. References are recorded by name or id during parsing and become
 * pointers in Resolve, once all objects exist. A failed parse leaves the document empty.
 */
#include "platform/d3d/xfile.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/os/c_numbers.h"

namespace platform::d3d {

namespace {

// The header holds "xof " at offset 0, four bytes at 4 that are not examined here, the encoding at
// 8 and the float size at 12. It stays uncompressed even in compressed files.
constexpr size_t kHeaderSize = 16;
// Also caps the history handed from block to block, since a deflate window reaches back no further
// than 32768 bytes.
constexpr size_t kBlockSize = 32768;  // an MSZIP block never inflates to more
// Ends the recursion in Packer when a template contains itself. The parser accepts such a
// template, because it does not look up member types.
constexpr size_t kMaxPackDepth = 16;  // templates naming templates

// The standard templates, known to every file.
constexpr const char* kStandardTemplates = R"(xof 0303txt 0032
template Vector { <3D82AB5E-62DA-11cf-AB39-0020AF71E433> FLOAT x; FLOAT y; FLOAT z; }
template Coords2d { <F6F23F44-7686-11cf-8F52-0040333594A3> FLOAT u; FLOAT v; }
template Matrix4x4 { <F6F23F45-7686-11cf-8F52-0040333594A3> array FLOAT matrix[16]; }
template ColorRGBA { <35FF44E0-6C7C-11cf-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; FLOAT alpha; }
template ColorRGB { <D3E16E81-7835-11cf-8F52-0040333594A3> FLOAT red; FLOAT green; FLOAT blue; }
template IndexedColor { <1630B820-7842-11cf-8F52-0040333594A3> DWORD index; ColorRGBA indexColor; }
template Material { <3D82AB4D-62DA-11cf-AB39-0020AF71E433> ColorRGBA faceColor; FLOAT power; ColorRGB specularColor; ColorRGB emissiveColor; [...] }
template TextureFilename { <A42790E1-7810-11cf-8F52-0040333594A3> STRING filename; }
template MeshFace { <3D82AB5F-62DA-11cf-AB39-0020AF71E433> DWORD nFaceVertexIndices; array DWORD faceVertexIndices[nFaceVertexIndices]; }
template MeshTextureCoords { <F6F23F40-7686-11cf-8F52-0040333594A3> DWORD nTextureCoords; array Coords2d textureCoords[nTextureCoords]; }
template MeshMaterialList { <F6F23F42-7686-11cf-8F52-0040333594A3> DWORD nMaterials; DWORD nFaceIndexes; array DWORD faceIndexes[nFaceIndexes]; [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>] }
template MeshNormals { <F6F23F43-7686-11cf-8F52-0040333594A3> DWORD nNormals; array Vector normals[nNormals]; DWORD nFaceNormals; array MeshFace faceNormals[nFaceNormals]; }
template MeshVertexColors { <1630B821-7842-11cf-8F52-0040333594A3> DWORD nVertexColors; array IndexedColor vertexColors[nVertexColors]; }
template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; DWORD nFaces; array MeshFace faces[nFaces]; [...] }
template FrameTransformMatrix { <F6F23F41-7686-11cf-8F52-0040333594A3> Matrix4x4 frameMatrix; }
template Frame { <3D82AB46-62DA-11cf-AB39-0020AF71E433> [...] }
template Header { <3D82AB43-62DA-11cf-AB39-0020AF71E433> WORD major; WORD minor; DWORD flags; }
template FloatKeys { <10DD46A9-775B-11cf-8F52-0040333594A3> DWORD nValues; array FLOAT values[nValues]; }
template TimedFloatKeys { <F406B180-7B3B-11cf-8F52-0040333594A3> DWORD time; FloatKeys tfkeys; }
template AnimationKey { <10DD46A8-775B-11cf-8F52-0040333594A3> DWORD keyType; DWORD nKeys; array TimedFloatKeys keys[nKeys]; }
template AnimationOptions { <E2BF56C0-840F-11cf-8F52-0040333594A3> DWORD openclosed; DWORD positionquality; }
template Animation { <3D82AB4F-62DA-11cf-AB39-0020AF71E433> [...] }
template AnimationSet { <3D82AB50-62DA-11cf-AB39-0020AF71E433> [Animation <3D82AB4F-62DA-11cf-AB39-0020AF71E433>] }
template AnimTicksPerSecond { <9E415A43-7BA6-4a73-8743-B73D47E88476> DWORD AnimTicksPerSecond; }
template XSkinMeshHeader { <3CF169CE-FF7C-44ab-93C0-F78F62D172E2> WORD nMaxSkinWeightsPerVertex; WORD nMaxSkinWeightsPerFace; WORD nBones; }
template SkinWeights { <6F0D123B-BAD2-4167-A0D0-80224F25FABB> STRING transformNodeName; DWORD nWeights; array DWORD vertexIndices[nWeights]; array FLOAT weights[nWeights]; Matrix4x4 matrixOffset; }
template FVFData { <B6E70A0E-8EF9-4e83-94AD-ECC8B0C04897> DWORD dwFVF; DWORD nDWords; array DWORD data[nDWords]; }
template VertexElement { <F752461C-1E23-48f6-B9F8-8350850F336F> DWORD Type; DWORD Method; DWORD Usage; DWORD UsageIndex; }
template DeclData { <BF22E553-292C-4781-9FEA-62BD554BDD93> DWORD nElements; array VertexElement Elements[nElements]; DWORD nDWords; array DWORD data[nDWords]; }
)";

// Both encodings share these kinds, but the two list kinds come from binary input alone and Float
// from text input alone; binary floats arrive as a FloatList.
enum class Tok : uint8_t {
    End,
    Name,
    String,
    Integer,
    Float,
    Guid,
    IntList,
    FloatList,
    OBrace,
    CBrace,
    OParen,
    CParen,
    OBracket,
    CBracket,
    OAngle,
    CAngle,
    Dot,
    Comma,
    Semicolon,
    Template,
    Array,
};

// The kind decides which other fields mean anything. The lexer clears just the text between
// tokens, so the remaining fields may still hold values from an earlier token.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    uint32_t integer = 0;
    double real = 0;
    XGuid guid;
    // Points into the buffer being parsed, so it must be used before that buffer goes away.
    // Elements may be unaligned and are 4 bytes wide, or 8 for floats in a 64-bit file.
    const uint8_t* list = nullptr;  // binary lists: the raw elements in the file
    uint32_t count = 0;
};

// The Le readers do no bounds check; callers first make sure that enough bytes are left.
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void Put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
// A 64-bit float read from a file as a 32-bit one: out-of-range values become infinite.
float NarrowFloat(double d) {
    // NaN fails both comparisons and passes through the cast as NaN. The range tests come first
    // because casting a double beyond float's range is undefined.
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Accepts both letter cases and leaves *v untouched when it returns false.
bool HexValue(char c, unsigned* v) {
    if (c >= '0' && c <= '9')
        *v = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
        *v = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        *v = static_cast<unsigned>(c - 'A' + 10);
    else
        return false;
    return true;
}

// Reads tokens from the bytes after the header, text or binary.
class Lexer {
public:
    // Keeps pointers into the caller's bytes without copying them, so the buffer must outlive the
    // lexer and any list token it hands out.
    Lexer(const uint8_t* data, size_t size, bool binary, unsigned float_bits)
        : p_(data), end_(data + size), binary_(binary), float_bytes_(float_bits / 8) {}

    // At the end of input this succeeds with an End token; false is kept for malformed input, with
    // the reason in *error.
    bool Next(Token* t, std::string* error) { return binary_ ? NextBinary(t, error) : NextText(t, error); }
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    unsigned float_bytes() const { return float_bytes_; }

private:
    bool Fail(std::string* error, const char* what) {
        *error = what;
        return false;
    }

    bool NextBinary(Token* t, std::string* error) {
        t->text.clear();
        // Running out exactly between tokens is a normal end, while a single leftover byte is an
        // error, since a token code takes two.
        if (left() == 0) {
            t->kind = Tok::End;
            return true;
        }
        if (left() < 2) return Fail(error, "truncated token");
        const uint16_t code = Le16(p_);
        p_ += 2;
        switch (code) {
            case 1:    // name
            case 2: {  // string, followed by its terminator
                if (left() < 4) return Fail(error, "truncated name");
                const uint32_t n = Le32(p_);
                p_ += 4;
                // The length is compared with what remains after the length field itself, before
                // any byte is copied, so a huge count cannot read past the end.
                if (n > left()) return Fail(error, "name longer than the file");
                t->text.assign(reinterpret_cast<const char*>(p_), n);
                p_ += n;
                if (code == 2) {
                    if (left() < 4) return Fail(error, "truncated string");
                    // The four terminator bytes are skipped without being looked at; binary
                    // separators carry no meaning for the parser.
                    p_ += 4;
                }
                // Some writers count the terminating zero.
                while (!t->text.empty() && t->text.back() == '\0') t->text.pop_back();
                t->kind = code == 1 ? Tok::Name : Tok::String;
                return true;
            }
            case 3:
                if (left() < 4) return Fail(error, "truncated integer");
                t->kind = Tok::Integer;
                // Only the integer field is set here, not real, so integer tokens have to be read
                // through integer.
                t->integer = Le32(p_);
                p_ += 4;
                return true;
            case 5:
                if (left() < 16) return Fail(error, "truncated id");
                t->kind = Tok::Guid;
                // In binary form the first three fields are little-endian numbers, unlike the text
                // form, where FromText reads the digits most significant first.
                t->guid.data1 = Le32(p_);
                t->guid.data2 = Le16(p_ + 4);
                t->guid.data3 = Le16(p_ + 6);
                std::memcpy(t->guid.data4, p_ + 8, 8);
                p_ += 16;
                return true;
            case 6:
            case 7: {
                if (left() < 4) return Fail(error, "truncated list");
                const uint32_t n = Le32(p_);
                p_ += 4;
                // Integers are 4 bytes wide in any file; the width of floats comes from the
                // header.
                const size_t width = code == 6 ? 4 : float_bytes_;
                // Dividing instead of multiplying keeps a large count from overflowing. With 20
                // bytes left and 8-byte floats, 20 / 8 allows at most 2 elements.
                if (n > left() / width) return Fail(error, "list longer than the file");
                t->kind = code == 6 ? Tok::IntList : Tok::FloatList;
                // The elements stay in the file buffer and are decoded by ParseObject, so a long
                // list costs no copy here.
                t->list = p_;
                t->count = n;
                p_ += n * width;
                return true;
            }
            case 10:
                t->kind = Tok::OBrace;
                return true;
            case 11:
                t->kind = Tok::CBrace;
                return true;
            case 12:
                t->kind = Tok::OParen;
                return true;
            case 13:
                t->kind = Tok::CParen;
                return true;
            case 14:
                t->kind = Tok::OBracket;
                return true;
            case 15:
                t->kind = Tok::CBracket;
                return true;
            case 16:
                t->kind = Tok::OAngle;
                return true;
            case 17:
                t->kind = Tok::CAngle;
                return true;
            case 18:
                t->kind = Tok::Dot;
                return true;
            case 19:
                t->kind = Tok::Comma;
                return true;
            case 20:
                t->kind = Tok::Semicolon;
                return true;
            case 31:
                t->kind = Tok::Template;
                return true;
            case 52:
                t->kind = Tok::Array;
                return true;
            default:
                break;
        }
        // Primitive type words stand as names, as in text files.
        static const char* const kTypes[] = {"WORD",  "DWORD",  "FLOAT", "DOUBLE", "CHAR",    "UCHAR",
                                             "SWORD", "SDWORD", "VOID",  "STRING", "UNICODE", "CSTRING"};
        // Codes 40 to 51 index the table directly, so its order must not change: 42 gives entry 2,
        // "FLOAT". As names they reach SetMemberType just as they would from text.
        if (code >= 40 && code <= 51) {
            t->kind = Tok::Name;
            t->text = kTypes[code - 40];
            if (code == 49) t->text = "STRING";  // LPSTR
            return true;
        }
        return Fail(error, "unknown binary token");
    }

    // Zero bytes count as blanks, so padding in a text file is harmless. A comment stops at the
    // newline without taking it, and the next round of the loop consumes it.
    void SkipSpaceAndComments() {
        while (p_ < end_) {
            const char c = static_cast<char>(*p_);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else {
                return;
            }
        }
    }

    // Tests the single-character tokens first, then ids, strings, numbers and names. The order
    // matters for '.', which may start a number or stand alone.
    bool NextText(Token* t, std::string* error) {
        t->text.clear();
        SkipSpaceAndComments();
        if (p_ >= end_) {
            t->kind = Tok::End;
            return true;
        }
        const char c = static_cast<char>(*p_);
        // Consumes one character and yields its token; it returns true so that the cases can
        // return its result directly.
        auto single = [&](Tok k) {
            ++p_;
            t->kind = k;
            return true;
        };
        switch (c) {
            case '{':
                return single(Tok::OBrace);
            case '}':
                return single(Tok::CBrace);
            case '(':
                return single(Tok::OParen);
            case ')':
                return single(Tok::CParen);
            case '[':
                return single(Tok::OBracket);
            case ']':
                return single(Tok::CBracket);
            case ',':
                return single(Tok::Comma);
            case ';':
                return single(Tok::Semicolon);
            default:
                break;
        }
        if (c == '<') {
            const uint8_t* close = static_cast<const uint8_t*>(std::memchr(p_, '>', left()));
            // The limit of 64 bytes stops a stray '<' from swallowing text up to some distant '>'.
            if (!close || close - p_ > 64) return Fail(error, "bad id");
            std::string text(reinterpret_cast<const char*>(p_ + 1), static_cast<size_t>(close - p_ - 1));
            p_ = close + 1;
            while (!text.empty() && text.front() == ' ') text.erase(0, 1);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (!XGuid::FromText(text, &t->guid)) return Fail(error, "bad id");
            t->kind = Tok::Guid;
            return true;
        }
        if (c == '"') {
            // The string runs to the next quote, with no escape sequences, so backslashes in file
            // paths are kept as they are and a newline may occur inside. The search starts after
            // the opening quote, hence left() - 1.
            const uint8_t* close = static_cast<const uint8_t*>(std::memchr(p_ + 1, '"', left() - 1));
            if (!close) return Fail(error, "unterminated string");
            t->text.assign(reinterpret_cast<const char*>(p_ + 1), static_cast<size_t>(close - p_ - 1));
            p_ = close + 1;
            t->kind = Tok::String;
            return true;
        }
        // A sign or point starts a number only when a digit follows. ".5" is therefore a number,
        // while each point in "[...]" becomes a Dot token, as ParseRestriction expects.
        const bool digit_next = p_ + 1 < end_ && p_[1] >= '0' && p_[1] <= '9';
        if ((c >= '0' && c <= '9') || ((c == '-' || c == '+' || c == '.') && digit_next))
            return Number(t, error);
        if (c == '.') return single(Tok::Dot);
        // Bytes from 0x80 up are taken as letters, so names in non-ASCII encodings pass through
        // unchanged.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
            (static_cast<unsigned char>(c) >= 0x80)) {
            const uint8_t* start = p_;
            while (p_ < end_) {
                const char d = static_cast<char>(*p_);
                // A '-' or a digit may continue a name but not begin one, so "Bone-01" is one
                // name.
                if ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z') || (d >= '0' && d <= '9') || d == '_' ||
                    d == '-' || static_cast<unsigned char>(d) >= 0x80)
                    ++p_;
                else
                    break;
            }
            t->text.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(p_ - start));
            // The two keywords are matched by exact case; "Template" with a capital is an ordinary
            // name.
            if (t->text == "template")
                t->kind = Tok::Template;
            else if (t->text == "array")
                t->kind = Tok::Array;
            else
                t->kind = Tok::Name;
            // Folds the alternative spelling into the one SetMemberType knows. This applies to
            // every name in the file, not just to member types.
            if (t->text == "LPSTR") t->text = "STRING";
            return true;
        }
        return Fail(error, "unexpected character");
    }

    // Scans loosely and leaves the real check to the conversion: "1.2.3" is collected whole, the
    // conversion stops at the second point, and the test on stop refuses it.
    bool Number(Token* t, std::string* error) {
        const uint8_t* start = p_;
        bool is_float = false;
        if (*p_ == '-' || *p_ == '+') ++p_;
        while (p_ < end_) {
            const char d = static_cast<char>(*p_);
            if (d >= '0' && d <= '9') {
                ++p_;
            } else if (d == '.' || d == 'e' || d == 'E') {
                is_float = true;
                ++p_;
                // A sign belongs to the number only right after the exponent letter, so "1e-5" is
                // one token but "1-5" is not.
                if ((d == 'e' || d == 'E') && p_ < end_ && (*p_ == '-' || *p_ == '+')) ++p_;
            } else {
                break;
            }
        }
        // Bounds the copy made below; leading zeros count towards the 64 characters as well.
        if (p_ - start > 64) return Fail(error, "number too long");
        const std::string text(reinterpret_cast<const char*>(start), static_cast<size_t>(p_ - start));
        char* stop = nullptr;
        if (is_float) {
            t->kind = Tok::Float;
            // Unlike strtod, whose decimal point follows the current locale, the file format has a
            // fixed '.'; the platform helper is used for that reason.
            t->real = platform::os::ReadCDouble(text.c_str(), &stop);
        } else {
            // On overflow strtoll returns the largest or smallest long long, which the range test
            // below also refuses, so errno need not be checked.
            const long long v = std::strtoll(text.c_str(), &stop, 10);
            // Negative integers keep their 32-bit pattern; values past 32 bits are refused.
            if (v < -2147483648LL || v > 4294967295LL) return Fail(error, "integer out of range");
            t->kind = Tok::Integer;
            // "-1" is stored as 4294967295. Readers that want a signed value have to convert it
            // back, as XValueReader::Float does.
            t->integer = static_cast<uint32_t>(v);
            t->real = static_cast<double>(v);
        }
        if (!stop || *stop != '\0') return Fail(error, "bad number");
        return true;
    }

    const uint8_t* p_;
    const uint8_t* end_;
    bool binary_;
    unsigned float_bytes_;
};

// MSZIP: blocks of raw deflate, each with the previous block's output as history.
bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out, std::string* error) {
    // The header is followed by a 4-byte total size, so anything below 20 bytes cannot be a
    // compressed file.
    if (size < kHeaderSize + 4) {
        *error = "truncated compressed file";
        return false;
    }
    // The stored size counts the 16-byte header too, which is why a value of exactly 16 is valid
    // and means an empty body.
    const uint32_t full = Le32(data + kHeaderSize);
    if (full < kHeaderSize || full > XDocument::kMaxInflated) {
        *error = "bad decompressed size";
        return false;
    }
    const size_t want = full - kHeaderSize;
    out->clear();
    // No block may exceed what is still wanted, so the output stays within this reservation and is
    // not reallocated while it grows.
    out->reserve(want);
    size_t at = kHeaderSize + 4;
    while (out->size() < want) {
        // At this point at is not beyond size, so the subtraction cannot wrap. Six bytes cover the
        // two 16-bit sizes and the "CK" mark.
        if (size - at < 6) {
            *error = "truncated compressed block";
            return false;
        }
        const uint16_t plain = Le16(data + at);
        const uint16_t packed = Le16(data + at + 2);
        at += 4;
        // The order of these tests matters: data[at] and data[at + 1] are read only after packed
        // is known to be at least 2 and to fit in the remaining bytes. Refusing plain == 0
        // guarantees that each round makes progress.
        if (plain == 0 || plain > kBlockSize || packed < 2 || packed > size - at || data[at] != 'C' ||
            data[at + 1] != 'K' || plain > want - out->size()) {
            *error = "bad compressed block";
            return false;
        }
        z_stream z{};
        // Negative window bits select raw deflate, without zlib header or checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            *error = "inflate failed";
            return false;
        }
        // Each block is a complete deflate stream, but its matches may point back into earlier
        // output, so up to 32768 bytes of it are supplied as a dictionary. The first block has
        // none.
        const size_t history = std::min(out->size(), kBlockSize);
        int rc = Z_OK;
        if (history > 0)
            rc = inflateSetDictionary(&z, out->data() + out->size() - history, static_cast<uInt>(history));
        const size_t base = out->size();
        // Grown before next_out is taken, so that zlib writes straight into the vector.
        out->resize(base + plain);
        z.next_in = const_cast<Bytef*>(data + at + 2);
        // The packed size includes the two mark bytes, which are not part of the deflate stream.
        z.avail_in = packed - 2u;
        z.next_out = out->data() + base;
        z.avail_out = plain;
        if (rc == Z_OK) rc = inflate(&z, Z_FINISH);
        // The stream must both end and fill the promised size exactly; a block that is short or
        // wants to write more is treated as corrupt.
        const bool ok = rc == Z_STREAM_END && z.avail_out == 0;
        // Runs before the result is tested, so the zlib state is released on failure too.
        inflateEnd(&z);
        if (!ok) {
            *error = "corrupt compressed block";
            return false;
        }
        // Advances by the stored size rather than by what zlib consumed, so spare bytes at the end
        // of a block are skipped.
        at += packed;
    }
    return true;
}

}  // namespace

// ---- ids ----------------------------------------------------------------------------

bool XGuid::operator==(const XGuid& o) const {
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && std::memcmp(data4, o.data4, 8) == 0;
}
// Gives the strict ordering std::map needs for the id lookup in Resolve: fields are compared in
// turn and the last eight bytes as unsigned bytes.
bool XGuid::operator<(const XGuid& o) const {
    if (data1 != o.data1) return data1 < o.data1;
    if (data2 != o.data2) return data2 < o.data2;
    if (data3 != o.data3) return data3 < o.data3;
    return std::memcmp(data4, o.data4, 8) < 0;
}

// Accepts 36 characters, or 38 with surrounding braces, in either letter case. *out is written
// only when the whole text is valid.
bool XGuid::FromText(const std::string& input, XGuid* out) {
    std::string text = input;
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    uint8_t bytes[16];
    size_t k = 0;
    // The dash positions were checked above, so the other 32 characters must form 16 byte pairs. A
    // dash anywhere else breaks a pair or leaves fewer than 16 bytes, and both are refused.
    for (size_t i = 0; i < 36 && k < 16;) {
        if (text[i] == '-') {
            ++i;
            continue;
        }
        unsigned hi, lo;
        if (!HexValue(text[i], &hi) || !HexValue(text[i + 1], &lo)) return false;
        bytes[k++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    if (k != 16) return false;
    // Digits are read most significant first: "3D82AB5E" becomes 0x3D82AB5E. The last eight bytes
    // keep the order in which they are written.
    out->data1 =
        (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    out->data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    out->data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(out->data4, bytes + 8, 8);
    return true;
}

// ---- the parser --------------------------------------------------------------------

class XParser {
public:
    // One parser serves all inputs of a document, so the object count runs on across them. Both
    // pointers are kept and must outlive the parser.
    XParser(XDocument* doc, std::string* error) : doc_(doc), error_(error) {}

    // One file (or template text); objects are added to the document.
    bool ParseFile(const uint8_t* bytes, size_t size, bool templates_only) {
        // Checks the length before touching the header, since every field read below lies within
        // its 16 bytes.
        if (size < kHeaderSize || std::memcmp(bytes, "xof ", 4) != 0) return Fail("not an .x file");
        const std::string format(reinterpret_cast<const char*>(bytes + 8), 4);
        const std::string floats(reinterpret_cast<const char*>(bytes + 12), 4);
        unsigned float_bits = 0;
        if (floats == "0032")
            float_bits = 32;
        else if (floats == "0064")
            float_bits = 64;
        else
            return Fail("bad float size");
        bool binary = false;
        std::vector<uint8_t> inflated;
        const uint8_t* body = bytes + kHeaderSize;
        size_t body_size = size - kHeaderSize;
        if (format == "txt ") {
            binary = false;
        } else if (format == "bin ") {
            binary = true;
        } else if (format == "tzip" || format == "bzip") {
            binary = format == "bzip";
            // Inflate receives the whole file, because it skips the header itself, and it sets the
            // error text on failure.
            if (!Inflate(bytes, size, &inflated, error_)) return false;
            // The vector lives until the end of this function, which keeps the lexer's pointers
            // into it valid for the whole parse.
            body = inflated.data();
            body_size = inflated.size();
        } else {
            return Fail("unknown file format");
        }
        // Template text is parsed as a file of its own; the recorded format must describe the real
        // file and not that text.
        if (!templates_only) {
            doc_->binary_ = binary;
            doc_->float_bits_ = float_bits;
        }
        Lexer lexer(body, body_size, binary, float_bits);
        lexer_ = &lexer;
        for (;;) {
            Token t;
            if (!Next(&t)) return false;
            if (t.kind == Tok::End) break;
            // Templates may appear among the objects. One that comes after an object is still used
            // for packing, as templates are looked up again then.
            if (t.kind == Tok::Template) {
                if (!ParseTemplate()) return false;
            } else if (t.kind == Tok::Name && !templates_only) {
                auto object = std::make_unique<XObject>();
                if (!ParseObject(t.text, object.get(), 1)) return false;
                // The object is added after its whole subtree has been parsed, so the list holds
                // complete objects.
                doc_->objects_.push_back(std::move(object));
            } else {
                return Fail("unexpected token at the top level");
            }
        }
        lexer_ = nullptr;
        return true;
    }

    // Works in two passes, collecting every object before looking anything up, so a reference may
    // point forward or into another branch of the tree. Call it once after parsing, as it appends
    // to references_.
    void Resolve() {
        std::unordered_map<std::string, const XObject*> by_name;
        std::map<XGuid, const XObject*> by_id;
        // An explicit stack replaces recursion. The raw pointers stay good because objects are
        // held by unique_ptr and the tree is not changed here.
        std::vector<XObject*> stack;
        for (auto& o : doc_->objects_) stack.push_back(o.get());
        std::vector<XObject*> all;
        while (!stack.empty()) {
            XObject* o = stack.back();
            stack.pop_back();
            all.push_back(o);
            // emplace keeps the entry already present, so for duplicate names the object visited
            // first wins. The stack is popped from the back: of two top-level objects with the
            // same name, that is the later one.
            if (!o->name_.empty()) by_name.emplace(o->name_, o);
            if (o->has_id_) by_id.emplace(o->id_, o);
            for (auto& c : o->children_) stack.push_back(c.get());
        }
        for (XObject* o : all) {
            for (const auto& [name, id] : o->reference_names_) {
                const XObject* found = nullptr;
                // A reference with both a name and an id is looked up by name alone; the id counts
                // only when there is no name.
                if (!name.empty()) {
                    auto it = by_name.find(name);
                    if (it != by_name.end()) found = it->second;
                } else {
                    auto it = by_id.find(id);
                    if (it != by_id.end()) found = it->second;
                }
                // Unresolved references are stored as null, so references_ keeps the same length
                // and order as reference_names_.
                o->references_.push_back(found);
            }
        }
    }

private:
    bool Fail(const char* what) {
        *error_ = what;
        return false;
    }
    // Any lexer failure has already filled *error_, so callers just return false.
    bool Next(Token* t) { return lexer_->Next(t, error_); }
    bool Expect(Tok kind, Token* t) {
        if (!Next(t)) return false;
        if (t->kind != kind) return Fail("unexpected token");
        return true;
    }

    // Called after the "template" keyword was read; consumes everything up to and including the
    // closing brace.
    bool ParseTemplate() {
        if (doc_->templates_.size() >= XDocument::kMaxTemplates) return Fail("too many templates");
        Token t;
        XTemplate tpl;
        if (!Expect(Tok::Name, &t)) return false;
        tpl.name = t.text;
        // The id is mandatory and must come first in the braces, so a template without one is
        // refused.
        if (!Expect(Tok::OBrace, &t) || !Expect(Tok::Guid, &t)) return false;
        tpl.guid = t.guid;
        for (;;) {
            if (!Next(&t)) return false;
            if (t.kind == Tok::CBrace) break;
            if (t.kind == Tok::OBracket) {
                if (!ParseRestriction(&tpl)) return false;
                continue;
            }
            XTemplateMember member;
            const bool array = t.kind == Tok::Array;
            if (array && !Next(&t)) return false;
            if (t.kind != Tok::Name) return Fail("bad template member");
            // A type word that is not primitive is taken as a template name and looked up when
            // packing, so templates may be declared in any order.
            SetMemberType(t.text, &member);
            if (!Expect(Tok::Name, &t)) return false;
            member.name = t.text;
            if (!Next(&t)) return false;
            // Each round ends with the token after ']' in t, either another '[' or the ';' tested
            // below. "matrix[4][4]" thus gives two dimensions. Without the array keyword the loop
            // is skipped and a '[' fails as a missing ';'.
            while (array && t.kind == Tok::OBracket) {
                if (member.dimensions.size() >= 8) return Fail("too many dimensions");
                if (!Next(&t)) return false;
                XTemplateMember::Dimension d;
                // A dimension is either a fixed number, as in matrix[16], or the name of a member,
                // as in normals[nNormals], whose value is found while packing.
                if (t.kind == Tok::Integer)
                    d.constant = t.integer;
                else if (t.kind == Tok::Name)
                    d.member = t.text;
                else
                    return Fail("bad array dimension");
                member.dimensions.push_back(d);
                if (!Expect(Tok::CBracket, &t) || !Next(&t)) return false;
            }
            if (array && member.dimensions.empty()) return Fail("array without dimension");
            if (t.kind != Tok::Semicolon) return Fail("member without ';'");
            if (tpl.members.size() >= 256) return Fail("too many template members");
            tpl.members.push_back(std::move(member));
        }
        // A later template of the same name replaces the earlier one, so the caller's templates
        // override the built-in ones and the file's own override both.
        doc_->templates_[tpl.name] = std::move(tpl);
        return true;
    }

    // Called after '['; reads through ']'. Three points mark an open template, and otherwise the
    // names are collected.
    bool ParseRestriction(XTemplate* tpl) {
        Token t;
        if (!Next(&t)) return false;
        if (t.kind == Tok::Dot) {
            if (!Expect(Tok::Dot, &t) || !Expect(Tok::Dot, &t) || !Expect(Tok::CBracket, &t)) return false;
            tpl->open = true;
            return true;
        }
        for (;;) {
            if (t.kind == Tok::Name) {
                if (tpl->restricted.size() >= 256) return Fail("too many restrictions");
                tpl->restricted.push_back(t.text);
            } else if (t.kind == Tok::CBracket) {
                // Ids and commas are stepped over without being stored, so "[Material <id>]"
                // records just the name "Material".
                return true;
            } else if (t.kind != Tok::Guid && t.kind != Tok::Comma) {
                return Fail("bad template restriction");
            }
            if (!Next(&t)) return false;
        }
    }

    // Several spellings share a type: BYTE and UCHAR are both Uchar, and all three string words
    // are String.
    static void SetMemberType(const std::string& type, XTemplateMember* m) {
        using T = XTemplateMember::Type;
        static const std::pair<const char*, T> kPrimitive[] = {
            {"WORD", T::Word},     {"DWORD", T::Dword},   {"FLOAT", T::Float},    {"DOUBLE", T::Double},
            {"CHAR", T::Char},     {"UCHAR", T::Uchar},   {"BYTE", T::Uchar},     {"SWORD", T::Sword},
            {"SDWORD", T::Sdword}, {"STRING", T::String}, {"CSTRING", T::String}, {"UNICODE", T::String}};
        for (const auto& [name, kind] : kPrimitive) {
            if (type == name) {
                m->type = kind;
                return;
            }
        }
        m->type = T::Template;
        m->template_name = type;
    }

    bool AddObjectCount() {
        // Counts before comparing, so exactly kMaxObjects objects are allowed, nested ones
        // included.
        if (++object_count_ > XDocument::kMaxObjects) return Fail("too many data objects");
        return true;
    }

    // Appends to whichever object current_ names, so current_ must be set before values are
    // pushed. A double holds any 32-bit integer exactly.
    bool PushValue(XValue::Kind kind, double number) {
        current_->values_.push_back({kind, number, 0});
        return true;
    }

    // From after the template name to the closing brace.
    bool ParseObject(const std::string& template_name, XObject* object, size_t depth) {
        // Nesting is handled by recursion, so this limit also bounds the use of the call stack.
        if (depth > XDocument::kMaxDepth) return Fail("data objects nested too deep");
        if (!AddObjectCount()) return false;
        // Objects point back to their document for strings and templates, so they are usable only
        // while it stays alive at the same address.
        object->document_ = doc_;
        object->template_name_ = template_name;
        // An unknown template is no error: the object is still read and just keeps no template id.
        // PackedData is what needs the template.
        if (const XTemplate* tpl = doc_->FindTemplate(template_name)) object->template_guid_ = tpl->guid;
        Token t;
        if (!Next(&t)) return false;
        if (t.kind == Tok::Name) {
            object->name_ = t.text;
            if (!Next(&t)) return false;
        }
        if (t.kind == Tok::Guid) {
            object->id_ = t.guid;
            object->has_id_ = true;
            if (!Next(&t)) return false;
        }
        if (t.kind != Tok::OBrace) return Fail("data object without '{'");
        if (!Next(&t)) return false;
        // An id may stand before or just inside the brace; if both are present, the inner one
        // wins.
        if (t.kind == Tok::Guid) {
            object->id_ = t.guid;
            object->has_id_ = true;
            if (!Next(&t)) return false;
        }
        for (;;) {
            // Set again on each round, because parsing a child leaves current_ pointing at that
            // child, and values that follow belong to this object again.
            current_ = object;
            switch (t.kind) {
                case Tok::End:
                    return Fail("unterminated data object");
                case Tok::CBrace:
                    return true;
                // Separators are dropped, so "3;0,1,2;;" becomes the plain values 3, 0, 1, 2.
                // Which value means what depends entirely on their order.
                case Tok::Comma:
                case Tok::Semicolon:
                    break;
                case Tok::Integer:
                    PushValue(XValue::Kind::Integer, t.integer);
                    break;
                case Tok::Float:
                    PushValue(XValue::Kind::Float, t.real);
                    break;
                case Tok::String:
                    // The value stores the string's index in the document's table, so it has to be
                    // taken before the push_back that fills that slot.
                    object->values_.push_back(
                        {XValue::Kind::String, 0, static_cast<uint32_t>(doc_->strings_.size())});
                    doc_->strings_.push_back(t.text);
                    break;
                case Tok::IntList:
                    object->values_.reserve(object->values_.size() + t.count);
                    // Le32 reads byte by byte, as the elements may lie at any address in the file.
                    for (uint32_t i = 0; i < t.count; ++i)
                        PushValue(XValue::Kind::Integer, Le32(t.list + 4 * size_t{i}));
                    break;
                case Tok::FloatList:
                    object->values_.reserve(object->values_.size() + t.count);
                    for (uint32_t i = 0; i < t.count; ++i) {
                        double v;
                        if (lexer_->float_bytes() == 8) {
                            // memcpy is used because the element may be unaligned, which a direct
                            // read through a double pointer must not be.
                            std::memcpy(&v, t.list + 8 * size_t{i}, 8);
                        } else {
                            float f;
                            std::memcpy(&f, t.list + 4 * size_t{i}, 4);
                            v = f;
                        }
                        PushValue(XValue::Kind::Float, v);
                    }
                    break;
                // A brace inside an object opens a reference to another object, such as "{ Skin
                // }", by name, by id or by both. It is only noted here, since its target may not
                // have been read yet.
                case Tok::OBrace: {
                    std::pair<std::string, XGuid> ref;
                    if (!Next(&t)) return false;
                    if (t.kind == Tok::Name) {
                        ref.first = t.text;
                        if (!Next(&t)) return false;
                    }
                    if (t.kind == Tok::Guid) {
                        ref.second = t.guid;
                        if (!Next(&t)) return false;
                    }
                    if (t.kind != Tok::CBrace) return Fail("bad reference");
                    if (object->reference_names_.size() >= XDocument::kMaxObjects)
                        return Fail("too many references");
                    object->reference_names_.push_back(std::move(ref));
                    break;
                }
                case Tok::Name: {
                    auto child = std::make_unique<XObject>();
                    // The child consumes its own closing brace, so the Next after the switch reads
                    // the first token behind it.
                    if (!ParseObject(t.text, child.get(), depth + 1)) return false;
                    object->children_.push_back(std::move(child));
                    break;
                }
                default:
                    return Fail("unexpected token in a data object");
            }
            if (!Next(&t)) return false;
        }
    }

    XDocument* doc_;
    std::string* error_;
    Lexer* lexer_ = nullptr;
    XObject* current_ = nullptr;
    size_t object_count_ = 0;
};

// ---- the document --------------------------------------------------------------------

void XDocument::Clear() {
    objects_.clear();
    strings_.clear();
    templates_.clear();
    binary_ = false;
    float_bits_ = 32;
}

// Returns null for an unknown name. Names are compared exactly, including letter case.
const XTemplate* XDocument::FindTemplate(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

bool XDocument::Parse(const void* bytes, size_t size, const std::vector<std::string>& extra_templates,
                      std::string* error) {
    std::string local;
    // Gives the parser a valid string to write to even if the caller passed null for error.
    std::string* why = error ? error : &local;
    // Anything from an earlier parse is dropped first, so object pointers obtained before are
    // invalid after this call, even if it fails.
    Clear();
    XParser parser(this, why);
    auto parse_text = [&](const std::string& text) {
        // rfind with position 0 tests the start of the text only. Templates given without a header
        // get a text one, as ParseFile insists on it.
        std::string with_header = text.rfind("xof ", 0) == 0 ? text : "xof 0303txt 0032\n" + text;
        return parser.ParseFile(reinterpret_cast<const uint8_t*>(with_header.data()), with_header.size(),
                                true);
    };
    // The standard templates go first so that later ones can replace them, and so that ParseObject
    // finds template ids while reading the file.
    bool ok = parse_text(kStandardTemplates);
    // After a failure nothing more is parsed, so the error text describes the first problem.
    for (const std::string& t : extra_templates) ok = ok && parse_text(t);
    ok = ok && parser.ParseFile(static_cast<const uint8_t*>(bytes), size, false);
    if (!ok) {
        // Removes templates and objects read before the failure, so callers do not see half a
        // file.
        Clear();
        return false;
    }
    parser.Resolve();
    return true;
}

// ---- reading values -------------------------------------------------------------------

bool XValueReader::Uint(uint32_t* out) {
    // The three typed readers advance only on success. After a refused type the position is
    // unchanged, and the caller may try another one.
    if (next_ >= object_.values().size()) return false;
    const XValue& v = object_.values()[next_];
    if (v.kind != XValue::Kind::Integer) return false;
    ++next_;
    *out = static_cast<uint32_t>(static_cast<int64_t>(v.number));
    return true;
}

bool XValueReader::Float(float* out) {
    if (next_ >= object_.values().size()) return false;
    const XValue& v = object_.values()[next_];
    // The other two kinds both convert to float; only a string is refused.
    if (v.kind == XValue::Kind::String) return false;
    ++next_;
    // Text files may write a whole float without a point; it reads as an integer.
    *out = v.kind == XValue::Kind::Integer
               ? static_cast<float>(static_cast<int32_t>(static_cast<int64_t>(v.number)))
               : NarrowFloat(v.number);
    return true;
}

// Fetches the text through the document, since the value itself carries just an index.
bool XValueReader::String(std::string* out) {
    if (next_ >= object_.values().size()) return false;
    const XValue& v = object_.values()[next_];
    if (v.kind != XValue::Kind::String) return false;
    ++next_;
    *out = object_.document().string(v.string);
    return true;
}

// Reads a count that is about to size an allocation or loop, and refuses one the remaining values
// cannot satisfy. If left() is 10 and per_item is 3, at most 3 is accepted. The count itself stays
// consumed on refusal; a per_item of 0 skips the test.
bool XValueReader::Count(uint32_t per_item, uint32_t* out) {
    uint32_t n;
    if (!Uint(&n)) return false;
    if (per_item > 0 && n > left() / per_item) return false;
    *out = n;
    return true;
}

// ---- packing by template ---------------------------------------------------------------

namespace {

// Walks a template and an object's flat values side by side, writing tightly packed bytes. The
// position next_ is shared by all nested templates, so each continues where the last one stopped.
class Packer {
public:
    Packer(const XObject& object, std::vector<uint8_t>* out) : object_(object), out_(out) {}

    // For MeshFace with the values 3, 0, 1, 2, the first member stores 3 under nFaceVertexIndices,
    // the array then takes three more, and 16 bytes are written. Values left over at the end are
    // not an error.
    bool Template(const XTemplate& tpl, size_t depth) {
        if (depth > kMaxPackDepth) return false;
        // Local to one template instance, so a dimension can name only an earlier member of the
        // same template, and each MeshFace in a mesh has its own count.
        std::map<std::string, uint32_t> scalars;  // earlier integer members, for dimensions
        for (const XTemplateMember& m : tpl.members) {
            // Starts at 1 so that a member without dimensions is packed once.
            uint64_t count = 1;
            for (const auto& d : m.dimensions) {
                uint64_t n = d.constant;
                if (!d.member.empty()) {
                    auto it = scalars.find(d.member);
                    if (it == scalars.end()) return false;
                    n = it->second;
                }
                count *= n;
                // Testing after each factor keeps the product small enough not to overflow and
                // bounds the loop below. With 3 values left, up to 4 items pass; a true shortage
                // is then caught by Primitive.
                if (count > object_.values().size() - next_ + 1) return false;  // more items than values left
            }
            const XTemplate* inner = nullptr;
            if (m.type == XTemplateMember::Type::Template) {
                inner = object_.document().FindTemplate(m.template_name);
                if (!inner) return false;
            }
            for (uint64_t i = 0; i < count; ++i) {
                if (inner) {
                    if (!Template(*inner, depth + 1)) return false;
                    continue;
                }
                uint32_t scalar = 0;
                if (!Primitive(m.type, &scalar)) return false;
                // Array elements are not recorded, as a dimension needs a single value. String and
                // float members are entered as 0.
                if (m.dimensions.empty()) scalars[m.name] = scalar;
            }
        }
        return true;
    }

private:
    // Packs one value without alignment padding, so the three WORDs of XSkinMeshHeader take 6
    // bytes. The value is consumed even on failure, which is harmless because the whole packing is
    // then abandoned.
    bool Primitive(XTemplateMember::Type type, uint32_t* scalar) {
        using T = XTemplateMember::Type;
        if (next_ >= object_.values().size()) return false;
        const XValue& v = object_.values()[next_++];
        if (type == T::String) {
            if (v.kind != XValue::Kind::String) return false;
            const std::string& s = object_.document().string(v.string);
            // Strings go inline with a terminating zero, so what follows them starts at a varying
            // offset.
            out_->insert(out_->end(), s.begin(), s.end());
            out_->push_back(0);
            return true;
        }
        if (v.kind == XValue::Kind::String) return false;
        if (type == T::Float || type == T::Double) {
            const float f = NarrowFloat(v.number);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Put32(out_, bits);
            return true;
        }
        if (v.kind != XValue::Kind::Integer) return false;  // a float where the template wants an integer
        const uint32_t u = static_cast<uint32_t>(static_cast<int64_t>(v.number));
        *scalar = u;
        // Narrow members keep the low bits of the value: 70000 in a WORD is written as 4464.
        if (type == T::Word || type == T::Sword)
            Put16(out_, static_cast<uint16_t>(u));
        else if (type == T::Char || type == T::Uchar)
            out_->push_back(static_cast<uint8_t>(u));
        else
            Put32(out_, u);
        return true;
    }

    const XObject& object_;
    std::vector<uint8_t>* out_;
    size_t next_ = 0;
};

}  // namespace

// Covers the object's own values; children and references are not included. On failure *out is
// empty, so no partly packed data is left behind.
bool XObject::PackedData(std::vector<uint8_t>* out) const {
    out->clear();
    const XTemplate* tpl = document_ ? document_->FindTemplate(template_name_) : nullptr;
    if (!tpl) return false;
    Packer packer(*this, out);
    if (!packer.Template(*tpl, 0)) {
        out->clear();
        return false;
    }
    return true;
}

// ---- writing compressed files -----------------------------------------------------------

std::vector<uint8_t> CompressXFile(const std::vector<uint8_t>& plain) {
    // An empty result stands for any failure, including input that is already compressed or lacks
    // an .x header.
    if (plain.size() < kHeaderSize || std::memcmp(plain.data(), "xof ", 4) != 0) return {};
    const std::string format(reinterpret_cast<const char*>(plain.data() + 8), 4);
    if (format != "txt " && format != "bin ") return {};
    std::vector<uint8_t> out(plain.begin(), plain.begin() + kHeaderSize);
    std::memcpy(out.data() + 8, format == "txt " ? "tzip" : "bzip", 4);
    // Counts the header as well, matching what Inflate subtracts. A file with a header and no body
    // becomes 20 bytes with no blocks.
    Put32(&out, static_cast<uint32_t>(plain.size()));
    // Cuts the body into blocks of at most 32768 bytes: a body of 40000 gives one of 32768 and one
    // of 7232.
    for (size_t at = kHeaderSize; at < plain.size(); at += kBlockSize) {
        const size_t n = std::min(kBlockSize, plain.size() - at);
        z_stream z{};
        if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
        // The history is taken from the plain body and excludes the header, exactly the bytes
        // Inflate will have produced when it reaches this block.
        const size_t history = std::min(at - kHeaderSize, kBlockSize);
        // Must come before the first deflate call and match the dictionary used on reading, or the
        // block could not be decoded.
        if (history > 0) deflateSetDictionary(&z, plain.data() + at - history, static_cast<uInt>(history));
        // deflateBound gives room for the whole block in one call, which lets a single Z_FINISH
        // complete the stream; the two extra bytes hold the mark.
        std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(n)) + 2);
        packed[0] = 'C';
        packed[1] = 'K';
        z.next_in = const_cast<Bytef*>(plain.data() + at);
        z.avail_in = static_cast<uInt>(n);
        z.next_out = packed.data() + 2;
        z.avail_out = static_cast<uInt>(packed.size() - 2);
        const int rc = deflate(&z, Z_FINISH);
        // The size includes the mark: with 100 bytes of deflate output, used is 102, as Inflate
        // expects.
        const size_t used = packed.size() - z.avail_out;
        deflateEnd(&z);
        // Both sizes are stored in 16 bits, so a larger block could not be described. The stream
        // was ended just above, so this return leaks nothing.
        if (rc != Z_STREAM_END || used > 0xFFFF) return {};
        Put16(&out, static_cast<uint16_t>(n));
        Put16(&out, static_cast<uint16_t>(used));
        out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(used));
    }
    return out;
}

}  // namespace platform::d3d
