#include "olib/log_stream.h"

#include "olib/log.h"

namespace quenlow {

logstreambuf::logstreambuf() {
    // Made first, so the lock outlives every buffer at exit.
    logstreambuf_lock();
    text_.reserve(4096);
}

logstreambuf::~logstreambuf() {
    sync();
}

logstreambuf::int_type logstreambuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    critical_section_guard_t guard(&logstreambuf_lock());
    if (traits_type::to_char_type(c) != '\0') text_ += traits_type::to_char_type(c);
    return c;
}

// A text inserted at once is taken under one lock, so it cannot be split by
// another thread's characters.
std::streamsize logstreambuf::xsputn(const char* text, std::streamsize count) {
    critical_section_guard_t guard(&logstreambuf_lock());
    for (std::streamsize i = 0; i < count; ++i)
        if (text[i] != '\0') text_ += text[i];
    return count;
}

int logstreambuf::sync() {
    critical_section_guard_t guard(&logstreambuf_lock());
    if (text_.empty()) return 0;
    if (g_log_enabled != 0) WriteLogText(text_.c_str());
    text_.clear();
    return 0;
}

std::ostream& log_endl(std::ostream& stream) {
    stream.put('\r');
    stream.put('\n');
    return stream.flush();
}

}  // namespace quenlow

quenlow::critical_section_t& logstreambuf_lock() {
    static quenlow::critical_section_t lock;
    return lock;
}

quenlow::logstream& get_logstream() {
    static quenlow::logstream stream;
    return stream;
}

namespace {

// Both exist before main, the lock first, so the stream is torn down before it.
[[maybe_unused]] const bool g_log_stream_made = [] {
    logstreambuf_lock();
    get_logstream();
    return true;
}();

}  // namespace
