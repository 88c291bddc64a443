// A battle state document as text for comparisons, without what a rebuilt battle
// renews on purpose: the presentation's "marker" and the units' decision
// generators ("ai"), and without the units' fields named in `left_out`.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"

namespace testing_support {

inline std::string ComparableBattleText(const std::vector<uint8_t>& bytes,
                                        const std::set<std::string>& left_out = {}) {
    quenlow::tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    quenlow::tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    if (!root.is_object()) return "<not a document>";
    std::string text;
    for (const auto& member : *root.object()) {
        const std::string key(member.key.text());
        if (key == "marker") continue;
        text += key + ":";
        if (key != "units" || !member.value.is_array()) {
            text += quenlow::tagged_print_text(member.value) + "\n";
            continue;
        }
        for (const quenlow::tagged_node_t& unit : *member.value.array()) {
            if (unit.is_object())
                for (const auto& field : *unit.object())
                    if (field.key.text() != "ai" && !left_out.count(std::string(field.key.text())))
                        text += std::string(field.key.text()) + "=" +
                                quenlow::tagged_print_text(field.value) + ",";
            text += "\n";
        }
    }
    return text;
}

}  // namespace testing_support
