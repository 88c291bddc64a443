/*
 * Implements the item record, the three item lists and the single shared selection. A record holds
 * an id and a pointer looked up from it, and its flags decide whether the equipment fields or the
 * stack fields count. Seals and record data become passives, and these feed stats, texts and the
 * party's cached passives, which have to be invalidated when worn equipment changes. Lists parse
 * their saved form on first access and are marked as changed before writing. Their check functions
 * test a move or addition, while add() and move_units() carry it out without testing for room.
 */
#include "data/items.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "data/btConfig.h"
#include "data/bt_text_hooks.h"
#include "data/drop_tables.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "olib/float_utils.h"
#include "olib/log.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_writer.h"

namespace quenlow::data {

namespace {

// The seal kinds that occupy a slot and have a name and a passive.
constexpr int32_t kOrdinarySeals[] = {1, 3, 4, 5, 6, 7, 8, 9};

// Fills the gap between text 0x138 of kind 1 and 0x13a of kind 3. The special seal is held as a
// flag and not in a slot, so seal_text_id does not return this text.
constexpr int32_t kSpecialSealText = 0x139;
constexpr int32_t kSpecialSealPassive = 0x24010001;

bool is_ordinary_seal(int32_t kind) {
    // Kind 2 is left out here, as it is from the text and passive tables below.
    return kind == 1 || (kind >= 3 && kind <= 9);
}

// The group 0 text id of a seal kind, 0 for none.
int32_t seal_text_id(int32_t kind) {
    if (kind == 1) return 0x138;
    // Texts run on from 0x13a in order of kind: kind 5 gives 0x13c.
    if (kind >= 3 && kind <= 9) return 0x13a + (kind - 3);
    return 0;
}

int32_t seal_passive_low(int32_t kind) {
    // Kinds 7 and 8 cross over (0x24000006 and 0x24000005), so the id cannot be computed from the
    // kind. 0 means the kind has no passive.
    switch (kind) {
        case 1:
            return 0x24010002;
        case 3:
            return 0x24000001;
        case 4:
            return 0x24000002;
        case 5:
            return 0x24000003;
        case 6:
            return 0x24000004;
        case 7:
            return 0x24000006;
        case 8:
            return 0x24000005;
        case 9:
            return 0x24000008;
        case 19:
            return kSpecialSealPassive;
        default:
            return 0;
    }
}

int32_t seal_passive_base(bool weapon) {
    // This bit is OR-ed into the low id: for kind 3 a weapon gets 0x24800001 and a protection
    // 0x24400001.
    return weapon ? 0x800000 : 0x400000;
}

counted_string_t text_of(int32_t group, int32_t id) {
    // Without the hook the text is empty, and callers treat that as no text.
    return bt_text_hooks::get_text ? bt_text_hooks::get_text(group, id) : counted_string_t{};
}

counted_string_t text_of(int32_t group, int32_t id, int32_t variant) {
    return bt_text_hooks::get_text_variant ? bt_text_hooks::get_text_variant(group, id, variant)
                                           : counted_string_t{};
}

// The class template is a text of the data: only "%s" (the class name) and "%%" are
// taken as conversions, everything else stays as it is.
counted_string_t format_with_name(const counted_string_t& format, const counted_string_t& name) {
    std::string out;
    // The text is scanned by hand and not handed to a printf function, so a stray conversion in it
    // cannot read arguments that were not passed. A single "%" at the end is copied.
    const char* p = format.c_str();
    while (*p != '\0') {
        if (p[0] == '%' && p[1] == 's') {
            out += name.c_str();
            p += 2;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            p += 2;
        } else {
            out += *p++;
        }
    }
    return counted_string_t::from_std_string(out);
}

// The seed of the seal shuffles: game value 23, or a fresh draw when it is not set.
uint32_t seal_seed() {
    const std::vector<int32_t>& values = get_ivalues();
    // A stored seed makes the shuffles repeatable. Users of the seed write the generator's state
    // back to value 23, so the next shuffle continues from it.
    if (values.size() > 23 && values[23] != 0) return static_cast<uint32_t>(values[23]);
    return thread_xorshift32()();
}

bool in_range(const std::vector<item_t>& items, int32_t index) {
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    return index >= 0 && static_cast<size_t>(index) < items.size();
}

// What apply_seal would do.
enum class seal_action { none, bind, special, set_first, place_first, place_second, pick };

// Decides without changing anything, so try_seal and apply_seal follow the same rules.
seal_action seal_decision(const item_t& item, int32_t kind) {
    if (kind <= 0) return seal_action::none;
    if (kind == 41) {
        // An item whose record binds it in the dungeon is refused here, because equip() sets that
        // binding itself.
        const bool bindable =
            (item.unit_flags() & kUnitBindsInDungeon) == 0 && item.is_equipment() && !item.is_bound();
        return bindable ? seal_action::bind : seal_action::none;
    }
    const int32_t item_kind = item.kind();
    if (item_kind != 7 && item_kind != 8) return seal_action::none;
    // Kind 19 takes no slot. It is refused when the item already grants the passive, whether from
    // its record or from a seal.
    if (kind == 19) return item.grants_passive_0x24000014() ? seal_action::none : seal_action::special;
    // With one slot a different kind simply replaces the old seal.
    if (item.seal_slots() == 1) return item.seals[0] == kind ? seal_action::none : seal_action::set_first;
    if (item.seals[0] <= 0) return seal_action::place_first;
    if (item.seals[1] <= 0) return seal_action::place_second;
    // Once both slots are full, kind 1 is refused if one of them already has it.
    if (kind == 1 && (item.seals[0] == 1 || item.seals[1] == 1)) return seal_action::none;
    const bool first = item.seals[0] != kind;
    const bool second = item.seals[1] != kind;
    // With seals {3, 4}, kind 5 differs from both and a random slot is chosen; kind 3 differs from
    // the second alone and gives {3, 3}. A further kind 3 then changes nothing.
    if (first && second) return seal_action::pick;
    if (first) return seal_action::place_first;
    if (second) return seal_action::place_second;
    return seal_action::none;
}

// Effect records keyed by the item id that the new-equipment roll counts.
int32_t counted_passive_records(int32_t id, int32_t item_kind) {
    int32_t n = 0;
    // Records of one id stand next to each other in the table, so the walk stops at the first
    // other id or at the end.
    for (const info::passiveinf_t* r = btPassive.find(id);
         r != nullptr && r != btPassive.end() && r->passive_id() == id; ++r) {
        const int32_t effect = r->effect_kind();
        if (item_kind == 7 ? (effect == 2 || effect == 21) : effect == 3) ++n;
    }
    return n;
}

void invalidate() {
    invalidate_party_passives();
}

}  // namespace

// ---- the record -----------------------------------------------------------------------------------

item_t item_t::make(int32_t id, int32_t identification_mode) {
    item_t item;
    item.init_from_info(find_unitinf(id), identification_mode);
    // An id without a record is kept on the item, with a null info pointer and therefore kind 0.
    if (item.info == nullptr) item.id = id;
    return item;
}

void item_t::init_from_info(const info::unitinf_t* record, int32_t identification_mode) {
    *this = item_t{};
    // A null record leaves the empty item made above, with id 0.
    if (record == nullptr) return;
    id = record->game_id();
    info = record;
    const int32_t k = record->kind();
    if (k == 7 || k == 8 || k == 9) flags |= kItemEquipment;
    if (id != 0) {
        // Mode 1 marks the item unidentified and mode 2 identified; other modes leave the question
        // open for roll_identified or the record's default.
        if (identification_mode == 1) flags |= kItemUnidentified;
        if (identification_mode == 2) flags |= kItemIdentified;
    }
    if (!is_equipment()) stack = 1;
}

void item_t::refresh_info() {
    // The pointer follows from the id and is not saved, so it has to be looked up again after the
    // id is read.
    info = id != 0 ? find_unitinf(id) : nullptr;
}

int32_t item_t::kind() const {
    return info != nullptr ? info->kind() : 0;
}

uint32_t item_t::unit_flags() const {
    return info != nullptr ? info->unit_flags() : 0;
}

int32_t item_t::stack_limit() const {
    // At least 1, so a record with a zero or negative field still allows a single unit.
    return info != nullptr ? std::max(info->stack_limit_field(), 1) : 1;
}

bool item_t::is_identified() const {
    if (id == 0) return false;
    // Either flag settles the answer; the record's default counts only when neither is set.
    if ((flags & (kItemIdentified | kItemUnidentified)) != 0) return (flags & kItemIdentified) != 0;
    return (unit_flags() & kUnitIdentifiedAtStart) != 0;
}

bool item_t::is_identified() {
    const bool identified = std::as_const(*this).is_identified();
    // Writes the answer back as a flag. stacks_with compares flags, so an item with the question
    // still open would not match one already marked identified.
    if (id != 0 && (flags & (kItemIdentified | kItemUnidentified)) == 0) set_identified(identified);
    return identified;
}

void item_t::set_identified(bool identified) {
    if (id == 0) return;
    flags &= ~(kItemIdentified | kItemUnidentified);
    flags |= identified ? kItemIdentified : kItemUnidentified;
}

// The order of the tests sets their rank: the record's identified default beats binding, binding
// beats flags already set, and those beat the battle state and the random draw.
void item_t::roll_identified(Xorshift::xorshift_t<64>& engine) {
    if ((unit_flags() & kUnitIdentifiedAtStart) != 0) {
        set_identified(true);
        return;
    }
    // 0x21 is both bits together, so equipment that is not bound passes on to the next test.
    if ((flags & (kItemBound | kItemEquipment)) == 0x21 || (unit_flags() & kUnitBindsInDungeon) != 0) {
        set_identified(false);
        return;
    }
    if ((flags & (kItemIdentified | kItemUnidentified)) != 0) return;
    if (!item_hooks::battle_running || !item_hooks::battle_running()) {
        set_identified(true);
        return;
    }
    const int32_t state = item_hooks::identification_state ? item_hooks::identification_state(id) : 0;
    // A state of 1 or 2 for the id decides for this item as well, so nothing is drawn.
    if (state == 1 || state == 2) {
        set_identified(state == 2);
        return;
    }
    const double p = config_table_get_double(is_equipment() ? 37 : 38, 0.0);
    set_identified(xorshift64_chance(engine, p));
}

void item_t::roll_new_equipment(const floor_drop_context_t& context, Xorshift::xorshift_t<64>& engine) {
    // Every roll moves the caller's engine by one step, whatever it draws.
    Xorshift::xorshift_t<64> copy = engine;
    // The draws below use the copy made before this step, so the caller's later numbers do not
    // depend on how many draws this item needed.
    engine();

    const int32_t item_kind = kind();
    if (item_kind == 7 || item_kind == 8) {
        const bool weapon = item_kind == 7;
        const int32_t records = counted_passive_records(id, item_kind);
        // Taken before the loop, because filling slot 0 changes the seal count.
        const bool had_no_seal = seal_count() == 0 && (flags & kItemSpecialSeal) == 0;

        const int32_t slots = seal_slots();
        // Starts past the end, so an item with full slots skips the loop.
        int32_t first_empty = slots;
        for (int32_t s = 0; s < slots; ++s) {
            if (seals[static_cast<size_t>(s)] <= 0) {
                first_empty = s;
                break;
            }
        }
        for (int32_t slot = first_empty; slot < slots; ++slot) {
            weighted_list_t lottery;
            double total = 0.0;
            for (int32_t seal : kOrdinarySeals) {
                const double w =
                    drop_weight_for_floor(drop_table_find(drop_table_key(seal, weapon)), context.floor);
                if (w > 0.0) {
                    lottery.push_back({w, seal});
                    total += w;
                }
            }
            // The chance of a seal is the average weight, and the kind is then picked by weight.
            // Weights 0.2 and 0.4 give a chance of 0.3, with the second kind picked two times in
            // three.
            if (!lottery.empty() && xorshift64_chance(copy, total / static_cast<double>(lottery.size())))
                apply_seal(pick_weighted_with_total(copy, lottery, total));
            // The special seal and the binding are rolled once, beside slot 0, and not for an item
            // that came with a seal.
            if (slot == 0 && had_no_seal) {
                const double special =
                    drop_weight_for_floor(drop_table_find(drop_table_key(19, weapon)), context.floor);
                if (xorshift64_chance(copy, special)) apply_seal(19);
                if (context.dungeon_id != 0x25000001) {
                    const double binding = drop_weight_for_floor(drop_table_find(41), context.floor);
                    if (xorshift64_chance(copy, binding)) apply_seal(41);
                }
            }
        }

        // Such a record gets seal 1 when the rolls have left it without an ordinary seal.
        if ((unit_flags() & kUnitAlwaysSeal1) != 0 &&
            std::none_of(seals.begin(), seals.end(), [](int32_t s) { return is_ordinary_seal(s); }))
            apply_seal(1);

        // Counts seals in the slots plus matching effect records; the special seal is a flag and
        // does not count.
        const double n = static_cast<double>(seal_count() + records);
        const double c85 = config_table_get_double(85, 1.0);
        const double c86 = config_table_get_double(86, 0.0);
        const double c87 = config_table_get_double(87, 99.0);
        const double c88 = config_table_get_double(88, 0.0);
        // Position of the floor between settings 85 and 87. Equal settings would divide by zero
        // and give 1. If they were 1 and 99, floor 50 would give 49 / 98 = 0.5. Floors outside the
        // span go below 0 or above 1.
        const double t = c87 == c85 ? 1.0 : (static_cast<double>(context.floor) - c85) / (c87 - c85);
        const double factor = c86 == c88 ? c86 : c86 + (c88 - c86) * t;
        const int64_t x = float_to_i64(round_half_even(n * factor));

        const std::array<int16_t, 2>& range = weapon ? context.weapon_range : context.protection_range;
        int64_t low = range[0];
        int64_t high = range[1];
        // A positive x raises the lower end and a negative one lowers the upper end, so the range
        // narrows from one side. Range 1 to 10 with x = 2 becomes 3 to 10, and with x = -2 becomes
        // 1 to 8.
        if (x > 0) low += x;
        if (x < 0) high += x;
        // The sums are made in 64 bits and limited before the casts, so a large x cannot overflow.
        low = std::clamp<int64_t>(low, INT32_MIN, INT32_MAX);
        high = std::clamp<int64_t>(high, INT32_MIN, INT32_MAX);
        // This value stands when the ends have met or crossed: range 1 to 3 with x = 4 gives 5
        // without a draw.
        int32_t value = static_cast<int32_t>(low);
        if (low < high)
            value =
                Xorshift::uniform_int<int32_t>(copy, static_cast<int32_t>(low), static_cast<int32_t>(high));
        // Kept at 0 or above, because std::clamp needs its lower bound not to exceed the upper
        // one.
        const int32_t m = std::max(config_table_get_int(9, 99), 0);
        // The plus value is the distance from the record's base value to the rolled one: base 10
        // and roll 13 give +3.
        const double plus =
            round_half_even(static_cast<double>(value) - static_cast<double>(info->base_value()));
        plus_value = std::clamp(float_to_i32(plus), -m, m);
    }
    // Must come after the seals: a binding rolled above makes the piece start out unidentified.
    // Other kinds skip the block and reach this directly.
    roll_identified(copy);
}

// ---- seals -------------------------------------------------------------------------------------------

int32_t item_t::seal_slots() const {
    return (unit_flags() & kUnitTwoSealSlots) != 0 ? 2 : 1;
}

bool item_t::try_seal(int32_t kind) const {
    return seal_decision(*this, kind) != seal_action::none;
}

bool item_t::apply_seal(int32_t kind) {
    switch (seal_decision(*this, kind)) {
        case seal_action::none:
            return false;
        case seal_action::bind:
            flags |= kItemBound;
            return true;
        case seal_action::special:
            flags |= kItemSpecialSeal;
            return true;
        case seal_action::set_first:
            // A single slot needs no shuffle, so the stored seed stays as it is.
            seals[0] = kind;
            return true;
        case seal_action::place_first:
            return place_seal(0, kind);
        case seal_action::place_second:
            return place_seal(1, kind);
        case seal_action::pick: {
            Xorshift::xorshift_t<32> picker(seal_seed());
            const int32_t slot = Xorshift::uniform_int<int32_t>(picker, 0, 1);
            // The state after the pick is stored first because place_seal takes its shuffle seed
            // from value 23.
            const auto seed = static_cast<int32_t>(picker.y);
            set_ivalue(23, seed);
            place_seal(slot, kind);
            // The seed after the pick, not the one the placing shuffle left.
            set_ivalue(23, seed);
            return true;
        }
    }
    return false;
}

bool item_t::place_seal(int32_t slot, int32_t kind) {
    const int32_t slots = seal_slots();
    if (slot < 0 || slot >= slots) return false;
    seals[static_cast<size_t>(slot)] = kind;
    // The placed seal may change slots in this shuffle, so the slot argument tells which seal is
    // replaced and not where the new one ends up.
    Xorshift::xorshift_t<32> shuffler(seal_seed());
    for (int32_t i = slots - 1; i > 0; --i) {
        const int32_t j = Xorshift::uniform_int<int32_t>(shuffler, 0, i);
        std::swap(seals[static_cast<size_t>(i)], seals[static_cast<size_t>(j)]);
    }
    set_ivalue(23, static_cast<int32_t>(shuffler.y));
    // Moves empty slots behind occupied ones and keeps the shuffled order otherwise: {0, 3}
    // becomes {3, 0}. seal_decision fills the first slot before the second.
    std::stable_partition(seals.begin(), seals.begin() + slots, [](int32_t s) { return s > 0; });
    return true;
}

bool item_t::has_seal(int32_t kind) const {
    if (!is_equipment()) return false;
    // Searches both places of the array, so kind 0 would match an empty slot.
    return std::find(seals.begin(), seals.end(), kind) != seals.end();
}

int32_t item_t::seal_count() const {
    if (!is_equipment()) return 0;
    return static_cast<int32_t>(std::count_if(seals.begin(), seals.end(), [](int32_t s) { return s > 0; }));
}

int32_t item_t::seal_count_with_flag() const {
    return seal_count() + (is_equipment() && (flags & kItemSpecialSeal) != 0 ? 1 : 0);
}

bool item_t::grants_passive_0x24000014() const {
    // Asks for passives without regard to the wearer, so the answer is the same for a piece lying
    // in a list.
    const passive_map_t own = granted_passives(0, true);
    const auto [first, last] = own.equal_range(3);
    for (auto it = first; it != last; ++it)
        if (it->second.first.record->parameter(0) == 0x24000014) return true;
    return false;
}

bool item_t::stacks_with(const item_t& other) const {
    // Flags must agree, so identified and unidentified units stay apart. The owner is not
    // compared: a worn piece matches an equal one nobody wears.
    if (id != other.id || flags != other.flags) return false;
    if (!is_equipment()) return true;
    return plus_value == other.plus_value && seals == other.seals;
}

// ---- equipping -------------------------------------------------------------------------------------

result_id item_t::check_equippable(int32_t unit) const {
    if (unit == 0) return item_result::kNoUnit;
    if (id == 0 || info == nullptr || !is_equipment()) return item_result::kInvalid;
    switch (kind()) {
        case 7: {
            const info::unitinf_t* wearer = find_unitinf(unit);
            if (wearer == nullptr) return item_result::kNoUnit;
            // For weapons the stack limit field is read as a bit mask, and the unit must share at
            // least one bit with it.
            return (wearer->weapon_bits() & info->stack_limit_field()) != 0 ? item_result::kFits
                                                                            : item_result::kNotEquipment;
        }
        case 8:
        case 9:
            return item_result::kFits;
        default:
            return item_result::kNotEquipment;
    }
}

void item_t::unequip() {
    // An item nobody wears leaves the party's passives untouched, so the cache is kept.
    if (owner == 0) return;
    owner = 0;
    invalidate();
}

int32_t item_t::consumable_value() const {
    const int32_t k = kind();
    // kind() is 0 without a record, so info can be read once the kind has matched.
    if ((k == 6 || k == 10 || k == 11) && info->use_type() != 0) return info->consumable_value();
    return kNoConsumableValue;
}

// ---- names -----------------------------------------------------------------------------------------------

counted_string_t item_display_name(const item_t& item, int32_t name_variant, int32_t weapon_variant_a,
                                   int32_t protection_variant_a, int32_t weapon_variant_b,
                                   int32_t protection_variant_b, bool icon, bool plus,
                                   bool force_proper_name) {
    if (item.id == 0) return {};
    counted_string_t out;
    const int32_t class_id = item.info != nullptr ? item.info->item_class() : 0;
    // The item is const here, so this asks without writing the answer back as a flag.
    const bool identified = item.is_identified();
    bool coloured = false;
    if (icon) {
        // Items with a class share the image of the class; the others look it up by their own id.
        const imageinf_t* image = btImage.find(class_id != 0 ? class_id : item.id);
        out.append_format("{%02x}", image != nullptr ? static_cast<unsigned>(image->icon_number()) : 0u);
        // The colour marks a bound piece once it is worn or identified, so the name does not give
        // away the binding of an unidentified piece lying in a list.
        if (item.is_equipment() && item.is_bound() && (item.owner != 0 || identified)) {
            out.append_format("[ff8080]");
            coloured = true;
        }
    }

    if (!identified && !force_proper_name) {
        counted_string_t text;
        if (class_id != 0 && class_id != 0x21ffffff) {
            const counted_string_t format = text_of(0, 0x8f, 4);
            const counted_string_t class_name = text_of(1, class_id);
            // The class text needs both the template and the class name; if either is empty, the
            // general text below is used.
            if (!format.empty() && !class_name.empty()) text = format_with_name(format, class_name);
        }
        if (text.empty()) text = text_of(0, 0x8f);
        out.append(text);
    } else {
        const int32_t k = item.kind();
        std::vector<int32_t> seal_texts;
        int32_t variant_a = 0;
        int32_t variant_b = 0;
        if (k == 7 || k == 8) {
            // Variant a is for the seal in front of the name and variant b for a seal behind it.
            variant_a = k == 7 ? weapon_variant_a : protection_variant_a;
            variant_b = k == 7 ? weapon_variant_b : protection_variant_b;
            const int32_t slots = item.seal_slots();
            for (int32_t s = 0; s < slots; ++s) {
                const int32_t kind = item.seals[static_cast<size_t>(s)];
                if (kind > 0 && seal_text_id(kind) != 0) seal_texts.push_back(seal_text_id(kind));
            }
            // The special seal is shown when the ordinary seals leave a slot free, and goes first.
            // Two slots with seal 3 and the flag read: special seal, name, "-", seal 3.
            if (static_cast<int32_t>(seal_texts.size()) < slots && (item.flags & kItemSpecialSeal) != 0)
                seal_texts.insert(seal_texts.begin(), kSpecialSealText);
        }
        if (!seal_texts.empty()) {
            out.append(text_of(0, seal_texts[0], variant_a));
            // Equal variants mean a form that needs the joining "-"; with different variants the
            // first text is set directly before the name.
            if (variant_a == variant_b) out.append_format("-");
        }
        out.append(text_of(1, item.id, name_variant));
        for (size_t i = 1; i < seal_texts.size(); ++i) {
            out.append_format("-");
            out.append(text_of(0, seal_texts[i], variant_b));
        }
        if (plus && item.is_equipment()) {
            if (item.plus_value > 0) out.append_format(" +%d", item.plus_value);
            // Negating as unsigned also works for the smallest int32, whose positive counterpart
            // does not fit into int32.
            if (item.plus_value < 0) out.append_format(" -%u", 0u - static_cast<uint32_t>(item.plus_value));
        }
    }
    // Closes the colour opened before the name, so text that follows is not coloured.
    if (coloured) out.append_format("[]");
    return out;
}

counted_string_t item_t::short_name(bool icon_and_plus) const {
    return item_display_name(*this, 0, 3, 8, 3, 8, icon_and_plus, icon_and_plus, false);
}

counted_string_t item_t::description() const {
    if (is_equipment()) {
        // The most specific text comes first: the special seal's, then that of the first seal that
        // has one (kind 3 reads variant 6), then variant 1. An empty text moves on to the next
        // choice.
        if ((flags & kItemSpecialSeal) != 0) {
            counted_string_t text = text_of(1, id, 5);
            if (!text.empty()) return text;
        }
        for (int32_t s = 0; s < seal_slots(); ++s) {
            const int32_t kind = seals[static_cast<size_t>(s)];
            if (kind <= 0) continue;
            counted_string_t text = text_of(1, id, kind + 3);
            if (!text.empty()) return text;
        }
    }
    return text_of(1, id, 1);
}

// ---- passives -------------------------------------------------------------------------------------------

int32_t seal_passive_id(int32_t seal_kind, bool weapon) {
    const int32_t low = seal_passive_low(seal_kind);
    // The test for 0 matters, since OR-ing the base into it would give an id for a kind that has
    // no passive.
    return low != 0 ? (seal_passive_base(weapon) | low) : 0;
}

void item_t::add_record_passives(passive_map_t& map, int32_t unit, bool all) const {
    if (info == nullptr) return;
    if ((unit_flags() & kUnitIsPassive) != 0) {
        // Such an item grants its own id as a passive, once a unit, without regard to owner or
        // unit. At least one is added even if the count is 0.
        add_passive_by_id(map, id, static_cast<uint32_t>(std::max(count(), 1)));
        return;
    }
    if (!is_equipment()) return;
    // An item nobody wears belongs to no unit: only `all` grants its passives.
    const bool own = all || (owner != 0 && unit == owner);
    // For a unit other than the wearer the piece must be worn and its record must let passives
    // reach others; the loop then also asks for bit 0x02 of the single record.
    if (!own && (owner == 0 || (unit_flags() & kUnitPassivesReachOthers) == 0)) return;
    for (const info::passiveinf_t* r = btPassive.find(id);
         r != nullptr && r != btPassive.end() && r->passive_id() == id; ++r) {
        if (own || (r->flag_byte() & 0x02) != 0)
            map.emplace(r->effect_kind(), std::make_pair(passive_t{r->passive_id(), r->second_id(), r}, 1u));
    }
}

void item_t::add_seal_passives(passive_map_t& map, int32_t unit, bool all) const {
    const int32_t k = kind();
    if (!is_equipment() || (k != 7 && k != 8)) return;
    // Seal passives go to the wearer alone; unlike record passives they do not reach others.
    if (!all && (owner == 0 || unit != owner)) return;
    const bool weapon = k == 7;
    if ((flags & kItemSpecialSeal) != 0) add_passive_by_id(map, seal_passive_id(19, weapon), 1);
    for (int32_t kind = 1; kind <= 9; ++kind) {
        // Two equal seals become one call with a count of 2. Kind 2 has no passive and is passed
        // over.
        const auto n = static_cast<uint32_t>(std::count(seals.begin(), seals.end(), kind));
        if (n != 0 && seal_passive_low(kind) != 0) add_passive_by_id(map, seal_passive_id(kind, weapon), n);
    }
}

passive_map_t item_t::granted_passives(int32_t unit, bool all) const {
    // With all set, the unit is ignored and the item's record and seals count even when nobody
    // wears it.
    passive_map_t map;
    add_record_passives(map, unit, all);
    add_seal_passives(map, unit, all);
    return map;
}

passive_map_t item_t::record_passives() const {
    passive_map_t map;
    // Leaves the seals out, so the result depends on the record and, for items that are passives
    // themselves, on the count.
    add_record_passives(map, 0, true);
    return map;
}

std::map<int32_t, uint32_t> collect_effect_totals(info::passive kind, const passive_map_t& map) {
    std::map<int32_t, uint32_t> totals;
    // Adds up counts by the first parameter of the records: two entries with the same parameter
    // and counts 1 and 2 give 3.
    const auto [first, last] = map.equal_range(kind);
    for (auto it = first; it != last; ++it)
        totals[it->second.first.record->parameter(0)] += it->second.second;
    return totals;
}

std::map<int32_t, uint32_t> item_t::effect_totals(info::passive kind, int32_t unit, bool all) const {
    return collect_effect_totals(kind, granted_passives(unit, all));
}

// ---- stats
// ----------------------------------------------------------------------------------------------------

namespace {

// The parameter that receives an item's base value and sums; -1 for none.
int32_t stat_index(const item_t& item) {
    // The result picks the entry of the four stats. A weapon with bit 0x10 in its field counts
    // towards entry 3 instead of 1.
    switch (item.kind()) {
        case 6:
            return 1;
        case 7:
            return (item.info->stack_limit_field() & 0x10) != 0 ? 3 : 1;
        case 8:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

void item_t::add_stat_contribution(double& base, stat_quad_t& parameters, double& passive_sum,
                                   double& plus_sum, const stat_quad_t& unit_parameters,
                                   const passive_map_t* map) const {
    const int32_t k = kind();
    // Also protects the reads below: an item without a record has kind 0 and leaves here.
    if (k < 6 || k > 9) return;
    if (k <= 8) base += static_cast<double>(info->base_value());
    const uint32_t descriptors = info->stat_descriptors();
    for (int i = 0; i < 4; ++i) {
        // Four bits a descriptor: bit 3 turns it on, bit 2 scales by the unit's parameter and the
        // low two bits name the parameter. 0xD with value 0.5 and a unit parameter 1 of 40 adds 20
        // to parameter 1.
        const uint32_t d = (descriptors >> (4 * i)) & 0xFu;
        if ((d & 0x8u) == 0) continue;
        const size_t p = d & 0x3u;
        double value = static_cast<double>(info->descriptor_value(i));
        if ((d & 0x4u) != 0) value *= unit_parameters[p];
        parameters[p] += value;
    }
    if (is_equipment() && (k == 7 || k == 8)) {
        passive_map_t own;
        // Without a map the item's own passives are used as if it were worn, so a piece nobody
        // wears can be measured too.
        if (map == nullptr) {
            own = granted_passives(0, true);
            map = &own;
        }
        const auto [first, last] = map->equal_range(66);
        for (auto it = first; it != last; ++it) {
            const info::passiveinf_t* record = it->second.first.record;
            // Weapons read the value and protections the rate of the same record; the amount is
            // added once for each count.
            const double add = static_cast<double>(k == 7 ? record->value() : record->rate());
            for (uint32_t n = 0; n < it->second.second; ++n) passive_sum += add;
        }
        if (plus_value != 0) plus_sum += static_cast<double>(plus_value);
    }
}

void item_t::add_equipment_stats(stat_quad_t& accumulator, const stat_quad_t& unit_parameters,
                                 const passive_map_t* map) const {
    const int32_t index = stat_index(*this);
    // Takes the sums of an item without a stat of its own. For kind 9 just the descriptors reach
    // the accumulator.
    double unused = 0.0;
    double& target = index >= 0 ? accumulator[static_cast<size_t>(index)] : unused;
    // Base, passive and plus sums all go to the same stat, so the accumulator gets the full total.
    add_stat_contribution(target, accumulator, target, target, unit_parameters, map);
}

stat_quad_t item_t::stat_contribution(const stat_quad_t& unit_parameters, const passive_map_t* map) const {
    const int32_t k = kind();
    // With these kinds stat_index gives 1, 2 or 3, so it can be used as an index below.
    if (k < 6 || k > 8) return {};
    double base = 0.0;
    double passive_sum = 0.0;
    double plus_sum = 0.0;
    stat_quad_t parameters{};
    add_stat_contribution(base, parameters, passive_sum, plus_sum, unit_parameters, map);
    // Holds four parts of one stat, not four stats: plus value, passives, descriptors and base.
    // Descriptor amounts for other parameters are not returned.
    return {plus_sum, passive_sum, parameters[static_cast<size_t>(stat_index(*this))], base};
}

// ---- saved form
// -------------------------------------------------------------------------------------------------

void item_t::read(const tagged_node_t& array) {
    *this = item_t{};
    const tagged_node_t* id_node = array.at(0);
    // An id stored as another type is read as 0, which leaves the item without a record.
    const bool integer =
        id_node != nullptr && (id_node->scalar_type() == kTaggedInt || id_node->scalar_type() == kTaggedUint);
    id = integer ? tagged_to_int_or(*id_node, 0) : 0;
    flags = tagged_to_uint_or(array.at(1), 0);
    // Has to come before the stack is read, since the limit below comes from the record.
    refresh_info();
    // Equipment fields are stored only when their bit is set, so the cursor moves on just for
    // those present. The order owner, plus value, seals must match write().
    size_t cursor = 2;
    if (is_equipment()) {
        if ((flags & 0x02) != 0) owner = tagged_to_int_or(array.at(cursor++), 0);
        if ((flags & 0x04) != 0) plus_value = tagged_to_int_or(array.at(cursor++), 0);
        if ((flags & 0x40) != 0) {
            seals[0] = tagged_to_int_or(array.at(cursor++), 0);
            seals[1] = tagged_to_int_or(array.at(cursor++), 0);
        }
        // These bits describe the saved layout. Left in place they would keep equal pieces from
        // matching in stacks_with.
        flags &= ~0x46u;
    } else {
        stack = tagged_to_int_or(array.at(2), 0);
        // A count from a save is outside input: a stack above its item's limit would make
        // the unit-by-unit moves of the lists run for a very long time.
        if (info != nullptr && stack > stack_limit()) {
            WriteLogLine("Warning: item %d: saved stack %d exceeds its limit %d.", id, stack, stack_limit());
            stack = stack_limit();
        }
        // The fourth element is there only if it was not zero when written; without it the value
        // is 0.
        const tagged_node_t* rot_node = array.at(3);
        rot = rot_node != nullptr ? tagged_to_float(*rot_node, 0.0f) : 0.0f;
    }
}

void item_t::write(tagged_writer_t& array) const {
    array.put_int32(id);
    if (!is_equipment()) {
        array.put_uint32(flags);
        array.put_int32(stack);
        if (rot != 0.0f) array.put_float(rot);
        return;
    }
    const bool has_seals = seals[0] != 0 || seals[1] != 0;
    // The layout bits are set again from the current values. A worn piece with +2 and no seals
    // adds 0x06 and is written as id, flags, owner, plus value.
    const uint32_t saved = (flags & ~0x46u) | (owner != 0 ? 0x02u : 0u) | (plus_value != 0 ? 0x04u : 0u) |
                           (has_seals ? 0x40u : 0u);
    array.put_uint32(saved);
    if (owner != 0) array.put_int32(owner);
    if (plus_value != 0) array.put_int32(plus_value);
    if (has_seals) {
        array.put_int32(seals[0]);
        array.put_int32(seals[1]);
    }
}

void identify_item_id(int32_t id) {
    if (id == 0) return;
    const int32_t state = item_hooks::identification_state ? item_hooks::identification_state(id) : 0;
    // The hook is called only while the state is not yet 2, but the entries below are marked
    // either way.
    if (state != 2 && item_hooks::mark_identified) item_hooks::mark_identified(id);
    // Marks the entries of "items" alone; those in the other two lists keep their flags.
    for (item_t& item : items_list().modify_entries())
        if (item.id == id) item.set_identified(true);
}

// ---- the lists
// --------------------------------------------------------------------------------------------------

int32_t item_list_t::default_capacity() const {
    switch (kind_) {
        case item_list_kind::items:
            return config_table_get_int(0, 15);
        case item_list_kind::strage:
            return config_table_get_int(1, 50);
        case item_list_kind::delivery:
            break;
    }
    // -1 stands for no limit, because the room check reads the capacity as unsigned.
    return -1;
}

void item_list_t::clear_form() {
    items_.clear();
    capacity_ = default_capacity();
}

void item_list_t::read_form(const tagged_node_t& array) {
    const size_t count = array.size();
    const tagged_node_t* first = array.at(0);
    // The first element is the capacity; if it is missing or an array, the capacity becomes 0.
    capacity_ =
        first != nullptr && !first->is_array() ? static_cast<int32_t>(tagged_to_uint_or(*first, 0)) : 0;
    for (size_t i = 1; i < count; ++i) {
        const tagged_node_t* element = array.at(i);
        // Elements that are not arrays are skipped, so later entries move up.
        if (!element->is_array()) continue;
        item_t item;
        item.read(*element);
        items_.push_back(item);
    }
    // The delivery list has no limit, whatever number was stored.
    if (kind_ == item_list_kind::delivery) capacity_ = -1;
}

void item_list_t::write_form(tagged_writer_t& array) const {
    // A capacity of -1 is written as 4294967295 and becomes -1 again through the cast in
    // read_form.
    array.put_uint32(static_cast<uint32_t>(capacity_));
    for (const item_t& item : items_) {
        // Empty entries are not written, so positions after them are lower once the list is read
        // again.
        if (item.id == 0) continue;
        tagged_writer_t element = array.open_child_array();
        item.write(element);
    }
}

const std::vector<item_t>& item_list_t::entries() {
    // The saved form is parsed on first use, so readers go through here and not straight to
    // items_.
    ensure_parsed();
    return items_;
}

int32_t item_list_t::capacity() {
    ensure_parsed();
    return capacity_;
}

item_t* item_list_t::at(int32_t index) {
    ensure_parsed();
    // The pointer lasts until the list adds or erases an entry. Call modify() before writing
    // through it, since this function does not mark the list as changed.
    return in_range(items_, index) ? &items_[static_cast<size_t>(index)] : nullptr;
}

item_list_t& item_list_t::modify() {
    mark_changed();
    return *this;
}

std::vector<item_t>& item_list_t::modify_entries() {
    mark_changed();
    return items_;
}

void item_list_t::set_capacity(int32_t capacity) {
    mark_changed();
    // A limit given to the delivery list is ignored.
    capacity_ = kind_ == item_list_kind::delivery ? -1 : capacity;
}

result_id item_list_t::check_add(const item_t& item) {
    ensure_parsed();
    // Worked on as a copy, because the identification test may set a flag and the stack is used up
    // below.
    item_t copy = item;
    const int32_t k = copy.kind();
    if (copy.id == 0) return item_result::kInvalid;
    if (copy.info != nullptr && copy.info->game_id() != copy.id) return item_result::kInvalid;
    // The equipment flag and the record's kind must agree: 7 to 9 with it, 6, 10 or 11 without it.
    if (copy.is_equipment() ? (k < 7 || k > 9) : (k != 6 && k != 10 && k != 11)) return item_result::kInvalid;
    if (!copy.is_equipment() && copy.stack <= 0) return item_result::kInvalid;
    // A free place is enough for the whole item, whatever its stack. The cast makes -1 the largest
    // unsigned number.
    if (items_.size() < static_cast<uint32_t>(capacity_)) return item_result::kFits;
    // Neither equipment nor unidentified items join a stack, so a full list has no room for them.
    if (copy.is_equipment() || !copy.is_identified()) return item_result::kNoRoom;
    const int32_t limit = copy.stack_limit();
    for (const item_t& entry : items_) {
        if (!entry.stacks_with(copy)) continue;
        // A full list can still take units into matching stacks. With a limit of 10, entries of 8
        // and 9 take 2 and 1 of a stack of 3, and it fits. An entry above the limit counts as no
        // room.
        const int32_t room = std::max(limit - entry.count(), 0);
        copy.stack -= std::min(room, copy.stack);
        if (copy.stack == 0) return item_result::kFits;
    }
    return item_result::kNoRoom;
}

int32_t item_list_t::add(const item_t& item) {
    std::vector<item_t>& items = modify_entries();
    item_t copy = item;
    // These get an entry of their own even when an equal one exists. The capacity is not tested
    // here; check_add does that.
    if (copy.is_equipment() || !copy.is_identified()) {
        items.push_back(copy);
        return static_cast<int32_t>(items.size()) - 1;
    }
    int32_t last = -1;
    const int32_t limit = copy.stack_limit();
    for (size_t i = 0; i < items.size() && copy.stack > 0; ++i) {
        item_t& entry = items[i];
        if (!entry.stacks_with(copy)) continue;
        const int32_t room = std::max(limit - entry.stack, 0);
        const int32_t taken = std::min(room, copy.stack);
        if (taken == 0) continue;
        entry.stack += taken;
        copy.stack -= taken;
        last = static_cast<int32_t>(i);
    }
    // What the existing stacks could not take becomes one new entry. With a limit of 10, adding 5
    // to a stack of 8 gives 10 and a new 3, and the new index is returned. The result is -1 if
    // nothing was placed.
    if (copy.stack > 0) {
        items.push_back(copy);
        last = static_cast<int32_t>(items.size()) - 1;
    }
    return last;
}

result_id item_list_t::check_equipment(int32_t index) {
    const item_t* entry = at(index);
    if (entry == nullptr) return item_result::kOutside;
    if (!entry->is_equipment()) return item_result::kNotEquipment;
    return entry->is_equipped_and_bound() ? item_result::kBound : item_result::kFits;
}

result_id item_list_t::check_removable(int32_t index) {
    const item_t* entry = at(index);
    if (entry == nullptr) return item_result::kOutside;
    // Unlike check_equipment this accepts other items too, and refuses only a piece that is worn
    // and bound.
    return entry->is_equipped_and_bound() ? item_result::kBound : item_result::kFits;
}

result_id item_list_t::check_equip_conflict(const item_t& item, int32_t index, int32_t unit) {
    ensure_parsed();
    if (const result_id code = item.check_equippable(unit); code != item_result::kFits) return code;
    if (item.is_equipped_and_bound()) return item_result::kBound;
    const int32_t k = item.kind();
    for (size_t i = 0; i < items_.size(); ++i) {
        // The item's own place is skipped, so it cannot conflict with itself.
        if (static_cast<int32_t>(i) == index) continue;
        const item_t& other = items_[i];
        // A bound piece of the same kind on the unit cannot come off, so it blocks the new one.
        if (other.info != nullptr && other.kind() == k && other.owner == unit &&
            other.is_equipped_and_bound())
            return item_result::kBound;
    }
    return item_result::kFits;
}

result_id item_list_t::equip(int32_t index, int32_t unit, bool in_dungeon,
                             const binding_callback_t& binding_lifted) {
    ensure_parsed();
    if (!in_range(items_, index)) return item_result::kOutside;
    std::vector<item_t>& items = modify_entries();
    // Already worn by this unit: nothing changes, and flags and passives stay as they are.
    if (items[static_cast<size_t>(index)].owner == unit) return item_result::kDone;
    const int32_t k = items[static_cast<size_t>(index)].kind();
    // Takes off the unit's other pieces of the same kind. Bound ones stay on, which is why
    // check_equip_conflict exists to find them beforehand.
    for (size_t i = 0; i < items.size(); ++i) {
        item_t& other = items[i];
        if (static_cast<int32_t>(i) == index || other.owner != unit || other.kind() != k || other.is_bound())
            continue;
        other.owner = 0;
        invalidate();
    }
    item_t& item = items[static_cast<size_t>(index)];
    item.owner = unit;
    // Putting a piece on identifies it, in the dungeon or out of it.
    item.set_identified(true);
    // Outside the dungeon a binding is lifted here. Inside it, a piece that is neither bound nor
    // binding by its record is simply done.
    if (!in_dungeon || ((item.unit_flags() & kUnitBindsInDungeon) == 0 && !item.is_bound())) {
        item.flags &= ~kItemBound;
        invalidate();
        return item_result::kDone;
    }
    item.flags |= kItemBound;
    // The binding and the new passives are in place before the callback is asked, so it sees the
    // piece as worn and bound.
    invalidate();
    if (!binding_lifted || !binding_lifted()) return item_result::kDoneStaysBound;
    // Reached by index again and not through the reference taken before the callback ran.
    items[static_cast<size_t>(index)].flags &= ~kItemBound;
    invalidate();
    return item_result::kDone;
}

bool item_list_t::use_one(int32_t index, bool whole) {
    ensure_parsed();
    if (!in_range(items_, index)) return false;
    std::vector<item_t>& items = modify_entries();
    item_t& entry = items[static_cast<size_t>(index)];
    // True means the entry is still there. Equipment, a last unit or a whole stack is erased, and
    // the result is then false, the same as for an index outside the list.
    if (!whole && !entry.is_equipment() && entry.stack > 1) {
        --entry.stack;
        return true;
    }
    erase(index);
    return false;
}

bool item_list_t::erase(int32_t index) {
    ensure_parsed();
    if (!in_range(items_, index)) return false;
    std::vector<item_t>& items = modify_entries();
    item_t& entry = items[static_cast<size_t>(index)];
    // An equipped entry leaves the party's passives with it (bound or not).
    const bool worn = entry.owner != 0 && entry.is_equipment();
    if (worn && !entry.is_bound()) entry.owner = 0;
    items.erase(items.begin() + index);
    // Comes after the erase, so passives worked out anew no longer find the entry.
    if (worn) invalidate();
    return true;
}

result_id item_list_t::check_move(item_list_t& source, int32_t index) {
    if (&source == this) return item_result::kSameList;
    const item_t* entry = source.at(index);
    if (entry == nullptr) return item_result::kOutside;
    if (entry->is_equipment()) {
        if (const result_id code = source.check_equipment(index); code != item_result::kFits) return code;
    }
    if (const result_id code = source.check_removable(index); code != item_result::kFits) return code;
    item_t one = *entry;
    // Tests a single unit, so a fit says nothing about the rest of the stack. Taking the smaller
    // number leaves a stack of 0 as it is, and check_add then refuses it.
    if (!one.is_equipment()) one.stack = std::min(one.stack, 1);
    return check_add(one);
}

item_list_t::move_result_t item_list_t::move_units(item_list_t& source, int32_t index, bool all) {
    move_result_t result;
    // Moving within one list would shift the entry under the loop.
    if (&source == this) {
        result.source_remains = at(index) != nullptr;
        return result;
    }
    for (;;) {
        item_t* entry = source.at(index);
        if (entry == nullptr) {
            result.source_remains = false;
            break;
        }
        source.mark_changed();
        // Copied before the source changes, since erasing ends the life of the entry.
        item_t one = *entry;
        if (one.is_equipment()) {
            if (one.owner != 0) invalidate();
            // The piece arrives without an owner; a caller that wants it worn again has to equip
            // it.
            one.owner = 0;
        } else {
            one.stack = std::min(one.stack, 1);
        }
        // Takes one unit and leaves the entry in place; the last unit, like equipment, erases it.
        if (!entry->is_equipment() && entry->stack > 1) {
            --entry->stack;
            result.source_remains = true;
        } else {
            source.erase(index);
            result.source_remains = false;
        }
        result.received = add(one);
        // Must stop once the entry is gone, as the index may then name the one that followed it.
        // With all set, received is where the last unit landed.
        if (!all || !result.source_remains) break;
    }
    return result;
}

void merge_item_stacks(std::vector<item_t>& items) {
    // An id is filled up once, at its first entry below the limit, and then left alone.
    std::set<int32_t> finished;
    for (size_t i = 0; i < items.size(); ++i) {
        item_t& target = items[i];
        if (target.is_equipment() || !target.is_identified() || target.is_bound()) continue;
        const int32_t limit = target.stack_limit();
        if (target.stack >= limit || finished.count(target.id) != 0) continue;
        const int32_t id = target.id;
        // Kept as an index because erasing a source can shift the target, and the reference above
        // is not used past that point.
        size_t current = i;
        while (items[current].stack < limit) {
            // The last other entry of the id, identified and not bound.
            size_t source = items.size();
            for (size_t j = items.size(); j-- > 0;) {
                item_t& candidate = items[j];
                if (j == current || candidate.id != id || candidate.is_equipment() || candidate.is_bound() ||
                    !candidate.is_identified())
                    continue;
                source = j;
                break;
            }
            if (source == items.size()) break;
            // Units come from the last matching entry. With a limit of 10, stacks of 4, 5 and 7
            // become 10, 5 and 1.
            --items[source].stack;
            ++items[current].stack;
            if (items[source].stack <= 0) {
                items.erase(items.begin() + static_cast<ptrdiff_t>(source));
                // A source erased in front of the target moves the target down by one place.
                if (source < current) --current;
            }
        }
        finished.insert(id);
        i = current;
    }
}

int32_t item_list_t::find_equipped(int32_t unit, int32_t slot) {
    ensure_parsed();
    if (unit == 0 || slot < 0 || slot > 2) return -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const item_t& item = items_[i];
        // Slots 0, 1 and 2 stand for kinds 7, 8 and 9.
        if (item.info != nullptr && item.is_equipment() && item.owner == unit && item.kind() == 7 + slot)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t item_list_t::find_for_use(int32_t id, const std::function<bool(const item_t&)>& filter) {
    ensure_parsed();
    if (id == 0) return -1;
    const info::unitinf_t* record = find_unitinf(id);
    const bool equipment = record != nullptr && record->kind() >= 7 && record->kind() <= 9;
    int32_t best = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        item_t& item = items_[i];
        if (item.id != id) continue;
        if (equipment) {
            // For equipment the first entry that passes the filter is taken. The filter is not
            // asked for other items.
            if (!filter || filter(item)) return static_cast<int32_t>(i);
            continue;
        }
        if (!item.is_identified()) continue;
        // Prefers the smallest stack, and the first of equals: stacks of 5, 2 and 2 give index 1.
        // Unidentified entries are passed over.
        if (best < 0 || item.stack < items_[static_cast<size_t>(best)].stack) best = static_cast<int32_t>(i);
    }
    return best;
}

int32_t find_belongings_entry(int32_t id, int32_t extra, int32_t active_player) {
    item_list_t& items = items_list();
    // First looks for a piece nobody wears or the active player wears, then accepts one on another
    // unit. For items that are not equipment both searches give the same entry, since the filter
    // does not apply.
    const int32_t own = items.find_for_use(id, [&](const item_t& item) {
        return item.plus_value == extra && (item.owner == 0 || item.owner == active_player);
    });
    if (own >= 0) return own;
    return items.find_for_use(id, [extra](const item_t& item) { return item.plus_value == extra; });
}

item_list_t& items_list() {
    return game_data().items;
}
item_list_t& strage_list() {
    return game_data().strage;
}
item_list_t& delivery_list() {
    return game_data().delivery;
}

// ---- the selected item
// ---------------------------------------------------------------------------------------

void item_ref_t::set(item_list_t* new_list, int32_t new_index) {
    // An owned copy is freed here, so a caller still needing its contents must have copied them
    // before.
    copy.reset();
    if (new_list != nullptr && new_list->at(new_index) != nullptr) {
        list = new_list;
        index = new_index;
    } else {
        // A position without an entry selects nothing, which get() then reports as null.
        list = nullptr;
    }
}

void item_ref_t::clear() {
    copy.reset();
    list = nullptr;
    index = 0;
}

item_t* item_ref_t::get() {
    if (copy) return copy.get();
    // Looked up anew on each call. The selection remembers a position and not an item: after an
    // erase in front of it, the same index names another entry or none.
    return list != nullptr ? list->at(index) : nullptr;
}

item_ref_t& selected_item_ref() {
    // One instance serves the whole program, so a selection made anywhere replaces the previous
    // one.
    static item_ref_t ref;
    return ref;
}

void select_item(item_list_t* list, int32_t index) {
    selected_item_ref().set(list, index);
}

item_t* selected_item() {
    return selected_item_ref().get();
}

void clear_selected_item() {
    selected_item_ref().clear();
}

}  // namespace quenlow::data
