/*
 * Holds the key record's logic: defaults, walks over its entries, lookups and changes by action
 * id, conflict checks and the overlap objects for shared codes. The walks, binding_of and the head
 * and tail lists each spell out the same entry order, so a change to the entries has to reach all
 * of them. Changes write only key and pad bytes; the overlap sets match the new codes only after
 * clear_overlaps and then build_overlaps. Lookups stop at the first slot with an id, while changes
 * visit every slot because id 5 has two.
 */
#include "battle/screen/key_config.h"

#include <algorithm>

namespace quenlow::data::KEYCFG {

namespace {

// Takes the pad button counted from 0, negative for none, and stores it plus 1: button 2 is kept
// as 3, and -1 as 0.
overlapable_t slot(uint8_t key, int32_t pad_index) {
    overlapable_t s;
    s.key = key;
    s.pad = pad_index < 0 ? 0 : static_cast<uint8_t>(pad_index + 1);
    return s;
}

// The first key slot with the id, in record order; null when none has it.
const key_slot_t* first_slot(const key_config_t& record, int32_t id) {
    return record.binding_of(id);
}

// The heads (1, 2, 3, 4, 5 head copy) and the tails (5 tail copy, 6 to 13, 100 to
// 109) in record order, with their ids.
struct binding_ref_t {
    // Points into the record the list was made from, so the list must not outlive that record or
    // its move.
    const overlapable_t* binding;
    int32_t id;
};

std::vector<binding_ref_t> heads(const key_config_t& c) {
    return {{&c.binding1, 1}, {&c.binding2, 2}, {&c.fixed[0], 3}, {&c.fixed[1], 4}, {&c.fixed[2], 5}};
}

std::vector<binding_ref_t> tails(const key_config_t& c) {
    std::vector<binding_ref_t> list;
    for (int i = 3; i < 12; ++i) list.push_back({&c.fixed[i], key_config_t::kFixedIds[i]});
    for (int i = 0; i < 10; ++i) list.push_back({&c.shortcuts[i], 100 + i});
    return list;
}

// Every binding in record order.
template <typename Record, typename Visit>
void for_each_binding(Record& c, Visit visit) {
    visit(c.binding1);
    visit(c.binding2);
    for (auto& b : c.fixed) visit(b);
    for (auto& b : c.shortcuts) visit(b);
}

void collect_matching(std::vector<int32_t>& out, const std::vector<binding_ref_t>& list, int32_t device,
                      int32_t code) {
    for (const binding_ref_t& ref : list)
        if (ref.binding->code(device) == code) out.push_back(ref.id);
}

// Must stay in ascending order, because is_reserved_key searches it with a binary search.
constexpr uint8_t kReservedKeys[45] = {0x01, 0x38, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43,
                                       0x44, 0x57, 0x58, 0x64, 0x65, 0x66, 0x94, 0x99, 0xA0, 0xA1, 0xA2, 0xA4,
                                       0xAE, 0xB0, 0xB2, 0xB7, 0xB8, 0xC5, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE3,
                                       0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED};

// Set 0 gives 50 to 53 and set 1 gives 54 to 57; set 1, index 2 is 56.
int32_t direction_id(int32_t set, int32_t index) {
    return 50 + set * 4 + index;
}

}  // namespace

key_config_t make_default_key_config() {
    key_config_t c;
    c.binding1 = slot(0x1D, 1);  // Left Ctrl
    c.binding2 = slot(0x1C, 0);  // Enter
    // Only the first direction set gets defaults; the second keeps its zero bytes, which means no
    // key.
    const uint8_t directions[4] = {0xCB, 0xC8, 0xCD, 0xD0};
    for (int i = 0; i < 4; ++i) c.directions1[i] = directions[i];
    const overlapable_t fixed[12] = {slot(0x39, 2),  slot(0x2A, 4),  slot(0x0F, 3),  slot(0x0F, 3),
                                     slot(0x39, 2),  slot(0xC7, -1), slot(0xCF, 5),  slot(0xC9, 6),
                                     slot(0xD1, -1), slot(0xD2, -1), slot(0xD3, -1), slot(0, -1)};
    for (int i = 0; i < 12; ++i) c.fixed[i] = fixed[i];
    for (int i = 0; i < 10; ++i) c.shortcuts[i] = slot(static_cast<uint8_t>(0x02 + i), -1);
    c.clear_overlaps();
    c.build_overlaps();
    return c;
}

// The visitor sees id 5 twice, for fixed[2] and then fixed[3]; one that returns true on its first
// match never reaches the tail copy.
bool for_each_fixed_slot(key_config_t& record, const slot_visitor_t& visit) {
    if (visit(record.binding1, 1) || visit(record.binding2, 2)) return true;
    for (int i = 0; i < 12; ++i)
        if (visit(record.fixed[i], key_config_t::kFixedIds[i])) return true;
    return false;
}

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

// A caller has to seed the output, since the result is false whether or not the id was found. For
// id 5 it reads the head copy.
bool lookup_key(const key_config_t& record, int32_t id, uint8_t& out) {
    if (id >= 50 && id <= 57) {
        const int32_t i = id - 50;
        out = i < 4 ? record.directions1[i] : record.directions2[i - 4];
    } else if (const auto [found, code] = record.key_of(id); found) {
        out = code;
    }
    return false;
}

// Folding twice changes nothing, since no left-hand code is itself a case here.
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
    // An unbound 0 wraps to 0xFF here.
    out = static_cast<uint8_t>(slot.pad - 1);
    return true;
}

// Sets the flag but never clears it, so the caller must start it at 0 to learn whether a byte
// matched.
bool assign_captured_key::operator()(uint8_t& key, int32_t id) const {
    if (id == wanted) {
        key = captured;
        assigned = 1;
    }
    return false;
}

bool reset_slot_key::operator()(uint8_t& key, int32_t id) const {
    // Seeded with the current key, so an id the reference lacks keeps its key, though still
    // folded.
    uint8_t k = key;
    const bool result = lookup_key(reference, id, k);
    FoldRightModifierKey(&k);
    key = k;
    return result;
}

// Both copies of id 5 take the button of the reference's head copy. Shortcut ids pass through both
// branches unchanged.
bool reset_slot_pad::operator()(key_slot_t& slot, int32_t id) const {
    const key_slot_t* s = first_slot(reference, id);
    if (!s) return false;
    if (id >= 1 && id <= 9) {
        slot.pad = s->pad;
    } else if (id >= 10 && id <= 13) {
        // Looked up as a button from 0 and stored back plus 1: the reference's value.
        uint8_t button = 0;
        copy_slot_pad{id, button}(*s, id);
        slot.pad = static_cast<uint8_t>(button + 1);
    }
    return false;
}

bool reset_pad_bindings(key_config_t& record, const key_config_t& reference) {
    const reset_slot_pad reset{reference};
    for_each_fixed_slot(record, [&](key_slot_t& s, int32_t id) { return reset(s, id); });
    return false;
}

// ---- the record ---------------------------------------------------------------------------------

uint32_t overlapable_t::binding() const {
    // Each byte is widened before its shift, so a high byte of 0x80 or more cannot overflow a
    // signed int. Key 0x39 with pad 3 gives 0x00000339.
    return static_cast<uint32_t>(key) | static_cast<uint32_t>(pad) << 8 |
           static_cast<uint32_t>(unused[0]) << 16 | static_cast<uint32_t>(unused[1]) << 24;
}

void overlapable_t::set_binding(uint32_t value) {
    key = static_cast<uint8_t>(value);
    pad = static_cast<uint8_t>(value >> 8);
    unused[0] = static_cast<uint8_t>(value >> 16);
    unused[1] = static_cast<uint8_t>(value >> 24);
}

// The result 0 stands for both an unbound device and an unknown one, and build_overlaps skips it.
int32_t overlapable_t::code(int32_t device) const {
    if (device == kDeviceKeyboard) return key;
    if (device == kDevicePad) return static_cast<int8_t>(pad);
    return 0;
}

overlapable_t* key_config_t::binding_of(int32_t id) {
    return const_cast<overlapable_t*>(static_cast<const key_config_t*>(this)->binding_of(id));
}

const overlapable_t* key_config_t::binding_of(int32_t id) const {
    if (id == 1) return &binding1;
    if (id == 2) return &binding2;
    // Index 2 is met before index 3, which is what makes id 5 resolve to the head copy.
    for (int i = 0; i < 12; ++i)
        if (kFixedIds[i] == id) return &fixed[i];
    if (id >= 100 && id <= 109) return &shortcuts[id - 100];
    return nullptr;
}

// Any set other than 0 selects the second one. The default arrows CB, C8, CD, D0 give 0xD0CDC8CB.
uint32_t key_config_t::directions_word(int set) const {
    const uint8_t* d = set == 0 ? directions1 : directions2;
    return static_cast<uint32_t>(d[0]) | static_cast<uint32_t>(d[1]) << 8 |
           static_cast<uint32_t>(d[2]) << 16 | static_cast<uint32_t>(d[3]) << 24;
}

void key_config_t::set_directions_word(int set, uint32_t value) {
    uint8_t* d = set == 0 ? directions1 : directions2;
    for (int i = 0; i < 4; ++i) d[i] = static_cast<uint8_t>(value >> (8 * i));
}

void key_config_t::clear_overlaps() {
    for_each_binding(*this, [](overlapable_t& b) {
        b.keyboard_overlaps.clear();
        b.pad_overlaps.clear();
    });
}

// Only appends, so clear_overlaps has to run first or a rebuild would leave old and duplicate
// overlaps. In the defaults, actions 3 and 6 share key 0x39 and pad value 3, which yields one
// keyboard overlap and one pad overlap.
void key_config_t::build_overlaps() {
    const std::vector<binding_ref_t> tail_list = tails(*this);
    for (const binding_ref_t& h : heads(*this)) {
        auto& head = const_cast<overlapable_t&>(*h.binding);
        for (int32_t device : {kDeviceKeyboard, kDevicePad}) {
            const int32_t code = head.code(device);
            // Without this, all entries unbound on the device would count as sharing a key.
            if (code == 0) continue;
            for (const binding_ref_t& t : tail_list) {
                // The two copies of id 5 normally hold the same code, and the id test keeps them
                // from overlapping with each other.
                if (t.id == h.id || t.binding->code(device) != code) continue;
                // One object per pair, held by both sides so that each sees the other's state
                // changes; a head sharing its key with two tails holds two.
                auto overlap = std::make_shared<overlapable_t::overlap_t>();
                overlap->code = static_cast<uint16_t>(code);
                head.overlaps(device).push_back(overlap);
                const_cast<overlapable_t&>(*t.binding).overlaps(device).push_back(overlap);
            }
        }
    }
}

// A head is checked only against heads and a tail only against tails, since a head and a tail may
// share a code through an overlap. With the defaults, action 3 on key 0x39 has no conflict
// although action 6 holds it too. Other ids, such as a direction, are checked against both groups,
// and action 5 reports none.
bool key_config_t::find_conflicts(std::vector<int32_t>& out, int32_t device, int32_t action,
                                  int32_t code) const {
    out.clear();
    const bool head = action >= 1 && action <= 4;
    const bool tail = (action >= 6 && action <= 13) || (action >= 100 && action <= 109);
    if (action != 5) {
        if (!tail) collect_matching(out, heads(*this), device, code);
        if (!head) collect_matching(out, tails(*this), device, code);
    }
    std::sort(out.begin(), out.end());
    // Id 5 can come from both lists, and unique drops only neighbours, hence the sort before it.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    const auto self = std::find(out.begin(), out.end(), action);
    if (self != out.end()) out.erase(self);
    return out.empty();
}

std::pair<bool, std::vector<int32_t>> key_config_t::find_direction_conflicts(int32_t action,
                                                                             uint8_t key) const {
    if (is_reserved_key(key)) return {false, {}};
    std::vector<int32_t> ids;
    // The action itself is listed too when it already holds the key: 50 with 0xCB on the defaults
    // gives 50.
    for (int i = 0; i < 8; ++i)
        if ((i < 4 ? directions1[i] : directions2[i - 4]) == key) ids.push_back(50 + i);
    std::vector<int32_t> others;
    find_conflicts(others, kDeviceKeyboard, action, key);
    ids.insert(ids.end(), others.begin(), others.end());
    return {true, ids};
}

bool key_config_t::settle_all(bool input_enabled) {
    // Taken once before the walk, so all bindings are settled with the same choice of devices.
    const device_mask_t mask = device_mask_t::from(input_enabled);
    for_each_binding(*this, [&](overlapable_t& b) { b.settle(mask); });
    return false;
}

bool is_reserved_key(uint8_t key) {
    return std::binary_search(std::begin(kReservedKeys), std::end(kReservedKeys), key);
}

// ---- single bindings --------------------------------------------------------------------------

std::pair<bool, uint8_t> key_config_t::key_of(int32_t id) const {
    uint8_t code = 0;
    const key_slot_t* slot = first_slot(*this, id);
    // Found tells only that the slot exists; an unbound slot gives true with code 0.
    const bool found = slot != nullptr && copy_slot_key{id, code}(*slot, id);
    return {found, code};
}

bool key_config_t::assign_key(int32_t id, uint8_t code) {
    uint8_t assigned = 0;
    const assign_captured_key assign{id, code, assigned};
    // The captured code goes in unfolded, so 0x9D stays 0x9D for a direction, while in a slot the
    // walk below turns it into 0x1D.
    for (int32_t i = 0; i < 8; ++i) assign(i < 4 ? directions1[i] : directions2[i - 4], 50 + i);
    bool found = assigned != 0;
    for_each_slot(*this, [&](key_slot_t& slot, int32_t slot_id) {
        uint8_t key = slot.key;
        if (slot_id == id) {
            key = code;
            found = true;
        }
        // Runs for slots that do not match as well, so even a call with an unknown id folds the
        // stored slot keys.
        FoldRightModifierKey(&key);
        slot.key = key;
        return false;
    });
    return found;
}

bool key_config_t::assign_button(int32_t id, int32_t button) {
    bool found = false;
    for_each_fixed_slot(*this, [&](key_slot_t& slot, int32_t slot_id) {
        if (slot_id == id) {
            // The cast makes both -1 and 255 wrap to 0, the unbound value.
            slot.pad = static_cast<uint8_t>(button + 1);
            found = true;
        }
        return false;
    });
    return found;
}

bool key_config_t::is_key_bound(int32_t id) const {
    bool bound = false;
    // The walk needs a mutable record, but this visitor only reads, so the cast changes nothing.
    // For id 5 a key in either copy is enough.
    for_each_slot(const_cast<key_config_t&>(*this), [&](key_slot_t& slot, int32_t slot_id) {
        if (slot_id == id && slot.key != 0) bound = true;
        return false;
    });
    return bound;
}

}  // namespace quenlow::data::KEYCFG
