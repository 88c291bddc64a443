/*
 * Cuts a text into tokens in place and reads typed arguments from them for a derived grammar.
 * `LoadFromMemory` keeps two copies: the tokenizer writes NUL bytes into one, while the other
 * keeps the line ends that comment skipping and error lines need. `Parse` runs between the first
 * token and the clean-up, and the Read helpers it calls take their tokens through `NextToken`, so
 * comments never reach them. The scan position belongs to the thread, not to the loader, and is
 * cleared together with the work copy.
 */
#include "field/text_loader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/script/script_name.h"
#include "olib/file.h"
#include "olib/log.h"
#include "olib/text_convert.h"
#include "platform/os/c_numbers.h"

namespace quenlow::field {

namespace {

// Points just behind the NUL that ended the last token; null when there is nothing to go on from.
thread_local char* saved_position = nullptr;

// One character forward: a double-byte character is stepped over whole (its trail
// byte is never a delimiter or a quote).
char* step(char* p) {
    // A lead byte right before the end counts as one byte, so the scan cannot jump over the
    // closing NUL.
    if (script::is_lead_byte(static_cast<unsigned char>(*p)) && p[1] != '\0') return p + 2;
    return p + 1;
}

bool is_delimiter(char c, const char* delimiters) {
    // `strchr` also finds the NUL that ends the delimiter list. Without the first test the
    // skipping loop in `GetToken` would run past the end of the text.
    return c != '\0' && std::strchr(delimiters, c) != nullptr;
}

std::string vformat(const char* format, va_list args) {
    const platform::os::scoped_c_locale_t c_rules;  // numbers as "1.5" whatever the locale
    va_list copy;
    // The measuring call uses up the list it is given, so it gets a copy and the writing call gets
    // the original.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(length));
    return out;
}

}  // namespace

// The delimiter or closing quote behind the token becomes NUL, and the next call starts one byte
// further on. A pair of quotes with nothing between them gives an empty token, not null.
char* GetToken(char* start, const char* delimiters) {
    char* p = start ? start : saved_position;
    if (!p || *p == '\0') {
        saved_position = nullptr;
        return nullptr;
    }
    while (is_delimiter(*p, delimiters)) ++p;
    if (*p == '\0') {
        saved_position = nullptr;
        return nullptr;
    }
    char* token;
    char* end;
    if (*p == '"') {
        token = p + 1;
        end = token;
        while (*end != '\0' && *end != '"') end = step(end);
    } else {
        token = p;
        end = token;
        while (*end != '\0' && !is_delimiter(*end, delimiters)) end = step(end);
    }
    // The two NUL bytes behind every text keep this inside the buffer at its end.
    *end = '\0';
    saved_position = end + 1;
    return token;
}

CTextLoader::~CTextLoader() = default;

void CTextLoader::ReportError(const char* text) {
    WriteLogLine("%s", text);
}

const char* CTextLoader::GetDelimiters() const {
    return ", \t\r\n";
}

bool CTextLoader::IsComment(const char* token) const {
    return token && token[0] == '/' && token[1] == '/';
}

bool CTextLoader::IsCommand(const char* token) const {
    return token && token[0] == '@';
}

bool CTextLoader::IsNumber(const char* token) const {
    return token && ((token[0] >= '0' && token[0] <= '9') || token[0] == '+' || token[0] == '-');
}

bool CTextLoader::IsReal(const char* token) const {
    return token && (IsNumber(token) || token[0] == '.');
}

CTextLoader::line_t CTextLoader::LineAt(size_t offset) const {
    const size_t size = text_.size() >= 2 ? text_.size() - 2 : 0;
    int number = 1;
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < size && text_[end] != '\r' && text_[end] != '\n') ++end;
        if (end >= size) return {number, 0, false};  // the last line has no line end
        if (text_[end] == '\r' && end + 1 < size && text_[end + 1] == '\n') ++end;
        if (offset >= start && offset <= end) return {number, end + 1, true};
        start = end + 1;
        ++number;
    }
}

void CTextLoader::SkipComments() {
    while (current_ && IsComment(current_)) {
        // Only the comment's first word has been cut so far; starting again behind the line end
        // drops the rest. The loop repeats while the following token opens a comment too.
        const line_t line = LineAt(static_cast<size_t>(current_ - work_.data()));
        if (!line.ended) {
            // Otherwise the next call would go on with the remaining words of the comment.
            saved_position = nullptr;
            current_ = nullptr;
            return;
        }
        current_ = GetToken(work_.data() + line.next, GetDelimiters());
    }
}

char* CTextLoader::NextToken() {
    // `current_` still holds the token, so a flag is enough; pushing back twice before a read
    // still gives it once.
    if (pushed_back_) {
        pushed_back_ = false;
        return current_;
    }
    current_ = GetToken(nullptr, GetDelimiters());
    SkipComments();
    return current_;
}

bool CTextLoader::LoadFromMemory(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    work_.assign(bytes, bytes + (data ? size : 0));
    work_.push_back('\0');
    work_.push_back('\0');
    // Must come before the first `GetToken`, which already writes into the work copy.
    text_ = work_;
    pushed_back_ = false;
    current_ = GetToken(work_.data(), GetDelimiters());
    SkipComments();
    const bool result = Parse(current_);
    current_ = nullptr;
    // It points into the buffer released below. Tokens die with that buffer too, so a grammar
    // copies what it keeps.
    saved_position = nullptr;
    work_.clear();
    work_.shrink_to_fit();
    return result;
}

bool CTextLoader::Load(const char* path) {
    if (!path) return false;
    const std::wstring wide = ToWide(path);
    uint32_t size = 0;
    local_block_t block = LoadFileToMemory(wide.c_str(), &size, 0);
    if (!block || size == 0) return false;
    // Set before parsing so that error lines name the file.
    path_ = path;
    return LoadFromMemory(block.get(), size);
}

void CTextLoader::PrintError(const char* format, ...) {
    // Without a current token the offset matches no line: the last line is named.
    const size_t offset =
        current_ && !work_.empty() ? static_cast<size_t>(current_ - work_.data()) : static_cast<size_t>(-1);
    const int line = LineAt(offset).number;
    va_list args;
    va_start(args, format);
    const std::string message = vformat(format, args);
    va_end(args);
    std::string text = name_ + ": error: file(" + path_ + "): line(" + std::to_string(line) + "): ";
    text += message;
    ReportError(text.c_str());
}

int32_t CTextLoader::ToInt(const char* token) {
    // `strtoll` stops at its own limits, so digits of any length reach the clamp: `3000000000`
    // gives 2147483647, `12ab` gives 12 and a lone `-` gives 0.
    const long long value = std::strtoll(token, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

bool CTextLoader::ToReal(const char* token, float* out) {
    // Tested after narrowing: 1e39 is finite as a double but not as a float. `out` then keeps its
    // value.
    const float value = static_cast<float>(platform::os::ReadCDouble(token));
    if (!std::isfinite(value)) return false;
    *out = value;
    return true;
}

// The message is itself the printf format and receives the token as its one argument.
bool CTextLoader::Fail(const char* message, const char* token) {
    PrintError(message, token ? token : "null");
    return false;
}

bool CTextLoader::ReadInt(const char* message, int32_t* out) {
    const char* token = NextToken();
    if (!token || !IsNumber(token)) return Fail(message, token);
    *out = ToInt(token);
    return true;
}

bool CTextLoader::ReadReal(const char* message, float* out) {
    const char* token = NextToken();
    if (!token || !IsReal(token) || !ToReal(token, out)) return Fail(message, token);
    return true;
}

bool CTextLoader::ReadName(const char* message, std::string* out) {
    const char* token = NextToken();
    if (!token || IsCommand(token)) return Fail(message, token);
    *out = token;
    return true;
}

// `out` is written only when a number was read, so the caller stores its default there first.
bool CTextLoader::ReadOptionalInt(const char* message, int32_t* out, bool* given) {
    *given = false;
    const char* token = NextToken();
    if (!token) return true;
    if (IsCommand(token)) {
        PushBack();
        return true;
    }
    if (!IsNumber(token)) return Fail(message, token);
    *out = ToInt(token);
    *given = true;
    return true;
}

bool CTextLoader::ReadOptionalReal(const char* message, float* out, bool* given) {
    *given = false;
    const char* token = NextToken();
    if (!token) return true;
    if (IsCommand(token)) {
        PushBack();
        return true;
    }
    if (!IsReal(token) || !ToReal(token, out)) return Fail(message, token);
    *given = true;
    return true;
}

}  // namespace quenlow::field
