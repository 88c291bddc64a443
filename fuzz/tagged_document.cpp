// Tagged documents: parsed into a tree (keys as they are and folded), walked, and
// every scalar read through the value readers.
#include <cstddef>
#include <cstdint>

#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"

namespace {

using namespace quenlow;

void Walk(const tagged_node_t& node, int depth) {
    if (depth > 64) return;
    if (node.is_scalar()) {
        tagged_to_int(node);
        tagged_get_int64(node);
        tagged_get_uint64(node);
        tagged_get_double(node);
        tagged_to_bool(node);
        tagged_to_string(node);
        tagged_get_binary(node);
        return;
    }
    for (size_t i = 0; i < node.size(); ++i)
        if (const tagged_node_t* child = node.at(i)) Walk(*child, depth + 1);
    if (const tagged_object_t* members = node.object())
        for (const auto& member : *members) Walk(member.value, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quenlow;
    const uint8_t* end = data + size;
    for (bool fold : {false, true}) {
        tagged_node_t root;
        const uint8_t* cursor = data;
        tagged_parse(root, cursor, end, fold);
        Walk(root, 0);
    }
    // The raw value readers on every tag of the image.
    const uint8_t* cursor = data;
    for (int steps = 0; cursor < end && steps < 4096; ++steps) {
        tagged_read_length(cursor, end);
        tagged_read_i64(cursor, end);
        tagged_read_double(cursor, end);
        tagged_to_bool(cursor, end);
        tagged_binary_view(cursor, end);
        if (!tagged_skip(cursor, end)) break;
    }
    return 0;
}
