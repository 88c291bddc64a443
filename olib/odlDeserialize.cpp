// Data documents: loading, parsing and the readers' error reports.
#include "olib/odlDeserialize.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "olib/counted_string.h"
#include "olib/critical_section.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log_stream.h"
#include "olib/tagged_parse_named.h"
#include "olib/text_convert.h"
#include "platform/os/text.h"

namespace quenlow {

namespace {

// "data\%s" with ".dat".
constexpr int kDataFileId = 5;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Names may come from data or scripts; they must stay below the data folder. Steps
// over Shift-JIS characters, whose trail byte can be '\'.
bool stays_in_data_folder(const char* name) {
    // Must come first: with name[0] known not to be the terminator, reading name[1] below stays
    // inside the string.
    if (name[0] == '\0') return true;
    if (is_separator(name[0]) || name[1] == ':') return false;  // rooted, or a drive
    size_t component = 0;
    for (size_t i = 0;;) {
        const char c = name[i];
        if (c == '\0' || is_separator(c)) {
            // Refuses a component of exactly two dots. "a/../b" fails at its second separator,
            // with component 2 and i 4, while "..a" and "a..b" pass.
            if (i - component == 2 && name[component] == '.' && name[component + 1] == '.') return false;
            if (c == '\0') return true;
            component = ++i;
            continue;
        }
        // The terminator test keeps a lone lead byte at the end of the name from carrying i past
        // the end.
        i += (platform::os::IsShiftJisLeadByte(static_cast<unsigned char>(c)) && name[i + 1] != '\0') ? 2 : 1;
    }
}

}  // namespace

data_document_t LoadDataDocument(const data_document_request_t& request) {
    data_document_t document;
    const char* name = request.name != nullptr ? request.name : "";

    std::string path;
    if (stays_in_data_folder(name)) {
        const char* resolved = GetDataPathA(g_data_file_table, kDataFileId, name);
        path = resolved != nullptr ? resolved : "";
        const std::wstring wide = ToWide(path.c_str(), -1, CP_THREAD_ACP);
        document.block = LoadFileToMemory(wide.c_str(), &document.size, 0);
    } else {
        // Each insertion takes this lock only for itself. Holding it over the whole statement
        // keeps other threads' text out of the line, and works because the lock is recursive.
        critical_section_guard_t guard(&logstreambuf_lock());
        get_logstream() << "olib\\odlDeserialize(" << __LINE__ << "): error: outside the data folder. \""
                        << name << "\"" << log_endl;
    }

    if (document.block && document.size == 0) {
        // An empty file is taken as a missing one, but not without a word.
        critical_section_guard_t guard(&logstreambuf_lock());
        get_logstream() << "olib\\odlDeserialize(" << __LINE__ << "): error: empty file. \"" << path << "\""
                        << log_endl;
    }
    if (document.block && document.size > 0) {
        const uint8_t* cursor = document.block.get();
        tagged_parse_named(document.root, cursor, document.block.get() + document.size,
                           request.fold_keys != 0, path.c_str());
        // An empty root is the one sign of a failed parse seen here; a request that is not
        // required gets that root back.
        if (request.required && document.root.is_empty())
            throw make_format_exception("can't deserialize. %s", name);
    } else if (request.required) {
        // A refused name, a file that was not loaded and an empty file all end here. The message
        // gives the name as requested, not the resolved path.
        throw make_format_exception("can't load. %s", name);
    }
    return document;
}

// Wrapping at each level builds a path to the fault: an error in element 3 of element 7 reads
// "7:3:" and then the text. The result is a plain std::runtime_error, so the original exception's
// type is lost.
void throw_indexed_error(uint32_t index, const std::exception& error) {
    char message[4096];
    if (std::snprintf(message, sizeof(message), "%u:%s", index, error.what()) < 0) message[0] = '\0';
    throw std::runtime_error(message);
}

void log_deserialize_error(const std::exception& error, const char* name) {
    critical_section_guard_t guard(&logstreambuf_lock());
    get_logstream() << "olib\\odlDeserialize(" << __LINE__ << "): error: deserialize. " << error.what()
                    << " \"" << (name != nullptr ? name : "") << "\"" << log_endl;
}

std::runtime_error make_format_exception(const char* format, ...) {
    va_list args;
    va_start(args, format);
    counted_string_t message;
    message.vformat(format, args);
    va_end(args);
    // The exception keeps its own copy of the text, so message may end with this function.
    return std::runtime_error(message.c_str());
}

}  // namespace quenlow
