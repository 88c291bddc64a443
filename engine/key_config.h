// The key configuration record: which keyboard key and pad button each player
// action is bound to, and the visitors the camp's key-configuration menus run over
// it to look up, capture and reset bindings.
//
// The record lists its entries in a fixed order, each named by an action id: key
// slots 1 and 2, the eight single direction key bytes 50 to 57, the twelve fixed
// slots 3, 4, 5, 5 (the turn action exists twice), 6 to 13, and the ten shortcut
// slots 100 to 109. A key slot holds a DirectInput key code (0 = none) and a pad
// button plus 1 (0 = none). `get_key_config` is the process-wide record (built from
// the defaults on first use); `make_default_key_config` builds a fresh default one.
//
// A visitor is called with (entry, id) and returns true to end the walk. Walks visit
// the entries in record order. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace quenlow::data::KEYCFG {

// The bytes of one binding value: the key, the pad button plus 1, two unused bytes.
struct key_slot_t {
    uint8_t key = 0;
    uint8_t pad = 0;
    uint8_t unused[2] = {};
};
static_assert(sizeof(key_slot_t) == 4);

struct key_config_t {
    key_slot_t binding1, binding2;  // ids 1, 2
    uint8_t directions1[4] = {};    // ids 50 to 53: left, up, right, down
    uint8_t directions2[4] = {};    // ids 54 to 57
    key_slot_t fixed[12];           // ids 3, 4, 5, 5, 6 to 13
    key_slot_t shortcuts[10];       // ids 100 to 109

    static constexpr int32_t kFixedIds[12] = {3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13};
};

// The process-wide record.
key_config_t& get_key_config();
key_config_t make_default_key_config();

// ---- walks -------------------------------------------------------------------------------
using slot_visitor_t = std::function<bool(key_slot_t& slot, int32_t id)>;
using key_byte_visitor_t = std::function<bool(uint8_t& key, int32_t id)>;

// Every key slot (the fourteen fixed and the ten shortcut slots), in record order.
bool for_each_slot(key_config_t& record, const slot_visitor_t& visit);
// The fourteen fixed slots (ids 1 to 13) only.
bool for_each_fixed_slot(key_config_t& record, const slot_visitor_t& visit);
// Every key byte: each slot's key and each single direction byte, in record order.
bool for_each_key_byte(key_config_t& record, const key_byte_visitor_t& visit);

// The key bound to an id: ids 50 to 57 read the direction bytes, other ids the first
// slot with that id; `out` stays as it is when no entry has the id. Never ends a walk
// (false).
bool lookup_key(const key_config_t& record, int32_t id, uint8_t& out);

// Stores the left-hand twin of a right-hand Shift, Ctrl, Alt or Windows key.
void FoldRightModifierKey(uint8_t* key);

// ---- the camp's key-binding callbacks --------------------------------------------------------

// The key of the slot with the wanted id.
struct copy_slot_key {
    const int32_t& wanted;
    uint8_t& out;
    bool operator()(const key_slot_t& slot, int32_t id) const;
};

// The pad button (from 0; 0xFF for none) of the slot with the wanted id.
struct copy_slot_pad {
    const int32_t& wanted;
    uint8_t& out;
    bool operator()(const key_slot_t& slot, int32_t id) const;
};

// Stores the captured key in every key byte with the wanted id (never ends the walk).
struct assign_captured_key {
    const int32_t& wanted;
    const uint8_t& captured;
    uint8_t& assigned;
    bool operator()(uint8_t& key, int32_t id) const;
};

// Sets a key byte to the reference record's key for its id (kept when the reference
// lacks the id), with right-hand modifiers folded.
struct reset_slot_key {
    const key_config_t& reference;
    bool operator()(uint8_t& key, int32_t id) const;
};

// Sets a fixed slot's pad button to the reference record's for its id.
struct reset_slot_pad {
    const key_config_t& reference;
    bool operator()(key_slot_t& slot, int32_t id) const;
};

// The pad buttons of the fourteen fixed slots back to the reference's; keys, the
// direction bytes and the shortcut slots stay. False.
bool reset_pad_bindings(key_config_t& record, const key_config_t& reference);

}  // namespace quenlow::data::KEYCFG
