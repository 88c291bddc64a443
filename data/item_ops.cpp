/*
 * Carries the item selection between the lists and moves, removes and re-equips entries. The
 * selection is one shared reference, either a list position or an owned copy, so operations that
 * add or erase entries have to set or clear it again. Changes to a game list go through modify()
 * or modify_entries(), while the dry run in can_store_all works on copies. Moves rest on
 * check_move() and move_units() of the lists, one unit at a time. Texts for equipped pieces are
 * built from the passives the piece grants to its wearer.
 */
#include "data/item_ops.h"

#include <array>
#include <functional>
#include <vector>

#include "data/bt_text_hooks.h"
#include "data/passives.h"
#include "data/record_types.h"

namespace quenlow::data {

namespace {

// The order matters: place i belongs to seal kind i + 3, to flag bit 0x400 << i in
// item_static_flags and to place i of kSealTexts. That is why 0x24000006 stands before 0x24000005.
constexpr std::array<int32_t, 7> kSealPassives = {0x24000001, 0x24000002, 0x24000003, 0x24000004,
                                                  0x24000006, 0x24000005, 0x24000008};

bool has_passive_as(const passive_map_t& map, int32_t passive_id, info::passive kind) {
    // The map is keyed by effect kind, so the range holds the entries of one kind and the id is
    // compared within it.
    const auto [first, last] = map.equal_range(kind);
    for (auto it = first; it != last; ++it)
        if (it->second.first.id == passive_id) return true;
    return false;
}

// An empty list of the kind without a capacity limit.
std::unique_ptr<item_list_t> scratch_list(item_list_kind kind) {
    auto list = std::make_unique<item_list_t>(kind);
    list->reset();
    // The room check compares the entry count with the capacity cast to unsigned, so -1 becomes
    // 4294967295 and there is room for further entries.
    list->set_capacity(-1);
    return list;
}

bool kept_on_unit(const item_t& entry, bool keep_equipped) {
    // A worn piece that is also bound is not kept: it takes the storage path, where check_move
    // refuses it.
    return keep_equipped && entry.is_equipment() && entry.owner != 0 && !entry.is_bound();
}

// Moves the entry one unit at a time; the first refusing check, or 0 when it left.
result_id move_unit_by_unit(item_list_t& destination, item_list_t& source, int32_t index) {
    // Units moved before a refusal stay in the destination. With a stack of 3 and room for 2, two
    // rounds succeed, the third returns the refusing code and one unit is left in the source.
    for (;;) {
        const item_t* entry = source.at(index);
        // An index without an entry counts as moved, so callers need no test of their own.
        if (entry == nullptr) return item_result::kFits;
        const int32_t before = entry->count();
        if (const result_id code = destination.check_move(source, index); code != item_result::kFits)
            return code;
        const item_list_t::move_result_t moved = destination.move_units(source, index, false);
        // Return before the index is read again: once the entry is erased, the same index may name
        // the entry that followed it.
        if (!moved.source_remains) return item_result::kFits;
        // A move that took nothing would loop for ever.
        if (source.at(index) == nullptr || source.at(index)->count() >= before)
            return item_result::kNotPossible;
    }
}

// What store_all remembers of a worn piece. Moving clears the owner and changes the position, so
// the piece has to be recognised later by id, plus value and seals.
struct saved_equipment_t {
    int32_t id = 0;
    int32_t owner = 0;
    int32_t plus_value = 0;
    std::array<int32_t, 2> seals{};
};

}  // namespace

int32_t selected_item_group() {
    item_ref_t& ref = selected_item_ref();
    // An owned copy is tested first because it has no list to compare.
    if (ref.copy) return -1;
    if (ref.list == &items_list()) return 1;
    if (ref.list == &strage_list()) return 2;
    if (ref.list == &delivery_list()) return 3;
    return 0;
}

uint32_t item_static_flags(const info::unitinf_t& record) {
    uint32_t flags = 0;
    const int32_t kind = record.kind();
    if (kind == 7 || kind == 8 || kind == 9) flags |= 0x1;
    const uint8_t byte68 = record.raw[68];
    if ((byte68 & 0x1) != 0) flags |= 0x10;
    if ((byte68 & 0x4) != 0) flags |= 0x20;
    if (kind == 7 || kind == 8) {
        item_t item;
        // A temporary item is built because the passives are looked up through an item. It carries
        // no seals, so the flags below come from the record alone.
        item.init_from_info(&record, 2);
        const passive_map_t map = item.record_passives();
        if (map.count(21) != 0) flags |= 0x100;
        if (has_passive_as(map, 0x24000014, 2)) flags |= 0x200;
        // Gives the bits that set_selected_item_flags reads as seals: place 0 yields 0x400 (kind
        // 3) and place 6 yields 0x10000 (kind 9).
        for (size_t i = 0; i < kSealPassives.size(); ++i)
            if (has_passive_as(map, kSealPassives[i], 2)) flags |= 0x400u << i;
    }
    return flags;
}

int32_t item_stack_init(const info::unitinf_t& record) {
    const int32_t kind = record.kind();
    return kind == 6 || kind == 10 || kind == 11 ? record.read_i32(28) : 1;
}

int32_t item_stack_limit(const info::unitinf_t& record) {
    const int32_t kind = record.kind();
    // The field is returned as read; item_t::stack_limit() raises its result to at least 1, this
    // function does not.
    return kind == 6 || kind == 10 || kind == 11 ? record.read_i32(24) : 1;
}

bool set_selected_item_flags(uint32_t flags) {
    item_ref_t& ref = selected_item_ref();
    item_t* target = ref.get();
    if (target == nullptr) return false;
    // The list is marked as changed before the entry is written, and the pointer is fetched again
    // afterwards. A copy belongs to no list and needs neither.
    if (!ref.copy && ref.list != nullptr) {
        ref.list->modify();
        target = ref.get();
    }
    if (!target->is_equipment()) {
        flags &= ~0x20u;
    } else {
        // Seals are emptied first, so the result depends on the given bits and not on earlier
        // seals.
        target->seals = {};
        static constexpr std::array<std::pair<uint32_t, int32_t>, 8> kSealBits = {{{0x100, 1},
                                                                                   {0x400, 3},
                                                                                   {0x800, 4},
                                                                                   {0x1000, 5},
                                                                                   {0x2000, 6},
                                                                                   {0x4000, 7},
                                                                                   {0x8000, 8},
                                                                                   {0x10000, 9}}};
        // Bits are applied in table order through the usual seal rules. On a one-slot weapon 0x500
        // places kind 1 and then replaces it by kind 3; with two slots both stay.
        for (const auto& [bit, kind] : kSealBits)
            if ((flags & bit) != 0) target->apply_seal(kind);
    }
    // Three sources are joined: the kept bits of the old value, bits 5, 7, 9 and 17 to 31 of the
    // new one, and nothing for the seal bits, which now live in the seals array.
    target->flags = (target->flags & kItemScriptKeptBits) | (flags & ~kItemScriptKeptBits & 0xFFFE02A0u);
    // Called after both seals and flags are final, so the party's passives are worked out again
    // from the finished piece.
    if ((target->flags & kItemEquipment) != 0 && selected_item_group() == 1) invalidate_party_passives();
    return true;
}

bool select_entry_number(item_list_t& list, int32_t n) {
    // Negative numbers select nothing either.
    if (n <= 0 || list.at(n - 1) == nullptr) {
        clear_selected_item();
        return false;
    }
    select_item(&list, n - 1);
    return true;
}

bool find_selected_in(item_list_t& list) {
    const item_t* selected = selected_item();
    if (selected == nullptr) {
        clear_selected_item();
        return false;
    }
    // The search compares with its own copy, independent of the selection that select_item
    // replaces. The first match wins: if the selected entry is at 4 and an equal one at 1, entry 1
    // becomes selected.
    const item_t wanted = *selected;
    const std::vector<item_t>& entries = list.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].stacks_with(wanted)) {
            select_item(&list, static_cast<int32_t>(i));
            return true;
        }
    }
    clear_selected_item();
    return false;
}

bool remove_items_by_id(int32_t id, int32_t n) {
    // Cleared even when nothing is removed, because erasing shifts the positions a selection
    // refers to.
    clear_selected_item();
    if (id == 0 || n <= 0) return false;
    std::vector<item_t>& items = items_list().modify_entries();
    bool erased = false;
    // Searches again from the end after an erased entry, since positions have changed. The
    // remaining n is shared by both passes below.
    auto take_from = [&](const std::function<bool(const item_t&)>& eligible) {
        while (n > 0) {
            size_t found = items.size();
            for (size_t i = items.size(); i-- > 0;) {
                if (items[i].id == id && eligible(items[i])) {
                    found = i;
                    break;
                }
            }
            if (found == items.size()) return;
            item_t& entry = items[found];
            // Takes units down to a stack of 1 and leaves the last one to the erase below. With a
            // stack of 3, n = 5 erases the entry and leaves 2 to remove; n = 2 leaves a stack of
            // 1, and no entry is erased.
            while (!entry.is_equipment() && entry.stack > 1 && n > 0) {
                --entry.stack;
                --n;
            }
            if (n <= 0) return;
            if (entry.is_equipment() && entry.owner != 0 && !entry.is_bound()) {
                entry.owner = 0;
                invalidate_party_passives();
            }
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(found));
            --n;
            erased = true;
        }
    };
    // The first pass passes over worn equipment; the second accepts what is left, so worn pieces
    // go when nothing else of the id remains.
    take_from([](const item_t& e) { return !(e.is_equipment() && e.owner != 0); });
    take_from([](const item_t&) { return true; });
    return erased;
}

result_id can_add_selected(item_list_t& list) {
    item_ref_t& ref = selected_item_ref();
    if (ref.copy) {
        // A copy still marked as worn is refused, since add() would put it into the list with its
        // owner.
        if (ref.copy->is_equipment() && ref.copy->owner != 0) return item_result::kInvalid;
        // The copy is checked with its whole stack, while a list entry below is checked for a
        // single unit.
        return list.check_add(*ref.copy);
    }
    if (ref.list == nullptr || ref.get() == nullptr) return 2;
    return list.check_move(*ref.list, ref.index);
}

bool add_selected_to(item_list_t& list) {
    item_ref_t& ref = selected_item_ref();
    if (ref.copy) {
        // Taken by value because select_item frees the owned copy. The selection then names the
        // entry that received it.
        const item_t copy = *ref.copy;
        const int32_t landed = list.add(copy);
        select_item(&list, landed);
        return true;
    }
    if (ref.list == nullptr || ref.get() == nullptr) {
        clear_selected_item();
        return false;
    }
    item_list_t& source = *ref.list;
    source.modify();
    list.modify();
    // Moves one unit without testing for room; can_add_selected is the test to call before.
    const item_list_t::move_result_t moved = list.move_units(source, ref.index, false);
    select_item(&list, moved.received);
    return true;
}

namespace {

counted_string_t battle_text(int32_t group, int32_t id) {
    return bt_text_hooks::get_text_variant ? bt_text_hooks::get_text_variant(group, id, 1)
                                           : counted_string_t{};
}

void append_text(counted_string_t& out, const counted_string_t& text) {
    // The comma goes in front, so texts follow an item name directly, and an empty text leaves no
    // stray comma.
    if (text.empty()) return;
    out.append(counted_string_t::from_cstr(","));
    out.append(text);
}

// The first character of a Shift-JIS text (a double-byte character counts as one).
counted_string_t first_character(const counted_string_t& text) {
    const std::string whole = text.to_std_string();
    if (whole.empty()) return text;
    const auto lead = static_cast<uint8_t>(whole[0]);
    // Bytes 0xA1 to 0xDF are single-byte characters in Shift-JIS and stay out of both ranges. A
    // lone lead byte is returned as one byte.
    const bool wide = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    return counted_string_t::from_std_string(whole.substr(0, wide && whole.size() > 1 ? 2 : 1));
}

counted_string_t effect_list(const item_t& item, int32_t unit) {
    counted_string_t out;
    const passive_map_t passives = item.granted_passives(unit, false);
    if (passives.count(21) != 0) append_text(out, battle_text(0, 272));
    if (has_passive_as(passives, 0x24000014, 2)) append_text(out, battle_text(0, 328));
    if (has_passive_as(passives, 0x24000014, 3)) append_text(out, battle_text(0, 328));
    // Runs parallel to kSealPassives, so 334 and 333 are swapped just as the ids are.
    static constexpr std::array<int32_t, 7> kSealTexts = {329, 330, 331, 332, 334, 333, 335};
    const std::map<int32_t, uint32_t> kind2 = item.effect_totals(2, unit, false);
    const std::map<int32_t, uint32_t> kind3 = item.effect_totals(3, unit, false);
    for (size_t i = 0; i < kSealPassives.size(); ++i) {
        const counted_string_t text = battle_text(0, kSealTexts[i]);
        // A passive under effect kinds 2 and 3 is listed for both totals, and its text is repeated
        // by the count, so a doubled seal shows twice.
        for (const auto* totals : {&kind2, &kind3}) {
            const auto it = totals->find(kSealPassives[i]);
            // The count comes from record data: a few repeats at most are shown.
            const uint32_t count = it == totals->end() ? 0 : std::min<uint32_t>(it->second, 64);
            for (uint32_t n = 0; n < count; ++n) append_text(out, text);
        }
    }
    if (passives.count(19) != 0) append_text(out, battle_text(0, 269));
    const auto [first, last] = passives.equal_range(57);
    for (auto it = first; it != last; ++it) {
        const info::passiveinf_t* record = it->second.first.record;
        // Entries without a record, or with neither value nor rate above zero, add no text.
        if (record == nullptr || !(record->value() > 0.0f || record->rate() > 0.0f)) continue;
        const counted_string_t name = battle_text(1, record->parameter(0));
        append_text(out, format_one_string(battle_text(0, 270), first_character(name)));
    }
    if (passives.count(20) != 0) append_text(out, battle_text(0, 271));
    if ((item.unit_flags() & 0x4) != 0) append_text(out, battle_text(0, 268));
    if (item.is_equipment() && item.is_bound()) append_text(out, battle_text(0, 274));
    return out;
}

}  // namespace

counted_string_t format_one_string(const counted_string_t& format, const counted_string_t& argument) {
    const std::string text = format.to_std_string();
    std::string out;
    bool used = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '%') {
            out += '%';
        } else if (next == 's' && !used) {
            out += argument.to_std_string();
            used = true;
        } else {
            // A second "%s", another conversion or a "%" at the end gives the format back
            // untouched, dropping what was built. "%s 100%%" with "A" gives "A 100%".
            return format;
        }
        ++i;
    }
    return counted_string_t::from_std_string(out);
}

counted_string_t equipped_item_name(int32_t kind, int32_t unit, bool short_form, bool decorated) {
    for (const item_t& entry : items_list().entries()) {
        // The test for owner 0 keeps unit 0 from matching pieces nobody wears.
        if (!entry.is_equipment() || entry.owner != unit || entry.owner == 0 || entry.kind() != kind)
            continue;
        // Equal variants (3, 3 or 8, 8) make item_display_name put a "-" between first seal and
        // name; the long form's 5, 3 and 10, 8 leave it out.
        counted_string_t name = short_form ? item_display_name(entry, 0, 3, 8, 3, 8, false, false, false)
                                           : item_display_name(entry, 0, 5, 10, 3, 8, false, false, false);
        if (!decorated) return name;
        if ((kind == 7 || kind == 8) && entry.plus_value != 0) name.append_format("%+d", entry.plus_value);
        name.append(effect_list(entry, unit));
        return name;
    }
    return {};
}

std::unique_ptr<item_list_t> copy_item_list(item_list_t& list) {
    auto copy = std::make_unique<item_list_t>(list.kind());
    copy->reset();
    copy->modify_entries() = list.entries();
    // The capacity is copied too, so a trial on the copy meets the same limit as the real list.
    copy->set_capacity(list.capacity());
    return copy;
}

int32_t can_store_all(bool keep_equipped) {
    const std::unique_ptr<item_list_t> items = copy_item_list(items_list());
    if (items->size() == 0) return 0;
    const std::unique_ptr<item_list_t> strage = copy_item_list(strage_list());
    const std::unique_ptr<item_list_t> scratch = scratch_list(item_list_kind::items);
    // Walks from the end because an emptied entry is erased, which would shift later positions
    // under a forward walk.
    for (int32_t i = items->size() - 1; i >= 0; --i) {
        const item_t* entry = items->at(i);
        if (entry == nullptr) continue;
        // A negative stack ends the walk; what is still in the list then makes the result -1.
        if (!entry->is_equipment() && entry->stack < 0) break;
        item_list_t& destination = kept_on_unit(*entry, keep_equipped) ? *scratch : *strage;
        if (const result_id code = move_unit_by_unit(destination, *items, i); code != item_result::kFits)
            return code;
    }
    return items->size() == 0 ? 0 : -1;
}

bool store_all(bool keep_equipped) {
    item_list_t& items = items_list();
    item_list_t& strage = strage_list();
    items.modify();
    strage.modify();
    const std::unique_ptr<item_list_t> kept = scratch_list(item_list_kind::items);
    std::vector<saved_equipment_t> saved;
    for (int32_t i = items.size() - 1; i >= 0; --i) {
        const item_t* entry = items.at(i);
        if (entry == nullptr) continue;
        if (!entry->is_equipment() && entry->stack < 0) break;
        if (kept_on_unit(*entry, keep_equipped)) {
            // Saved before the move, which clears the owner and erases the entry.
            saved.push_back({entry->id, entry->owner, entry->plus_value, entry->seals});
            move_unit_by_unit(*kept, items, i);
        } else {
            move_unit_by_unit(strage, items, i);
        }
    }
    // Measured before the kept pieces return, so they do not count against the result.
    const bool emptied = items.size() == 0;

    // Tried in this order; the delivery list has no capacity limit and takes what the first two
    // refuse.
    item_list_t* const destinations[] = {&items, &strage, &delivery_list()};
    delivery_list().modify();
    // The first walk filled this list in reverse, so walking it backwards returns the pieces in
    // their old order.
    for (int32_t i = kept->size() - 1; i >= 0; --i) {
        for (item_list_t* destination : destinations)
            if (move_unit_by_unit(*destination, *kept, i) == item_result::kFits && kept->at(i) == nullptr)
                break;
    }

    using match_t = std::function<bool(const saved_equipment_t&, const item_t&)>;
    // From strict to loose: plus value and seals, then seals alone, then plus value alone. A pass
    // runs over the whole saved list before the next, so a loose match cannot take a piece that
    // another saved entry fits exactly.
    const match_t passes[] = {
        [](const saved_equipment_t& s, const item_t& e) {
            return s.plus_value == e.plus_value && s.seals == e.seals;
        },
        [](const saved_equipment_t& s, const item_t& e) { return s.seals == e.seals; },
        [](const saved_equipment_t& s, const item_t& e) { return s.plus_value == e.plus_value; },
    };
    for (const match_t& match : passes) {
        for (auto it = saved.begin(); it != saved.end();) {
            const std::vector<item_t>& entries = items.entries();
            int32_t found = -1;
            for (size_t i = 0; i < entries.size(); ++i) {
                // Asking for owner 0 keeps two equal saved pieces from claiming the same entry.
                if (entries[i].id == it->id && entries[i].owner == 0 && match(*it, entries[i])) {
                    found = static_cast<int32_t>(i);
                    break;
                }
            }
            if (found < 0) {
                ++it;
                continue;
            }
            items.equip(found, it->owner, false, {});
            it = saved.erase(it);
        }
    }
    // Positions have changed throughout, so an old selection could name another item.
    clear_selected_item();
    return emptied;
}

}  // namespace quenlow::data
