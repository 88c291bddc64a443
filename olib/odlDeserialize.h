// Data documents: one tagged value per file under "data\", loaded whole.
//
// LoadDataDocument reads "data\<name>.dat" (file id 5) from the program folder or
// the archives and parses it into a tagged_node_t tree. The tree's scalar nodes are
// views into the loaded block, which the document owns and keeps beside the tree.
// A document that cannot be read or parsed comes back empty; only a request marked
// as required throws (std::runtime_error "can't load. <name>" when nothing was read,
// "can't deserialize. <name>" when it did not parse).
//
// The readers that walk a document report a failing element by wrapping the caught
// exception with throw_indexed_error, and log what finally reaches them with
// log_deserialize_error.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>

#include "olib/local_block.h"
#include "olib/tagged_value.h"

namespace quenlow {

struct data_document_request_t {
    const char* name = nullptr;  // without folder and extension (Shift-JIS)
    uint8_t fold_keys = 0;       // passed to tagged_parse: lower-case object keys
    bool required = false;
};

struct data_document_t {
    // Declared first so that it is released after the tree that points into it.
    local_block_t block;
    uint32_t size = 0;
    // The empty node when nothing was read or the document did not parse.
    tagged_node_t root;
};

// Loads and parses a document. A name that would leave the data folder (absolute,
// or with a ".." component) is refused and treated as a missing file.
data_document_t LoadDataDocument(const data_document_request_t& request);

// Throws a std::runtime_error whose message is "<index>:<what of error>", cut to
// 4095 characters.
[[noreturn]] void throw_indexed_error(uint32_t index, const std::exception& error);

// Logs: olib\odlDeserialize(<line>): error: deserialize. <what> "<name>"
void log_deserialize_error(const std::exception& error, const char* name);

// A std::runtime_error with a printf-formatted message (empty when formatting fails).
std::runtime_error make_format_exception(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quenlow
