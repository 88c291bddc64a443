/*
 * Holds the key and pad bindings in one record and reaches them by numeric id: 1 and 2 for the two
 * bindings, 50 to 57 for directions, 100 to 109 for shortcuts, and the ids in `kFixedIds` for the
 * rest. The walks hand each entry and its id to a visitor and stop as soon as one returns true.
 * The copy, assign and reset functors are such visitors, and the resets take their values from a
 * reference record by the same ids.
 */
#include "engine/key_config.h"

namespace quenlow::data::KEYCFG {

namespace {

key_slot_t slot(uint8_t key, int32_t pad_index) {
    key_slot_t s;
    s.key = key;
    // Pad buttons count from 0 but are stored plus 1, so 0 means no button: index 5 is stored as
    // 6, and -1 as 0.
    s.pad = pad_index < 0 ? 0 : static_cast<uint8_t>(pad_index + 1);
    return s;
}

// The first key slot with the id, in record order; null when none has it.
const key_slot_t* first_slot(const key_config_t& record, int32_t id) {
    if (id == 1) return &record.binding1;
    if (id == 2) return &record.binding2;
    for (int i = 0; i < 12; ++i)
        if (key_config_t::kFixedIds[i] == id) return &record.fixed[i];
    if (id >= 100 && id <= 109) return &record.shortcuts[id - 100];
    return nullptr;
}

int32_t direction_id(int32_t set, int32_t index) {
    // The second set's index 2 gives 50 + 4 + 2 = 56; `lookup_key` undoes this, turning 56 into 6
    // and reading `directions2[2]`.
    return 50 + set * 4 + index;
}

}  // namespace

key_config_t make_default_key_config() {
    key_config_t c;
    c.binding1 = slot(0x1D, 1);  // Left Ctrl
    c.binding2 = slot(0x1C, 0);  // Enter
    const uint8_t directions[4] = {0xCB, 0xC8, 0xCD, 0xD0};
    for (int i = 0; i < 4; ++i) c.directions1[i] = directions[i];
    // The order must match `kFixedIds`, because a slot and its id share the same index.
    const key_slot_t fixed[12] = {slot(0x39, 2),  slot(0x2A, 4),  slot(0x0F, 3),  slot(0x0F, 3),
                                  slot(0x39, 2),  slot(0xC7, -1), slot(0xCF, 5),  slot(0xC9, 6),
                                  slot(0xD1, -1), slot(0xD2, -1), slot(0xD3, -1), slot(0, -1)};
    for (int i = 0; i < 12; ++i) c.fixed[i] = fixed[i];
    for (int i = 0; i < 10; ++i) c.shortcuts[i] = slot(static_cast<uint8_t>(0x02 + i), -1);
    return c;
}

key_config_t& get_key_config() {
    static key_config_t record = make_default_key_config();
    return record;
}

bool for_each_fixed_slot(key_config_t& record, const slot_visitor_t& visit) {
    if (visit(record.binding1, 1) || visit(record.binding2, 2)) return true;
    for (int i = 0; i < 12; ++i)
        if (visit(record.fixed[i], key_config_t::kFixedIds[i])) return true;
    return false;
}

// Directions are left out here because they are bare key bytes with no pad half;
// `for_each_key_byte` covers them.
bool for_each_slot(key_config_t& record, const slot_visitor_t& visit) {
    if (for_each_fixed_slot(record, visit)) return true;
    for (int i = 0; i < 10; ++i)
        if (visit(record.shortcuts[i], 100 + i)) return true;
    return false;
}

bool for_each_key_byte(key_config_t& record, const key_byte_visitor_t& visit) {
    if (visit(record.binding1.key, 1) || visit(record.binding2.key, 2)) return true;
    for (int i = 0; i < 4; ++i)
        if (visit(record.directions1[i], direction_id(0, i))) return true;
    for (int i = 0; i < 4; ++i)
        if (visit(record.directions2[i], direction_id(1, i))) return true;
    for (int i = 0; i < 12; ++i)
        if (visit(record.fixed[i].key, key_config_t::kFixedIds[i])) return true;
    for (int i = 0; i < 10; ++i)
        if (visit(record.shortcuts[i].key, 100 + i)) return true;
    return false;
}

// An unknown id leaves `out` as the caller set it. The result is false on every path, so a visitor
// that passes it on lets the walk continue.
bool lookup_key(const key_config_t& record, int32_t id, uint8_t& out) {
    if (id >= 50 && id <= 57) {
        const int32_t i = id - 50;
        out = i < 4 ? record.directions1[i] : record.directions2[i - 4];
    } else if (const key_slot_t* s = first_slot(record, id)) {
        copy_slot_key{id, out}(*s, id);
    }
    return false;
}

void FoldRightModifierKey(uint8_t* key) {
    switch (*key) {
        case 0x36:
            *key = 0x2A;
            break;
        case 0x9D:
            *key = 0x1D;
            break;
        case 0xB8:
            *key = 0x38;
            break;
        case 0xDC:
            *key = 0xDB;
            break;
        default:
            break;
    }
}

bool copy_slot_key::operator()(const key_slot_t& slot, int32_t id) const {
    if (id != wanted) return false;
    out = slot.key;
    return true;
}

bool copy_slot_pad::operator()(const key_slot_t& slot, int32_t id) const {
    if (id != wanted) return false;
    // An unbound slot holds 0, which wraps to 255 here.
    out = static_cast<uint8_t>(slot.pad - 1);
    return true;
}

bool assign_captured_key::operator()(uint8_t& key, int32_t id) const {
    if (id == wanted) {
        key = captured;
        assigned = 1;
    }
    // Returning false even after a match keeps the walk going, so every entry with the wanted id
    // gets the key; `assigned` records that there was one.
    return false;
}

bool reset_slot_key::operator()(uint8_t& key, int32_t id) const {
    // Starting from the current key means an id absent from the reference keeps its key, apart
    // from the folding below.
    uint8_t k = key;
    const bool result = lookup_key(reference, id, k);
    FoldRightModifierKey(&k);
    key = k;
    return result;
}

bool reset_slot_pad::operator()(key_slot_t& slot, int32_t id) const {
    const key_slot_t* s = first_slot(reference, id);
    if (!s) return false;
    if (id >= 1 && id <= 9) {
        slot.pad = s->pad;
    } else if (id >= 10 && id <= 13) {
        // Looked up as a button from 0 and stored back plus 1: the reference's value.
        uint8_t button = 0;
        copy_slot_pad{id, button}(*s, id);
        // The addition undoes the wrap for an unbound slot: 0 becomes 255, then 0 again.
        slot.pad = static_cast<uint8_t>(button + 1);
    }
    return false;
}

bool reset_pad_bindings(key_config_t& record, const key_config_t& reference) {
    const reset_slot_pad reset{reference};
    // Only the slots from this walk are reset, so shortcuts keep their pad buttons, and no key is
    // changed.
    for_each_fixed_slot(record, [&](key_slot_t& s, int32_t id) { return reset(s, id); });
    return false;
}

}  // namespace quenlow::data::KEYCFG
