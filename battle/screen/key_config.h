// The key configuration: which keyboard key and pad button each player action is
// bound to, kept in one process-wide record, with the overlap objects that let one
// key serve a hold action and a tap action at once, the key configuration file, and
// the walks the camp's key-configuration menus run over the record.
//
// The record lists its entries in a fixed order, each named by an action id: key
// slots 1 and 2, the eight single direction key bytes 50 to 57, the twelve fixed
// slots 3, 4, 5, 5 (the turn action exists twice: a head and a tail copy), 6 to 13,
// and the ten shortcut slots 100 to 109. A key slot holds a DirectInput scan code
// (0 = none) and a pad button plus 1 (0 = none).
//
// `get_key_config` builds the record on first use (thread-safe): the defaults,
// overlaid with the file (save 910), never reloaded; `save_key_config` writes it
// back. The head actions (1 to 5) and the tail actions (5, 6 to 13, 100 to 109) that
// share a key or button share one overlap object: a tail then fires on the release
// of the key, and only when no head action used the key while it was held.
//
// A visitor is called with (entry, id) and returns true to end the walk. Walks visit
// the entries in record order. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "olib/counted_string.h"

namespace quenlow::data::KEYCFG {

// The bytes of one binding value: the key, the pad button plus 1, two unused bytes.
struct key_slot_t {
    uint8_t key = 0;
    uint8_t pad = 0;
    uint8_t unused[2] = {};
};
static_assert(sizeof(key_slot_t) == 4);

// Device kinds of the bindings.
inline constexpr int32_t kDeviceKeyboard = 1;
inline constexpr int32_t kDevicePad = 2;

// Which devices a test may read: the keyboard while input is enabled, the pad too
// unless an XInput trigger is held (the triggers are modifiers elsewhere).
struct device_mask_t {
    bool keyboard = false;
    bool pad = false;
    static device_mask_t from(bool enabled);
};

// One binding with its overlap sets. The key slot is the binding value; its code for
// the keyboard is the key, for the pad the sign-extended button byte.
struct overlapable_t : key_slot_t {
    struct overlap_t {
        uint16_t code = 0;
        uint16_t state = 0;  // 0 idle, 1 armed (went down while idle), 2 spent
    };
    using overlaps_t = std::vector<std::shared_ptr<overlap_t>>;

    overlaps_t keyboard_overlaps;
    overlaps_t pad_overlaps;

    // The 32-bit binding value (little-endian key, pad, 0, 0).
    uint32_t binding() const;
    void set_binding(uint32_t value);
    int32_t code(int32_t device) const;
    overlaps_t& overlaps(int32_t device) { return device == kDevicePad ? pad_overlaps : keyboard_overlaps; }

    // ---- tests of the bound key and button against the input state --------------------
    // Sets every overlap of a device (-1: keyboard then pad) to a state.
    void set_overlap_state(int32_t device, uint16_t state);
    // A tail action: {fired, on_release}.
    std::pair<bool, bool> tap(device_mask_t mask, bool force);
    // A head action that acts on the press.
    bool pressed(device_mask_t mask);
    // A head action that acts while held.
    bool held(device_mask_t mask, bool force);
    // Single-device forms: arm the overlaps on demand, then test a tap ({fired,
    // has_overlap}).
    void arm(int32_t device, bool enabled, bool force);
    std::pair<bool, bool> tap_device(int32_t device, bool enabled);
    // Marks the overlaps of held keys spent and the others idle.
    void settle(device_mask_t mask);
};

struct key_config_t {
    overlapable_t binding1, binding2;  // ids 1, 2
    uint8_t directions1[4] = {};       // ids 50 to 53: left, up, right, down
    uint8_t directions2[4] = {};       // ids 54 to 57
    overlapable_t fixed[12];           // ids 3, 4, 5 (head), 5 (tail), 6 to 13
    overlapable_t shortcuts[10];       // ids 100 to 109

    static constexpr int32_t kFixedIds[12] = {3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13};

    // The first binding with an id (the head copy of 5); null for other ids.
    overlapable_t* binding_of(int32_t id);
    const overlapable_t* binding_of(int32_t id) const;
    // The four direction bytes of a set as one little-endian word.
    uint32_t directions_word(int set) const;
    void set_directions_word(int set, uint32_t value);

    // Empties every overlap set; builds one overlap per head and tail that share a
    // code on a device.
    void clear_overlaps();
    void build_overlaps();
    // The other actions of the action's group bound to that code on the device;
    // true when there is none.
    bool find_conflicts(std::vector<int32_t>& out, int32_t device, int32_t action, int32_t code) const;
    // For a key proposed for a direction action: {false, none} for a reserved key,
    // else {true, the direction actions holding it and find_conflicts' ids}.
    std::pair<bool, std::vector<int32_t>> find_direction_conflicts(int32_t action, uint8_t key) const;
    // settle on every binding with the mask of the flag; false.
    bool settle_all(bool input_enabled);

    // ---- single bindings, as the camp's key configuration reads and changes them ----
    // The key of the first slot with the id (1 to 13, 100 to 109); not found for the
    // direction ids and unknown ids.
    std::pair<bool, uint8_t> key_of(int32_t id) const;
    // Direction ids 50 to 57 take the code as it is; the slots with the id (both
    // copies of 5) take it folded to the left-hand modifier, and every other slot is
    // stored back folded. True when some byte or slot has the id.
    bool assign_key(int32_t id, uint8_t code);
    // Ids 1 to 13: every slot with the id gets the button plus 1 (button -1 or 255
    // clears it). True when some slot has the id.
    bool assign_button(int32_t id, int32_t button);
    // A slot with the id (1 to 13, 100 to 109) holds a key.
    bool is_key_bound(int32_t id) const;
};

// Keys that can never be bound (Escape, Alt, the function and media keys...).
bool is_reserved_key(uint8_t key);

// The process-wide record (built and loaded on first use).
key_config_t& get_key_config();
key_config_t make_default_key_config();
// Defaults, then the file's values, into the process-wide record; true when the file
// was read.
bool load_key_config();
bool save_key_config(const key_config_t& record);
// Moves every binding and both direction words into the process-wide record.
void assign_key_config(key_config_t&& record);
// The same over a given file and record (the forms above use save 910).
bool load_key_config_file(key_config_t& record, const wchar_t* path);
bool save_key_config_file(const key_config_t& record, const wchar_t* path);

// The name of the key (device 1) or button (device 2) bound to an action, from the
// battle texts; the empty string for action 0, other devices and unknown actions.
counted_string_t key_config_text(int32_t device, int32_t action);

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
