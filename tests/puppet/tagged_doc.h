// Small tagged documents written with the tagged writer from a literal tree.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"

namespace puppet_test {

// A literal tree for test documents. The constructors are implicit so that numbers, strings and
// nested lists can be written side by side.
struct Doc {
    using Members = std::vector<std::pair<std::string, Doc>>;
    using Items = std::vector<Doc>;
    // A vector may be declared over a type that is still incomplete, which is what lets a Doc hold
    // Docs. Members is a vector of pairs and not a map, so keys are written in the order of the
    // literal.
    std::variant<int64_t, double, std::string, Items, Members, bool> v;

    // Without this overload a plain int would fit int64_t, double and bool equally well and be
    // ambiguous.
    Doc(int x) : v(int64_t{x}) {}
    Doc(int64_t x) : v(x) {}
    Doc(double x) : v(x) {}
    Doc(bool x) : v(x) {}
    // Without this overload a string literal would turn into a bool, as that conversion ranks
    // above the one to std::string.
    Doc(const char* x) : v(std::string(x)) {}
    Doc(Items x) : v(std::move(x)) {}
    Doc(Members x) : v(std::move(x)) {}
};
inline Doc Arr(Doc::Items items) {
    return Doc(std::move(items));
}
inline Doc Obj(Doc::Members members) {
    return Doc(std::move(members));
}

inline void Write(quenlow::tagged_writer_t& w, const Doc& d) {
    if (auto* i = std::get_if<int64_t>(&d.v)) {
        w.put_int64(*i);
    } else if (auto* f = std::get_if<double>(&d.v)) {
        w.put_double(*f);
    } else if (auto* s = std::get_if<std::string>(&d.v)) {
        w.put_string(std::string_view(*s));
    } else if (auto* b = std::get_if<bool>(&d.v)) {
        w.put_bool(*b);
    } else if (auto* items = std::get_if<Doc::Items>(&d.v)) {
        // The child writer goes out of scope at the end of the branch, before the parent is
        // written to again.
        auto child = w.open_child_array();
        for (const Doc& x : *items) Write(child, x);
    } else if (auto* members = std::get_if<Doc::Members>(&d.v)) {
        auto child = w.open_child_object();
        for (const auto& [k, x] : *members) {
            // A member is its key as a string, followed at once by its value.
            child.put_string(std::string_view(k));
            Write(child, x);
        }
    }
}

// The document's bytes (root object or array as the literal says; pooled strings).
inline std::vector<uint8_t> Bytes(const Doc& root) {
    // The root must be an array or an object; with a scalar the std::get below throws
    // std::bad_variant_access.
    const bool object = std::holds_alternative<Doc::Members>(root.v);
    auto w = object ? quenlow::tagged_writer_t::open_root_object(quenlow::tagged_strings_t::pooled)
                    : quenlow::tagged_writer_t::open_root_array(quenlow::tagged_strings_t::pooled);
    if (object)
        for (const auto& [k, x] : std::get<Doc::Members>(root.v)) {
            w.put_string(std::string_view(k));
            Write(w, x);
        }
    else
        for (const Doc& x : std::get<Doc::Items>(root.v)) Write(w, x);
    return w.close_scope();
}

inline quenlow::tagged_node_t Parse(const std::vector<uint8_t>& bytes) {
    quenlow::tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    quenlow::tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    return root;
}

}  // namespace puppet_test
