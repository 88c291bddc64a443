// The base of the loaders of the hand-written 3D description texts.
//
// A derived loader (the field description, the material extension beside a mesh)
// supplies the grammar in `Parse`; the base owns the text, cuts it into tokens
// (delimiters ", \t\r\n", double-quoted tokens keep their blanks), skips "//"
// comments to the end of their line, hands tokens out one by one with one token of
// push-back, and writes error lines naming the loader, the file and the line.
//
// Texts are Shift-JIS: scans step over a double-byte character whole. Tokens point
// into a work copy that lives only while `LoadFromMemory` runs. The tokenizer keeps
// one saved position per thread, so a `Parse` must not start another loader before
// it has read its own text. Lifecycle: construct → Load / LoadFromMemory once →
// read the derived loader's results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quenlow::field {

class CTextLoader {
public:
    // ---- grammar hooks -----------------------------------------------------------------
    // Writes a finished error line to the log (never used as a format).
    virtual void ReportError(const char* text);
    virtual const char* GetDelimiters() const;
    // "//" at the token's start.
    virtual bool IsComment(const char* token) const;
    // '@' at the token's start.
    virtual bool IsCommand(const char* token) const;
    // A digit, '+' or '-' at the token's start (only the first character counts).
    virtual bool IsNumber(const char* token) const;
    // IsNumber, or '.' at the token's start.
    virtual bool IsReal(const char* token) const;
    // The grammar: given the first token (null for a text without tokens); true on
    // success, false after an error was reported.
    virtual bool Parse(char* first) = 0;
    virtual ~CTextLoader() = 0;
    // Reads a file (loose file first, then the archives) and parses it; false when it
    // is missing, empty or does not parse.
    virtual bool Load(const char* path);

    // ---- loading and reading ---------------------------------------------------------------
    bool LoadFromMemory(const void* data, size_t size);
    // The next token, or null at the end of the text.
    char* NextToken();
    void PushBack() { pushed_back_ = true; }
    char* CurrentToken() const { return current_; }
    // Reports an error at the current token: "<name>: error: file(<path>): line(<n>): <message>".
    void PrintError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    void set_path(std::string path) { path_ = std::move(path); }

protected:
    explicit CTextLoader(const char* name) : name_(name) {}

    // Argument readers of the grammars. A required argument that is missing or of the
    // wrong kind reports `message` with the token (or "null") and answers false. An
    // optional one stops at the end of the text or at a command, which is pushed back
    // (`given` false); another token of the wrong kind is an error. Integers take the
    // token's leading decimal digits; reals must be finite.
    bool ReadInt(const char* message, int32_t* out);
    bool ReadReal(const char* message, float* out);
    bool ReadName(const char* message, std::string* out);
    bool ReadOptionalInt(const char* message, int32_t* out, bool* given);
    bool ReadOptionalReal(const char* message, float* out, bool* given);
    // The token's value as a decimal integer (clamped to 32 bits) or a finite real.
    static int32_t ToInt(const char* token);
    static bool ToReal(const char* token, float* out);
    // Reports `message` naming the token, or "null" at the end of the text; false.
    bool Fail(const char* message, const char* token);
    CTextLoader(const CTextLoader&) = delete;
    CTextLoader& operator=(const CTextLoader&) = delete;

private:
    void SkipComments();
    // The line of a work-buffer offset: its number from 1 and the offset just behind
    // its line end (0 when the line has none). An offset outside every line gives the
    // last line.
    struct line_t {
        int number;
        size_t next;
        bool ended;
    };
    line_t LineAt(size_t offset) const;

    std::string name_;
    std::string path_ = "*";
    std::vector<char> text_;  // the text and two NUL bytes, never cut up
    std::vector<char> work_;  // the copy the tokenizer cuts, while loading
    char* current_ = nullptr;
    bool pushed_back_ = false;
};

// The tokenizer over one saved position per thread: a start restarts it, null goes
// on from the saved position. Returns null at the end of the text.
char* GetToken(char* start, const char* delimiters);

}  // namespace quenlow::field
