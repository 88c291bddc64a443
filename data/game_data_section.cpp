/*
 * Converts a section between its saved bytes and its parsed form, each way only when the other
 * copy is out of date. A cleared parsed flag forces a rebuild from the bytes, and a cleared
 * has_bytes flag forces a rewrite from the form. Subclasses supply the element layout through
 * clear_form, read_form and write_form.
 */
#include "data/game_data_section.h"

#include <climits>

#include "olib/tagged_convert.h"

namespace quenlow::data {

void game_data_section_t::assign_bytes(const uint8_t* begin, const uint8_t* end) {
    if (begin != nullptr && end > begin)
        bytes.assign(begin, end);
    else
        bytes.clear();
    has_bytes = 1;
    parsed = 0;
}

void game_data_section_t::ensure_parsed() {
    if (parsed != 0) return;
    clear_form();
    if (has_bytes != 0 && !bytes.empty()) {
        tagged_node_t root;
        const uint8_t* cursor = bytes.data();
        tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
        // Bytes with any other root leave the default form set by clear_form.
        if (root.is_array()) read_form(root);
    }
    parsed = 1;
}

void game_data_section_t::mark_changed() {
    // Parsing must come first: with has_bytes already 0, ensure_parsed would ignore the bytes and
    // leave the default form.
    ensure_parsed();
    has_bytes = 0;
}

void game_data_section_t::reset() {
    clear_form();
    parsed = 1;
    has_bytes = 0;
}

const std::vector<uint8_t>& game_data_section_t::stored_bytes() {
    if (has_bytes == 0) {
        ensure_parsed();
        tagged_writer_t writer = tagged_writer_t::open_root_array();
        write_form(writer);
        bytes = writer.close_scope();
        has_bytes = 1;
    }
    return bytes;
}

void id_set_section_t::read_form(const tagged_node_t& array) {
    for (const tagged_node_t& element : *array.array()) {
        const int32_t id = tagged_to_int_or(element, 0);
        if (id != 0) form_.insert(id);
    }
}

void id_set_section_t::write_form(tagged_writer_t& array) const {
    for (int32_t id : form_) array.put_int32(id);
}

void id_value_section_t::read_form(const tagged_node_t& array) {
    const size_t count = array.size();
    // A last key without a value is dropped: five elements give two pairs.
    for (size_t i = 0; i + 1 < count; i += 2) {
        // INT_MIN marks a key that did not convert; it is never inserted.
        const int32_t key = tagged_to_int_or(array.at(i), INT32_MIN);
        if (key == INT32_MIN) continue;
        form_[key] = tagged_to_int_or(array.at(i + 1), 0);
    }
}

void id_value_section_t::write_form(tagged_writer_t& array) const {
    for (const auto& [key, value] : form_) {
        array.put_int32(key);
        array.put_int32(value);
    }
}

}  // namespace quenlow::data
