// Items the player owns and the three item lists of the persistent game data.
//
// An item_t is a small value record: its btUnit id and record, a flags word, and
// either a stack (stackable items) or an owner, a plus value and two seal slots
// (equipment, flag bit 0). Items live in the lists "items" (the belongings),
// "strage" (the storage) and "delivery" (the delivery box), which are sections of
// the persistent data: parsed on first use, saved as tagged arrays.
//
// Entries of a list are addressed by index; every operation checks the index it is
// given (indices come from scripts and saves). The checks answer the result codes
// the camp menus show (item_result); the changing operations mark their list
// changed, and those that change what is equipped invalidate the party passives.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/game_data_section.h"
#include "data/passives.h"
#include "olib/counted_string.h"
#include "olib/xorshift.h"

namespace quenlow::data {

// ---- codes and bits ------------------------------------------------------------------------------

// The result codes of the item checks (values of camp::io_t::result_id).
using result_id = int32_t;
namespace item_result {
inline constexpr result_id kNotPossible = -1;
inline constexpr result_id kFits = 0;
inline constexpr result_id kInvalid = 1;
inline constexpr result_id kDone = 1;
inline constexpr result_id kDoneStaysBound = 2;
inline constexpr result_id kOutside = 4;
inline constexpr result_id kNoRoom = 5;
inline constexpr result_id kSameList = 6;
inline constexpr result_id kNotEquipment = 7;
inline constexpr result_id kNoUnit = 8;
inline constexpr result_id kBound = 9;
}  // namespace item_result

// item_t::flags.
inline constexpr uint32_t kItemEquipment = 0x1;
inline constexpr uint32_t kItemUnidentified = 0x8;
inline constexpr uint32_t kItemIdentified = 0x10;
inline constexpr uint32_t kItemBound = 0x20;
inline constexpr uint32_t kItemSpecialSeal = 0x200;  // seal 19
// Bits the script flag setter keeps (it replaces the others).
inline constexpr uint32_t kItemScriptKeptBits = 0x1FD5F;

// btUnit flags (the uint32 at byte 68).
inline constexpr uint32_t kUnitIdentifiedAtStart = 0x1;
inline constexpr uint32_t kUnitBindsInDungeon = 0x4;
inline constexpr uint32_t kUnitTwoSealSlots = 0x8;
inline constexpr uint32_t kUnitPassivesReachOthers = 0x20;
inline constexpr uint32_t kUnitIsPassive = 0x40;
inline constexpr uint32_t kUnitAlwaysSeal1 = 0x200;
inline constexpr uint32_t kUnitPartyPassives = 0x400;

// The consumable value of an item that has none.
inline constexpr int32_t kNoConsumableValue = INT32_MIN;

// ---- the floor's drop context -----------------------------------------------------------------------

// What the floor set-up hands to the new-equipment roll (the battle system fills
// it from its own floor record).
struct floor_drop_context_t {
    int32_t floor = 0;
    int32_t dungeon_id = 0;
    // {low, high} plus-value ranges of btUnit kinds 7 and 8.
    std::array<int16_t, 2> weapon_range{};
    std::array<int16_t, 2> protection_range{};
};

// ---- the item record --------------------------------------------------------------------------------

using stat_quad_t = std::array<double, 4>;

struct item_t {
    int32_t id = 0;  // 0: an empty record
    const info::unitinf_t* info = nullptr;
    uint32_t flags = 0;
    // Stackable items.
    int32_t stack = 0;
    float rot = 0.0f;
    // Equipment.
    int32_t owner = 0;
    int32_t plus_value = 0;
    std::array<int32_t, 2> seals{};

    // A record of the id (looked up in btUnit) made by init_from_info.
    static item_t make(int32_t id, int32_t identification_mode);
    // Identification mode 0 undecided, 1 unidentified, 2 identified.
    void init_from_info(const info::unitinf_t* record, int32_t identification_mode);
    // Looks the record of the id up again (after the id changed).
    void refresh_info();

    bool is_equipment() const { return (flags & kItemEquipment) != 0; }
    bool is_bound() const { return (flags & kItemBound) != 0; }
    // Bound and equipped by someone.
    bool is_equipped_and_bound() const {
        return owner != 0 && (flags & (kItemBound | kItemEquipment)) == 0x21;
    }
    // The btUnit kind (0 without a record) and flags (0 without a record).
    int32_t kind() const;
    uint32_t unit_flags() const;
    // The stack limit, at least 1 (1 without a record).
    int32_t stack_limit() const;
    // 1 for equipment, the stack otherwise.
    int32_t count() const { return is_equipment() ? 1 : stack; }

    // Identification: the const form answers without storing the decision; the
    // other decides an undecided item now (from the btUnit flag) and stores it.
    bool is_identified() const;
    bool is_identified();
    void set_identified(bool identified);
    void roll_identified(Xorshift::xorshift_t<64>& engine);
    // Seals, binding and plus value of a new piece of equipment; consumes exactly
    // one step of `engine`.
    void roll_new_equipment(const floor_drop_context_t& context, Xorshift::xorshift_t<64>& engine);

    // Seals.
    int32_t seal_slots() const;  // 2 with the btUnit two-slot flag, else 1
    bool apply_seal(int32_t kind);
    // Whether apply_seal would change the item; changes nothing.
    bool try_seal(int32_t kind) const;
    // Puts the seal kind into a slot, shuffles the slots (seeded by game value 23)
    // and moves the filled ones to the front.
    bool place_seal(int32_t slot, int32_t kind);
    bool has_seal(int32_t kind) const;
    int32_t seal_count() const;
    int32_t seal_count_with_flag() const;
    // The item's own passives hold an effect of kind 3 on passive 0x24000014.
    bool grants_passive_0x24000014() const;

    bool stacks_with(const item_t& other) const;

    // Equipping.
    result_id check_equippable(int32_t unit) const;
    void unequip();

    // Names (with the colour and icon mark-up) and the description.
    counted_string_t short_name(bool icon_and_plus) const;
    counted_string_t description() const;

    int32_t consumable_value() const;

    // Passives the item grants to `unit` (all: whatever the owner).
    void add_record_passives(passive_map_t& map, int32_t unit, bool all) const;
    void add_seal_passives(passive_map_t& map, int32_t unit, bool all) const;
    passive_map_t granted_passives(int32_t unit, bool all) const;
    passive_map_t record_passives() const;
    // Parameter (record byte 16) -> summed count of the granted passives of a kind.
    std::map<int32_t, uint32_t> effect_totals(info::passive kind, int32_t unit, bool all) const;

    // Stats: separate accumulators (items of kinds outside 6 to 9 add nothing).
    void add_stat_contribution(double& base, stat_quad_t& parameters, double& passive_sum, double& plus_sum,
                               const stat_quad_t& unit_parameters, const passive_map_t* map) const;
    // One accumulator: base, passive and plus sums go to the kind's parameter.
    void add_equipment_stats(stat_quad_t& accumulator, const stat_quad_t& unit_parameters,
                             const passive_map_t* map) const;
    // {plus sum, passive sum, parameter of the kind, base} for kinds 6 to 8, else zeros.
    stat_quad_t stat_contribution(const stat_quad_t& unit_parameters, const passive_map_t* map) const;

    // The saved form.
    void read(const tagged_node_t& array);
    void write(tagged_writer_t& array) const;
};

// The btPassive id a seal kind grants on a weapon (kind 7) or protection (kind 8);
// 0 for none.
int32_t seal_passive_id(int32_t seal_kind, bool weapon);

// Parameter (record byte 16) -> summed count over the entries of one kind.
std::map<int32_t, uint32_t> collect_effect_totals(info::passive kind, const passive_map_t& map);

// The display name with its mark-up (see short_name for the usual variants).
counted_string_t item_display_name(const item_t& item, int32_t name_variant, int32_t weapon_variant_a,
                                   int32_t protection_variant_a, int32_t weapon_variant_b,
                                   int32_t protection_variant_b, bool icon, bool plus,
                                   bool force_proper_name);

// Marks every item of the id identified (in the run's identification map and in
// "items").
void identify_item_id(int32_t id);

// ---- the lists ----------------------------------------------------------------------------------------

// Fills partial stacks of identified, unbound items from the last entries of the same
// id; emptied entries go.
void merge_item_stacks(std::vector<item_t>& items);

enum class item_list_kind { items, strage, delivery };

class item_list_t : public game_data_section_t {
public:
    explicit item_list_t(item_list_kind kind) : kind_(kind) {}

    item_list_kind kind() const { return kind_; }
    // Parsed entries and capacity (-1: no limit; compared as unsigned).
    const std::vector<item_t>& entries();
    int32_t capacity();
    int32_t size() { return static_cast<int32_t>(entries().size()); }
    // The entry at an index, null outside the list.
    item_t* at(int32_t index);
    // ensure_parsed, then the stored bytes are stale; the entries may be changed.
    item_list_t& modify();
    std::vector<item_t>& modify_entries();
    void set_capacity(int32_t capacity);

    // ---- checks (change nothing) ----
    result_id check_add(const item_t& item);
    result_id check_equipment(int32_t index);
    result_id check_removable(int32_t index);
    // index: the item's own entry in this list, or -1.
    result_id check_equip_conflict(const item_t& item, int32_t index, int32_t unit);
    result_id check_move(item_list_t& source, int32_t index);

    // ---- changes (mark the list changed) ----
    // Fills stacks first; returns the entry that took the last units (-1: none). The
    // capacity is not checked (check_add first).
    int32_t add(const item_t& item);
    // 1 done, 2 done and the item stays bound, 4 outside the list.
    using binding_callback_t = std::function<bool()>;
    result_id equip(int32_t index, int32_t unit, bool in_dungeon, const binding_callback_t& binding_lifted);
    // One unit used (or the whole entry); true while the entry still exists.
    bool use_one(int32_t index, bool whole);
    struct move_result_t {
        bool source_remains = false;
        int32_t received = -1;
    };
    move_result_t move_units(item_list_t& source, int32_t index, bool all);
    // Removes the entry (false outside the list).
    bool erase(int32_t index);

    // ---- lookups ----
    // The equipped entry of kind 7 + slot of the unit, or -1.
    int32_t find_equipped(int32_t unit, int32_t slot);
    int32_t find_equipped_weapon(int32_t unit) { return find_equipped(unit, 0); }
    int32_t find_equipped_kind8(int32_t unit) { return find_equipped(unit, 1); }
    // Equipment: the first entry of the id the filter accepts (no filter: any);
    // other items: the identified entry of the id with the smallest stack. -1: none.
    int32_t find_for_use(int32_t id, const std::function<bool(const item_t&)>& filter = nullptr);

protected:
    void clear_form() override;
    void read_form(const tagged_node_t& array) override;
    void write_form(tagged_writer_t& array) const override;

private:
    int32_t default_capacity() const;

    item_list_kind kind_;
    std::vector<item_t> items_;
    int32_t capacity_ = 0;
};

// The three lists of the persistent data.
item_list_t& items_list();
item_list_t& strage_list();
item_list_t& delivery_list();

// The belongings entry a shortcut {id, extra} stands for, or -1: equipment of that plus
// value (extra), the active player's own or an unworn piece before one another unit
// wears; other items as find_for_use picks them.
int32_t find_belongings_entry(int32_t id, int32_t extra, int32_t active_player);

// ---- the selected item ----------------------------------------------------------------------------------

struct item_ref_t {
    item_list_t* list = nullptr;
    int32_t index = 0;
    std::unique_ptr<item_t> copy;

    // Stores (list, index) when the index is inside the list, else clears the list;
    // the copy is freed either way.
    void set(item_list_t* new_list, int32_t new_index);
    void clear();
    // The copy, else the list's entry, else null.
    item_t* get();
};

item_ref_t& selected_item_ref();
void select_item(item_list_t* list, int32_t index);
item_t* selected_item();
void clear_selected_item();

// ---- what the items need from parts built elsewhere -------------------------------------------------------
namespace item_hooks {
// A battle body exists and runs.
inline std::function<bool()> battle_running;
// The run's identification state of an item id: 0 none, 1 unidentified, 2 identified.
inline std::function<int32_t(int32_t id)> identification_state;
// Stores state 2 for the id in the run's identification map (marking it changed).
inline std::function<void(int32_t id)> mark_identified;
}  // namespace item_hooks

}  // namespace quenlow::data
