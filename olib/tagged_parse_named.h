// tagged_parse for a document read from a file: when the document is malformed, the
// one log line that says what and where (the byte offset) also names the file.
// Apart from its own header so that the many users of the tagged format do not
// depend on it.
#pragma once

#include <cstdint>

namespace quenlow {

class tagged_node_t;

// As tagged_parse (olib/tagged_value.h); `source` (may be null) names the document.
void tagged_parse_named(tagged_node_t& out, const uint8_t*& cursor, const uint8_t* end, bool fold_keys,
                        const char* source);

}  // namespace quenlow
