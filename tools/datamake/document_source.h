// Tagged documents from JSON: objects, arrays, strings (UTF-8 in the source,
// Shift-JIS in the document), numbers, booleans and null map to the tagged values
// of the same kind. Integers take the smallest of int32, uint32, int64 and uint64
// that holds them; other numbers are reals.
//
// An object whose first member is "$length": N is written as an array of N values
// in which the members named by an index ("0" to "N-1") stand at their place and
// every other place is null, so that long sparse arrays (the configuration) stay
// readable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quenlow::datamake {

struct document_build_t {
    std::vector<uint8_t> bytes;
    std::string error;  // set when the source is rejected (bytes empty)
};

document_build_t build_document(const std::string& json_text);

}  // namespace quenlow::datamake
