// Reads every value of a parsed tagged tree through the reader its type calls for,
// as a caller walking a document would; texts as views, without copies. Returns a
// sum of what was read, so that nothing is optimised away.
#pragma once

#include <cstdint>

#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"

namespace bench_support {

inline uint64_t WalkTagged(const quenlow::tagged_node_t& node) {
    uint64_t sum = 0;
    if (const auto* elements = node.array()) {
        for (const quenlow::tagged_node_t& e : *elements) sum += WalkTagged(e);
        return sum;
    }
    if (const auto* members = node.object()) {
        for (const auto& m : *members) sum += m.key.text().size() + WalkTagged(m.value);
        return sum;
    }
    switch (node.scalar_type()) {
        case quenlow::kTaggedInt:
            return static_cast<uint64_t>(quenlow::tagged_get_int64(node).value);
        case quenlow::kTaggedUint:
            return quenlow::tagged_get_uint64(node).value;
        case quenlow::kTaggedFloat:
            return static_cast<uint64_t>(quenlow::tagged_get_double(node).value * 16);
        case quenlow::kTaggedTrue:
        case quenlow::kTaggedFalse:
            return quenlow::tagged_to_bool(node).value ? 1 : 0;
        case quenlow::kTaggedString:
        case quenlow::kTaggedPooled: {
            quenlow::tagged_text_buffer_t buffer;
            return quenlow::tagged_text_view(node.tag(), node.end(), node.pool().get(), buffer).value.size();
        }
        case quenlow::kTaggedBinary:
            return quenlow::tagged_get_binary(node).size();
        default:
            return 0;
    }
}

}  // namespace bench_support
