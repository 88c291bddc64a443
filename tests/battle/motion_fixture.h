// Motion documents made with the tagged writer: values as small writer callbacks, an
// entry as an array of them, a motion as its name followed by its entries, and a
// document as motion number -> variant -> motion (keys written as given).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/motion_table.h"
#include "olib/tagged_writer.h"

namespace quenlow::battle_testing {

using Put = std::function<void(tagged_writer_t&)>;

inline Put I(int64_t v) {
    return [v](tagged_writer_t& w) { w.put_int64(v); };
}
inline Put F(float v) {
    return [v](tagged_writer_t& w) { w.put_float(v); };
}
inline Put D(double v) {
    return [v](tagged_writer_t& w) { w.put_double(v); };
}
inline Put S(std::string v) {
    return [v](tagged_writer_t& w) { w.put_string(std::string_view(v)); };
}
inline Put Null() {
    return [](tagged_writer_t& w) { w.put_null(); };
}
inline Put Arr(std::vector<Put> items) {
    return [items](tagged_writer_t& w) {
        tagged_writer_t a = w.open_child_array();
        for (const auto& put : items) put(a);
    };
}
// An entry: the code, then its parameters.
inline Put E(int64_t code, std::vector<Put> params = {}) {
    params.insert(params.begin(), I(code));
    return Arr(std::move(params));
}
inline Put Motion(Put name, std::vector<Put> entries) {
    entries.insert(entries.begin(), std::move(name));
    return Arr(std::move(entries));
}

using Variants = std::vector<std::pair<std::string, Put>>;
inline std::vector<uint8_t> MotionDoc(const std::vector<std::pair<std::string, Variants>>& motions) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    for (const auto& [number, variants] : motions) {
        root.put_string(std::string_view(number));
        tagged_writer_t object = root.open_child_object();
        for (const auto& [variant, put] : variants) {
            object.put_string(std::string_view(variant));
            put(object);
        }
    }
    return root.close_scope();
}

inline battle::act::motion_table_t ReadTable(const std::vector<uint8_t>& bytes) {
    battle::act::motion_table_t table;
    battle::act::read_motion_bytes(table, bytes.data(), bytes.size());
    return table;
}

// The one motion of a document holding motion 1, variant 0 with these entries.
inline battle::act::motion_t OneMotion(std::vector<Put> entries, Put name = Null()) {
    auto table = ReadTable(MotionDoc({{"1", {{"0", Motion(std::move(name), std::move(entries))}}}}));
    return table.empty() ? battle::act::motion_t{} : std::move(table.begin()->second);
}

}  // namespace quenlow::battle_testing
