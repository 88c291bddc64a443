// What the camp tests share: the battle-text document they write (groups of texts by
// id, each one string or a string and its variants) and the newest node of a type in
// the running camp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/system.h"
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

// The newest node of type T of the running camp; empty without one.
template <class T>
std::shared_ptr<T> LastNode() {
    system_t* camp = running_camp();
    if (!camp) return nullptr;
    for (auto it = camp->nodes.rbegin(); it != camp->nodes.rend(); ++it)
        if (auto found = std::dynamic_pointer_cast<T>(*it)) return found;
    return nullptr;
}

}  // namespace quenlow::camp::camp_testing
