/*
 * Reads the range document into one lazily built table, looks records up by id and footprint size,
 * and turns a record into cell offsets for one facing or for all of them. Loading stores the
 * listed shapes first and then resolves the aliases, which may share their target's offsets. A
 * lookup goes through find_range, whose record is handed to the range_cells functions. Turned
 * facings, line-only copies and unions are computed when first asked for and written into the
 * records, even through const pointers. Record pointers stay valid only until drop_range_table
 * runs.
 */
#include "battle/ai/range_table.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <tuple>

#include "battle/ai/range_records.h"
#include "battle/unit/hold.h"
#include "battle/unit/unit.h"
#include "data/game_data.h"
#include "olib/odlDeserialize.h"
#include "olib/tagged_convert.h"

namespace quenlow::battle::logic {
namespace {

using stratum::cell_t;
using offsets_t = rangeinf_t::offsets_t;

// A null slot means "not loaded", which differs from a loaded table that is empty.
std::unique_ptr<range_table_t>& table_slot() {
    static std::unique_ptr<range_table_t> table;
    return table;
}

// Keys hold numbers as decimal text: an optional sign and the leading digits.
int32_t key_number(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // A number too long for 32 bits saturates instead of overflowing.
        if (value > int64_t{0xFFFFFFFF}) value = int64_t{0xFFFFFFFF};
    }
    // Negation is done unsigned, so "-2147483648" reaches the lowest int32 without signed
    // overflow. "-5" gives -5, "12ab" gives 12, and text without leading digits gives 0.
    const auto bits = static_cast<uint32_t>(value);
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

// The array is flat, x before z: [1, 0, 2, 0, 5] gives (1,0) and (2,0). An element that is no
// number becomes kUnsetCoord instead of being dropped, which keeps the later pairs aligned.
cell_list_t read_cells(const tagged_node_t* node) {
    cell_list_t cells;
    if (node == nullptr || !node->is_array()) return cells;
    const size_t pairs = node->size() / 2;  // a trailing odd element is ignored
    cells.reserve(pairs);
    for (size_t i = 0; i < pairs; ++i)
        cells.push_back({tagged_to_int_or(node->at(2 * i), stratum::kUnsetCoord),
                         tagged_to_int_or(node->at(2 * i + 1), stratum::kUnsetCoord)});
    return cells;
}

// Element 0 holds the flags, so the cells start at element 1. Two elements make one list for every
// facing; three or more make facings 0 and 1, from which append_range_cells derives the others.
// Elements after the third are not read.
std::shared_ptr<offsets_t> offsets_of_record(const tagged_node_t& array) {
    const size_t n = array.size();
    std::shared_ptr<offsets_t> offsets = make_range_offsets(n >= 3);
    if (n == 2) {
        offsets->plain[0] = read_cells(array.at(1));
        offsets->plain[1] = offsets->plain[0];
    } else if (n >= 3) {
        (*offsets->table)[0] = read_cells(array.at(1));
        (*offsets->table)[1] = read_cells(array.at(2));
    }
    // One element (flags only) is outside the format: no cells.
    return offsets;
}

// The facing table sits behind a unique_ptr, so it has to be cloned by hand. Filtering the copy
// then leaves the source's lists untouched.
std::shared_ptr<offsets_t> copy_offsets(const offsets_t& from) {
    auto copy = std::make_shared<offsets_t>();
    if (from.table) copy->table = std::make_unique<std::array<cell_list_t, 8>>(*from.table);
    copy->plain = from.plain;
    return copy;
}

// Removes the cells that keep rejects. With plain0 false the every-cell list is left alone, as the
// line-only variant needs.
template <class Keep>
void for_each_list(offsets_t& offsets, Keep&& keep, bool plain0) {
    auto filter = [&](cell_list_t& list) { std::erase_if(list, [&](const cell_t& c) { return !keep(c); }); };
    if (offsets.table)
        for (cell_list_t& list : *offsets.table) filter(list);
    if (plain0) filter(offsets.plain[0]);
    filter(offsets.plain[1]);
}

// Option bit 0 removes the cells under the user's own footprint. For volume 3 these are x and z
// from 0 to 2, so (2,2) goes while (3,0) and (-1,0) stay. Without the bit the result is still a
// separate copy.
std::shared_ptr<offsets_t> offsets_without_footprint(const offsets_t& offsets, uint32_t option,
                                                     int32_t volume) {
    auto copy = copy_offsets(offsets);
    if ((option & 1u) == 0) return copy;
    for_each_list(
        *copy,
        [volume](const cell_t& c) {
            if (volume == 1) return !(c.x == 0 && c.z == 0);
            return !(c.x >= 0 && c.x < volume && c.z >= 0 && c.z < volume);
        },
        true);
    return copy;
}

// An alias waits here until its target is in the table, since the document may name the target
// later. Its own volume and id are the key of the pending map.
struct pending_alias_t {
    int32_t target_id = 0;
    int32_t target_volume = 1;
    uint32_t option = 0;
};

// Passes repeat until one resolves nothing, because an alias may point to another alias. If 3
// points to 4 and 4 to the listed range 5, all of volume 1, the first pass skips 3 and resolves 4,
// and the second resolves 3.
void resolve_aliases(range_table_t& table, std::map<std::pair<int32_t, int32_t>, pending_alias_t>& pending) {
    struct cached_t {
        std::shared_ptr<offsets_t> offsets;
        uint32_t flags = 0;
    };
    // Aliases with the same target and the same low option byte get the same offsets object, so a
    // facing derived through one serves the others.
    std::map<std::tuple<int32_t, int32_t, uint8_t>, cached_t> cache;
    for (bool progress = true; progress && !pending.empty();) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const auto& [key, alias] = *it;
            const auto cache_key = std::make_tuple(alias.target_id, alias.target_volume,
                                                   static_cast<uint8_t>(alias.option & 0xFF));
            auto hit = cache.find(cache_key);
            if (hit == cache.end()) {
                const auto target = table.find({alias.target_volume, alias.target_id});
                if (target == table.end()) {
                    ++it;
                    continue;
                }
                cached_t value;
                // With a zero option byte the target's own offsets are shared; otherwise the alias
                // gets a filtered copy, because filtering in place would change the target too.
                value.offsets = (alias.option & 0xFF) == 0
                                    ? target->second.offsets
                                    : offsets_without_footprint(*target->second.offsets, alias.option,
                                                                target->second.volume);
                value.flags = target->second.flags;
                if ((alias.option & 2u) != 0) value.flags |= kRangeStrikeCheck;
                hit = cache.emplace(cache_key, std::move(value)).first;
            }
            rangeinf_t& entry = table[key];
            // An entry that already had offsets keeps its own low flag byte except bit 0x2; a new
            // entry contributes nothing.
            const uint32_t kept = entry.offsets ? entry.flags & 0xFDu : 0u;
            entry.volume = key.first;
            entry.id = key.second;
            entry.offsets = hit->second.offsets;
            entry.line_only.reset();
            // The target gives the upper flags and bit 0x2, but not the rest of the low byte.
            // Target flags 0x1005 with alias option 2 become 0x1007 above, and a new entry stores
            // 0x1002.
            entry.flags = (hit->second.flags & 0xFFFFFF02u) | kept;
            // Erasing comes last: key and alias are references into this element.
            it = pending.erase(it);
            progress = true;
        }
    }
    // What is left points nowhere, or in a circle.
}

// Outer keys are range ids and inner keys volumes, while the table is keyed (volume, id). Arrays
// are shapes and are stored at once; objects are aliases and wait until all shapes are in. Values
// of other kinds are skipped.
void load_into(range_table_t& table) {
    const data_document_t document = LoadDataDocument({"btRange", 0, false});
    const tagged_object_t* root = document.root.object();
    if (root == nullptr) return;
    std::map<std::pair<int32_t, int32_t>, pending_alias_t> pending;
    for (const auto& id_member : *root) {
        const tagged_object_t* volumes = id_member.value.object();
        if (volumes == nullptr) continue;
        const int32_t id = key_number(id_member.key.text());
        for (const auto& volume_member : *volumes) {
            const int32_t volume = key_number(volume_member.key.text());
            const tagged_node_t& value = volume_member.value;
            const std::pair<int32_t, int32_t> key{volume, id};
            if (value.is_array()) {
                rangeinf_t& record = table[key];
                record.id = id;
                record.volume = volume;
                record.flags = value.size() == 0 ? 0u : tagged_to_uint_or(value.at(0), 0u);
                record.offsets = offsets_of_record(value);
                record.line_only.reset();
            } else if (const tagged_object_t* alias = value.object()) {
                pending[key] = {tagged_to_int_or(alias->find("id"), 0),
                                tagged_to_int_or(alias->find("volume"), 1),
                                tagged_to_uint_or(alias->find("option"), 0u)};
            }
        }
    }
    resolve_aliases(table, pending);
}

// (3,0), (0,-2) and (2,-2) pass, (2,1) does not. The 64-bit widening matters because the absolute
// value of the lowest int32 does not fit in 32 bits.
bool on_a_line(const cell_t& c) {
    return c.x == 0 || c.z == 0 || std::abs(static_cast<int64_t>(c.x)) == std::abs(static_cast<int64_t>(c.z));
}

// Built once per record and kept in line_only. Only list 1 and the facings are filtered; list 0
// still holds every cell. If list 1 ends up empty it receives kFarOffset, so callers may meet that
// offset among the cells.
const offsets_t& line_only_offsets(const rangeinf_t& record) {
    if (!record.line_only) {
        auto copy = copy_offsets(*record.offsets);
        for_each_list(*copy, on_a_line, false);
        if (copy->plain[1].empty()) copy->plain[1].push_back(kFarOffset);
        record.line_only = std::move(copy);
    }
    return *record.line_only;
}

// Turns (or mirrors) the source facing's list into facing `dir`.
// Offsets come from outside: their arithmetic wraps instead of overflowing (an
// unset coordinate stays far off the floor either way).
int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrap_neg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

cell_list_t derive_direction(const cell_list_t& source, const rangeinf_t& record, int32_t dir) {
    cell_list_t out = source;
    const int32_t last = wrap_add(record.volume, -1);
    // Mirroring applies to the odd facings only. For volume 1, (2,-1) becomes (2,1) for facing 3,
    // (-2,1) for 5 and (-2,-1) for 7; a quarter turn would give (1,2) for facing 3.
    if ((record.flags & kRangeMirrorDiagonals) != 0 && dir % 2 == 1) {
        for (cell_t& c : out) {
            if (dir == 3 || dir == 5) c.z = wrap_add(last, wrap_neg(c.z));
            if (dir == 5 || dir == 7) c.x = wrap_add(last, wrap_neg(c.x));
        }
        return out;
    }
    // The number of quarter turns from the base facing: 0 for facings 0 and 1, up to 3 for 6 and
    // 7.
    const int32_t k = dir / 2;
    for (cell_t& c : out) {
        const cell_t v = c;
        if (k == 1) c = {wrap_neg(v.z), v.x};
        if (k == 2) c = {wrap_neg(v.x), wrap_neg(v.z)};
        if (k == 3) c = {v.z, wrap_neg(v.x)};
        // Offsets count from the top-left cell, so a turn moves a larger footprint off itself and
        // this shift brings it back. For volume 2 and facing 2, (0,-1) turns into (1,0) and shifts
        // to (2,0), just beside the footprint.
        if (record.volume > 1) {
            if (k == 1 || k == 2) c.x = wrap_add(c.x, last);
            if (k == 2 || k == 3) c.z = wrap_add(c.z, last);
        }
    }
    return out;
}

}  // namespace

range_table_t& load_ranges() {
    std::unique_ptr<range_table_t>& table = table_slot();
    if (!table) {
        // The data library knows no battle: the table joins its reset through a hook.
        auto& hooks = data::game_data_hooks::clear_game_caches;
        // Dropping the table leaves the hook installed, so a reload has to recognise it or the
        // list would grow each time. target() returns null for hooks holding another callable
        // type.
        const bool hooked = std::any_of(hooks.begin(), hooks.end(), [](const std::function<void()>& hook) {
            const auto* target = hook.target<void (*)()>();
            return target != nullptr && *target == &drop_range_table;
        });
        if (!hooked) hooks.push_back(&drop_range_table);
        // Installed before reading, so that a failed load leaves an empty table.
        table = std::make_unique<range_table_t>();
        load_into(*table);
    }
    return *table;
}

void drop_range_table() {
    table_slot().reset();
}

const rangeinf_t* find_range(const range_key_t& key, int32_t volume) {
    const range_table_t& table = load_ranges();
    const rangeinf_t* found = nullptr;
    // Tries the wanted size first, then smaller ones: for volume 3 with sizes 1 and 2 defined,
    // size 2 wins. A volume below 1 finds nothing.
    for (int32_t v = volume; v >= 1 && found == nullptr; --v)
        if (const auto it = table.find({v, key.id}); it != table.end()) found = &it->second;
    if (found == nullptr) return nullptr;

    if ((found->flags & kRangeByPartySize) != 0) {
        const size_t n = data::game_data().avalet.get().size();
        if (n != 1) {
            // Three entries select id + 2, and none counts as two, giving id + 1. If that id is
            // undefined, the base record stays.
            const int32_t m = n == 0 ? 2 : static_cast<int32_t>(n);
            if (const rangeinf_t* variant = find_range(range_key_t{key.id + m - 1, {}, false}, volume))
                found = variant;
        }
    }
    if ((found->flags & kRangeExtensible) != 0 && !key.extensions.empty()) {
        int64_t s = 0;
        for (const auto& [record, count] : key.extensions)
            if (record != nullptr) s += int64_t{record->read_i32(16)} * count;
        // The largest step wins: with id 40 and a sum of 3, ids 43, 42 and 41 are tried in turn.
        // Steps count from the requested id, not from the party-size variant, and the bare key
        // keeps the extension step from running again.
        for (int64_t k = s; k >= 1; --k)
            if (const rangeinf_t* larger =
                    find_range(range_key_t{static_cast<int32_t>(key.id + k), {}, false}, volume))
                return larger;
    }
    return found;
}

void append_range_cells(cell_list_t& out, const rangeinf_t* record, int32_t variant, int32_t dir) {
    if (record == nullptr || !record->offsets || dir < 0 || dir > 8) return;
    const offsets_t& source = variant == 1 ? line_only_offsets(*record) : *record->offsets;
    const size_t list = variant == 1 ? 1 : 0;
    if (!source.table) {
        out.insert(out.end(), source.plain[list].begin(), source.plain[list].end());
        return;
    }
    if (dir == 8) return;  // facings only
    std::array<cell_list_t, 8>& table = *source.table;
    // An empty facing means "not derived yet", since derivation keeps the number of cells. Even
    // facings come from list 0, odd ones from list 1.
    if (table[dir].empty() && dir >= 2 && !table[dir % 2].empty())
        table[dir] = derive_direction(table[dir % 2], *record, dir);
    out.insert(out.end(), table[dir].begin(), table[dir].end());
}

cell_list_t range_cells_for_direction(const rangeinf_t* record, int32_t variant, int32_t dir) {
    cell_list_t cells;
    append_range_cells(cells, record, variant, dir);
    sort_cells(cells);
    return cells;
}

cell_list_t range_cells_all_directions(const rangeinf_t* record, int32_t variant) {
    if (record == nullptr || !record->offsets) return {};
    cell_list_t& list = record->offsets->plain[variant == 1 ? 1 : 0];
    // Empty means "not computed"; kFarOffset marks a union found empty, so it is not rebuilt at
    // each call.
    if (list.empty()) {
        for (int32_t d = 0; d < 8; ++d) append_range_cells(list, record, variant, d);
        if (list.empty())
            list.push_back(kFarOffset);
        else
            sort_cells(list);
    }
    if (list.size() == 1 && list[0] == kFarOffset) return {};
    return list;
}

cell_list_t range_cells_of_id(int32_t id, int32_t variant, int32_t dir) {
    return range_cells_for_direction(find_range(range_key_t{id, {}, false}, 1), variant, dir);
}

bool is_carrying(const unit::unit_t& unit) {
    if (!unit.held_in.expired()) return false;
    return unit.hug != nullptr;
}

// The order of the tests decides: bit 0x04 beats 0x08, so a mode of 0x0C gives false. The unit's
// type counts only when neither bit is set.
bool attack_lines_only(const unit::unit_t& unit, const info::skillinf_t* record) {
    if (record == nullptr) return false;
    const uint8_t mode = record->raw[80];
    if ((mode & 0x04) != 0) return false;
    if ((mode & 0x08) != 0) return true;
    if ((record->raw[84] & 0x80) != 0) return false;
    if ((unit.flags() & unit::kTypePlayer) != 0) return false;
    if ((unit.flags() & unit::kTypeRankEnemy) != 0) return false;
    return true;
}

// Sorting must come first because std::unique drops only neighbouring duplicates. The row leads:
// (5,0) comes before (0,1).
void sort_cells(cell_list_t& cells) {
    std::sort(cells.begin(), cells.end(),
              [](const cell_t& a, const cell_t& b) { return std::tie(a.z, a.x) < std::tie(b.z, b.x); });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

}  // namespace quenlow::battle::logic
