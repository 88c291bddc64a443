/*
 * Writes an enemy's status as one array and restores it by position, so writer and reader must
 * agree on every index. The reader first tells the two forms apart by the number of elements, then
 * takes each value with its own fallback, which keeps one bad element from spoiling the others.
 */
#include "battle/unit/enemy_document.h"

#include "battle/unit/unit.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"

namespace quenlow::battle::unit {

namespace {

// A missing element, a floating-point number or a string does not count as an integer, so int_or
// gives the fallback instead of converting it.
bool is_integer(const tagged_node_t* node) {
    if (node == nullptr) return false;
    const unsigned type = node->scalar_type();
    return type == kTaggedInt || type == kTaggedUint;
}

int32_t int_or(const tagged_node_t* node, int32_t fallback) {
    return is_integer(node) ? tagged_to_int_or(*node, fallback) : fallback;
}

void add_item(enemy_status_t& status, const tagged_node_t& array) {
    data::item_t item;
    item.read(array);
    // An item whose id reads as 0 counts as none and is dropped.
    if (item.id != 0) status.carried.push_back(std::move(item));
}

// The one carried item the older form names by id.
void add_legacy_item(enemy_status_t& status, int32_t id) {
    if (id == 0 || find_unitinf(id) == nullptr) return;
    data::item_t item = data::item_t::make(id, 0);
    // The older form names only an id and no count, so anything but equipment becomes a stack of
    // one.
    if (!item.is_equipment()) item.stack = 1;
    status.carried.push_back(std::move(item));
}

}  // namespace

std::vector<uint8_t> write_enemy_status_document(const enemy_status_t& status) {
    tagged_writer_t root = tagged_writer_t::open_root_array();
    root.put_int32(status.level_record.level);
    root.put_int32(status.level_record.peak_level);
    root.put_double(status.hp);
    // Holds index 3 so that the race override stays at index 4, where the reader expects it.
    root.put_int32(0);
    root.put_int32(status.race_override);
    if (status.carried.empty()) {
        root.put_null();
    } else if (status.carried.size() == 1) {
        tagged_writer_t item = root.open_child_array();
        status.carried.front().write(item);
    } else {
        tagged_writer_t items = root.open_child_array();
        // The leading string marks a list. The reader looks only at its type, so a single item's
        // own array must not begin with a string.
        items.put_string(std::string_view{});
        for (const data::item_t& carried : status.carried) {
            tagged_writer_t item = items.open_child_array();
            carried.write(item);
        }
    }
    root.put_int32(status.spawn_level);
    if (status.take_amount_set)
        root.put_int32(status.take_amount);
    else
        root.put_null();
    return root.close_scope();
}

void read_enemy_status_document(enemy_status_t& status, const std::vector<uint8_t>& bytes) {
    tagged_node_t root;
    const uint8_t* cursor = bytes.data();
    tagged_parse(root, cursor, bytes.data() + bytes.size(), false);
    // Without an array at the root, the status keeps the values it came with.
    if (!root.is_array()) return;
    status.level_record.level = int_or(root.at(0), 1);
    status.level_record.peak_level = int_or(root.at(1), 1);
    const tagged_node_t* hp = root.at(2);
    // Unlike the levels, HP accepts any scalar that converts; the fallback DBL_MAX stands for
    // full.
    status.hp = hp != nullptr && hp->is_scalar() ? tagged_to_double(*hp, DBL_MAX) : DBL_MAX;
    // The writer puts out eight elements, so four or fewer mean the older form. It has no spawn
    // level, and the level read above serves instead.
    if (root.size() <= 4) {
        add_legacy_item(status, int_or(root.at(3), 0));
        status.spawn_level = status.level_record.level;
        return;
    }
    status.race_override = int_or(root.at(4), status.race_override);
    if (const tagged_node_t* carried = root.at(5); carried != nullptr && carried->is_array()) {
        const tagged_node_t* first = carried->at(0);
        if (first != nullptr && first->is_string()) {
            // Starts at 1 to pass over the marker; entries that are not arrays are skipped.
            for (size_t i = 1; i < carried->size(); ++i)
                if (carried->at(i)->is_array()) add_item(status, *carried->at(i));
        } else {
            add_item(status, *carried);
        }
    }
    status.spawn_level = int_or(root.at(6), status.level_record.level);
    // A null leaves the amount unset, while an integer 0 is a set amount of 0.
    if (const tagged_node_t* take = root.at(7); is_integer(take)) {
        status.take_amount = tagged_to_int_or(*take, 0);
        status.take_amount_set = true;
    }
}

}  // namespace quenlow::battle::unit
