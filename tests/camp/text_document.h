// The battle-text document the camp tests write: groups of texts by id, each one
// string or a string and its variants.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "olib/tagged_writer.h"

namespace quenlow::camp::camp_testing {

using text_entries_t = std::map<int32_t, std::vector<std::string>>;

inline std::vector<uint8_t> TextDocument(const std::map<int32_t, text_entries_t>& groups) {
    tagged_writer_t root = tagged_writer_t::open_root_object();
    for (const auto& [group, entries] : groups) {
        root.put_string(std::to_string(group).c_str());
        tagged_writer_t g = root.open_child_object();
        for (const auto& [id, texts] : entries) {
            g.put_string(std::to_string(id).c_str());
            if (texts.size() == 1) {
                g.put_string(texts[0].c_str());
                continue;
            }
            tagged_writer_t list = g.open_child_array();
            for (const std::string& t : texts) list.put_string(t.c_str());
            list.close_scope();
        }
        g.close_scope();
    }
    return root.close_scope();
}

}  // namespace quenlow::camp::camp_testing
