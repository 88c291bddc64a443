// The log as an output stream, for the data loaders' error reports.
//
//     get_logstream() << path << "(" << line << "): error: " << message << quenlow::log_endl;
//
// Characters are collected under the stream's lock; log_endl writes CR LF and
// flushes, which hands the collected text to WriteLogText as one piece while
// logging is enabled (g_log_enabled) and empties the collection either way.
// Both the lock and the stream are made on first use and exist before main runs.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "olib/critical_section.h"

namespace quenlow {

// A buffer without a put area, so that every character arrives by itself.
class logstreambuf : public std::streambuf {
public:
    logstreambuf();
    ~logstreambuf() override;
    logstreambuf(const logstreambuf&) = delete;
    logstreambuf& operator=(const logstreambuf&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::string text_;
};

class logstream : public std::ostream {
public:
    logstream() : std::ostream(&buffer_) {}

private:
    logstreambuf buffer_;
};

// Writes CR LF and flushes the stream.
std::ostream& log_endl(std::ostream& stream);

}  // namespace quenlow

// The log stream's lock, and the process-wide log stream.
quenlow::critical_section_t& logstreambuf_lock();
quenlow::logstream& get_logstream();
