/*
 * Orders an item vector in place by a numeric key, after merging its stacks. Keys 110 to 118 sort
 * the whole list with comparisons built on a shared base order, keys 119 to 134 bring one group to
 * the front, and 109 shuffles. The comparisons read the active player and status from two
 * file-level variables, which are set before the key is handled and cleared at the end, so sorts
 * must not overlap. The sorts are stable: items that compare equal keep their earlier order.
 */
#include "camp/itemlike/sort_items.h"

#include <algorithm>
#include <regex>
#include <string>

#include "camp/viewers/descriptions.h"
#include "data/formulas.h"
#include "data/items.h"
#include "data/record_tables.h"
#include "data/record_types.h"
#include "olib/float_utils.h"
#include "olib/text_convert.h"
#include "olib/xorshift.h"

namespace quenlow::camp {

namespace sort_items_local {

using item_t = data::item_t;

// Stands in for the kind and number of an item without info, so that it sorts behind items with
// ordinary values.
constexpr int32_t kMissing = 0x7FFFFFFF;
// Larger than an ordinary owner's rank, so items without an owner come last.
constexpr int32_t kNoOwnerRank = 0x7FFFFFFD;

// The player whose equipment leads, for the duration of one sort.
int32_t sort_player = 0;
// Borrowed from the caller of sort_items for one call; while it is null the comparisons use a
// default status.
const base_status_t* sort_status = nullptr;

int32_t kind_of(const item_t& item) {
    return item.info ? item.info->kind() : kMissing;
}
// For kind 7 the stack limit field is read as a set of type bits; keys 121 to 125 test them one by
// one.
uint32_t weapon_type(const item_t& item) {
    return item.info ? static_cast<uint32_t>(item.info->stack_limit_field()) : 0u;
}
int32_t sort_number(const item_t& item) {
    return item.info ? item.info->file_order() : kMissing;
}
int32_t seals(const item_t& item) {
    return item.seal_count_with_flag();
}
const info::skillinf_t* effect_of(const item_t& item) {
    return find_skillinf_by_value(item.id);
}
// An item with no effect record gives 0, so it matches neither kind 2 nor kind 3 in the tests
// below.
int32_t effect_kind(const info::skillinf_t* effect) {
    return effect ? effect->word28() : 0;
}
int32_t effect_subtype(const info::skillinf_t* effect) {
    return effect ? effect->read_i32(32) : 0;
}

int64_t owner_rank(const item_t& item) {
    if (!item.is_equipment() || item.owner == 0) return kNoOwnerRank;
    // For player 3, gear owned by 3 ranks 3 and gear owned by 1 ranks 1 + 32767 = 32768, so the
    // active player's gear leads and the others follow by owner. The sum is made in 64 bits and
    // cannot overflow.
    return static_cast<int64_t>(item.owner) + (item.owner == sort_player ? 0 : 0x7FFF);
}

// Decided for every item before the sort (and cached in it); an empty entry counts as
// unidentified.
bool identified(const item_t& item) {
    return item.id != 0 && item.is_identified();
}

int64_t stat_sum(const item_t& item) {
    data::stat_quad_t gives{};
    item.add_equipment_stats(gives, sort_status ? *sort_status : base_status_t{}, nullptr);
    int64_t sum = 0;
    // Each stat is rounded before it is added, so sums are compared as whole numbers: 1.4 and 1.4
    // add up to 2, not 3.
    for (double v : gives) sum += static_cast<int64_t>(round_half_even(v));
    return sum;
}

int sign(double d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// The unit comparison: what the items do, when both are identified.
int effect_cmp(const item_t& a, const item_t& b) {
    const bool ae = a.is_equipment(), be = b.is_equipment();
    const int32_t ak = kind_of(a), bk = kind_of(b);
    // Two pieces of equipment, or two items of kind 6, are compared by their stat sums alone; the
    // effect and group tests below are not reached.
    if ((ae && be) || (ak == 6 && bk == 6)) {
        const int64_t sa = stat_sum(a), sb = stat_sum(b);
        return sa < sb ? -1 : (sa > sb ? 1 : 0);
    }
    const info::skillinf_t* ea = effect_of(a);
    const info::skillinf_t* eb = effect_of(b);
    const base_status_t status = sort_status ? *sort_status : base_status_t{};
    // Strengths are compared just between effects of one kind, and for kind 3 of one subtype too;
    // other pairs fall through to the group order.
    if (!ae && !be && ea && eb && effect_kind(ea) == effect_kind(eb)) {
        if (effect_kind(ea) == 2) return sign(recovery_amount(*ea, status) - recovery_amount(*eb, status));
        if (effect_kind(ea) == 3 && effect_subtype(ea) == effect_subtype(eb))
            return sign(effect_strength(*ea, status) - effect_strength(*eb, status));
    }
    // Group order for items that do different things: kind 7 goes last, kind 6 before it, then
    // other equipment, and the remaining items first.
    const bool aw = ak == 7, bw = bk == 7;
    if (aw != bw) return aw ? 1 : -1;
    if ((ak == 6) != (bk == 6)) return ak == 6 ? 1 : -1;
    if (ae != be) return ae ? 1 : -1;
    return 0;
}

// The common item comparison.
bool base_less(const item_t& a, const item_t& b, bool ia, bool ib) {
    const int32_t ak = kind_of(a), bk = kind_of(b);
    if (ak != bk) return ak < bk;
    if (ak == 7) {
        const uint32_t at = weapon_type(a), bt = weapon_type(b);
        if (at != bt) return at < bt;
    }
    // Two unidentified items stop here and tie, so their stats and effects do not influence the
    // order.
    if (!ia) return false;
    if (!ib) return true;
    if (a.is_equipment() && b.is_equipment()) {
        const int64_t ra = owner_rank(a), rb = owner_rank(b);
        if (ra != rb) return ra < rb;
        const int32_t sa = seals(a), sb = seals(b);
        if (sa != sb) return sa > sb;
    }
    const int e = effect_cmp(a, b);
    if (e != 0) return e < 0;
    if (!a.is_equipment() && !b.is_equipment()) return a.count() > b.count();
    return false;
}

bool sorted_less(const item_t& a, const item_t& b, bool ia, bool ib) {
    const int32_t na = sort_number(a), nb = sort_number(b);
    if (na != nb) return na < nb;
    return base_less(a, b, ia, ib);
}

// Ownership comes before everything else, so gear in use stays on top. Items of different classes
// are ordered by number even when unidentified; within a class an identified item goes first and
// two unidentified ones tie.
bool default_less(const item_t& a, const item_t& b) {
    const int64_t ra = owner_rank(a), rb = owner_rank(b);
    if (ra != rb) return ra < rb;
    const bool ia = identified(a), ib = identified(b);
    if (ia && ib) return sorted_less(a, b, true, true);
    if (a.info && b.info && a.info->item_class() != b.info->item_class())
        return sorted_less(a, b, true, true);
    return ia && !ib;
}

// The proper name without icon, level or colours. The names come from Shift-JIS text,
// which holds no character beyond the basic plane, so wide text orders them as UTF-16
// code units would.
std::wstring plain_name(const item_t& item) {
    // Removes bracketed runs of hex digits, empty brackets included: "[FF0000]Sword[]" becomes
    // "Sword". Brackets around other characters stay. The pattern is static because compiling a
    // regex for each item would be slow.
    static const std::wregex colour_tag(L"\\[[0123456789abcdefABCDEF]*\\]");
    return std::regex_replace(ToWide(proper_item_name(item, false)), colour_tag, L"");
}

int32_t sale_price(const item_t& item) {
    return item.info ? data::item_sell_price(item.info, &item) : 0;
}

// Keys 111 to 118: identified items first, then the key, ties by the common order.
template <class Cmp>
bool keyed_less(const item_t& a, const item_t& b, Cmp key_cmp) {
    const bool ia = identified(a), ib = identified(b);
    if (!ia) return false;
    if (!ib) return true;
    const int c = key_cmp(a, b);
    if (c != 0) return c < 0;
    return base_less(a, b, true, true);
}

template <class T>
int compare(const T& x, const T& y) {
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Sorts just the first `end` items; move_to_front uses this to leave the rest of the list as it
// is.
template <class Less>
void stable_sort_range(std::vector<item_t>& items, std::size_t end, Less less) {
    std::stable_sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const item_t& a, const item_t& b) { return less(a, b); });
}

// Moves the matching items to the front (stably); with `reorder`, the front run up to
// the end of the matching block is then sorted by the default order.
template <class Match>
void move_to_front(std::vector<item_t>& items, Match match, bool reorder) {
    // Takes M N M N N, with M matching: the run is 1 and the last match is at 2, so the range [1,
    // 3) is partitioned into M N. The list becomes M M N N N, and with `reorder` its first two
    // items are sorted.
    std::size_t run = 0;
    while (run < items.size() && match(items[run])) ++run;
    std::size_t last = items.size();
    for (std::size_t i = items.size(); i-- > run;)
        if (match(items[i])) {
            last = i;
            break;
        }
    // The size serves as "no match beyond the run": the matches are already in front, or there are
    // none, and nothing has to move.
    if (last == items.size()) {
        if (reorder) stable_sort_range(items, run, default_less);
        return;
    }
    auto first = items.begin() + static_cast<std::ptrdiff_t>(run);
    auto end = items.begin() + static_cast<std::ptrdiff_t>(last + 1);
    auto block_end = std::stable_partition(first, end, match);
    if (reorder) stable_sort_range(items, static_cast<std::size_t>(block_end - items.begin()), default_less);
}

bool category_06_with(const item_t& item, uint32_t bits) {
    const auto id = static_cast<uint32_t>(item.id);
    // The top byte must be 06 and bits 20 to 23 must equal `bits` exactly: 0x06100005 fits
    // 0x00100000 but not 0.
    return (id >> 24) == 0x06 && (id & 0x00F00000u) == bits;
}

void shuffle(std::vector<item_t>& items) {
    Xorshift::xorshift_t<64> engine;
    // Fisher-Yates from the back: position i - 1 gets one of the first i items, itself included,
    // and is then final. Lists of none or one draw nothing.
    for (std::size_t i = items.size(); i > 1; --i) {
        const uint64_t bound = i;
        // Rejection keeps the draw uniform.
        const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % bound);
        uint64_t r = engine();
        while (r >= limit) r = engine();
        std::swap(items[i - 1], items[static_cast<std::size_t>(r % bound)]);
    }
}

}  // namespace sort_items_local

// The flags are tested in a fixed order and the first one set wins, so 0x10 hides the others. With
// 0x08, a base of 20, status[0] of 30 and a rate of 1.5, the result is (15 + 20) * 1.5 = 52.5.
double recovery_amount(const info::skillinf_t& effect, const base_status_t& status) {
    const uint8_t flags = effect.raw[84];
    const double rate = effect.read_f32(52), base = effect.read_f32(56);
    double v;
    if (flags & 0x10)
        v = base;
    else if (flags & 0x04)
        v = base + status[0];
    else if (flags & 0x08)
        v = status[0] * 0.5 + base;
    else if (flags & 0x02)
        v = base + status[3];
    else
        v = base + status[1];
    // The inner minimum applies before the rate and the outer one after it, so a negative base or
    // a rate below 1 still gives at least 1.
    return std::max(1.0, std::max(1.0, v) * rate);
}

double effect_strength(const info::skillinf_t& effect, const base_status_t& status) {
    const int32_t index = effect.read_i32(36);
    // The stored index counts from 1; outside 1 to 4 no status value takes part. With index 2,
    // status[1] of 40, rate 0.5, base 10 and factor 2 the result is (20 + 10) * 2 = 60.
    const double s = index >= 1 && index <= 4 ? status[static_cast<std::size_t>(index - 1)] : 0.0;
    const double rate = effect.read_f32(52), base = effect.read_f32(56), factor = effect.read_f32(60);
    return std::max(1.0, (rate * s + base) * factor);
}

void sort_items(std::vector<data::item_t>& items, int32_t key, int32_t player, const base_status_t& status) {
    using namespace sort_items_local;
    // Merging comes before the key check, so a key outside 109 to 134 still merges the stacks and
    // leaves the sorting out.
    data::merge_item_stacks(items);
    if (key < 109 || key > 134) return;
    for (item_t& item : items)
        if (item.id != 0) item.is_identified();
    sort_player = player;
    sort_status = &status;
    // Taken after the merge, which can change the number of items.
    const std::size_t all = items.size();
    switch (key) {
        case 109:
            shuffle(items);
            break;
        case 110:
            stable_sort_range(items, all, default_less);
            break;
        case 111:
        case 112: {
            const bool up = key == 111;
            stable_sort_range(items, all, [up](const item_t& a, const item_t& b) {
                return keyed_less(a, b, [up](const item_t& x, const item_t& y) {
                    return up ? compare(sort_number(x), sort_number(y))
                              : compare(sort_number(y), sort_number(x));
                });
            });
            break;
        }
        case 113:
        case 114:
            // The names are built once per item, not once per comparison.
            {
                const bool up = key == 113;
                std::vector<std::pair<std::wstring, item_t>> named;
                named.reserve(all);
                for (item_t& item : items) named.emplace_back(plain_name(item), item);
                std::stable_sort(named.begin(), named.end(), [up](const auto& a, const auto& b) {
                    // The comparison ignores its two items and uses the names captured from the
                    // enclosing pairs, so keyed_less can be shared with the other keys.
                    return keyed_less(a.second, b.second, [&](const item_t&, const item_t&) {
                        const int order =
                            a.first.compare(b.first) < 0 ? -1 : (b.first.compare(a.first) < 0 ? 1 : 0);
                        return up ? order : -order;
                    });
                });
                // The sort worked on copies, so the items are written back in their new order; the
                // count has not changed since the copies were made.
                for (std::size_t i = 0; i < all; ++i) items[i] = named[i].second;
            }
            break;
        case 115:
        case 116: {
            const bool up = key == 115;
            stable_sort_range(items, all, [up](const item_t& a, const item_t& b) {
                return keyed_less(a, b, [up](const item_t& x, const item_t& y) {
                    return up ? compare(sale_price(x), sale_price(y)) : compare(sale_price(y), sale_price(x));
                });
            });
            break;
        }
        case 117:  // both effect keys put the smaller effect first
        case 118:
            stable_sort_range(items, all, [](const item_t& a, const item_t& b) {
                return keyed_less(a, b, [](const item_t& x, const item_t& y) { return effect_cmp(x, y); });
            });
            break;
        case 119:
            // With `true` the gathered items are also put in default order; the items behind them
            // keep their relative order.
            move_to_front(
                items, [](const item_t& i) { return i.is_equipment(); }, true);
            break;
        case 120:
            move_to_front(
                items, [](const item_t& i) { return kind_of(i) == 7; }, true);
            break;
        case 121:
        case 122:
        case 123:
        case 124:
        case 125: {
            // Key 121 tests bit value 1, 123 tests 4 and 125 tests 16.
            const uint32_t bit = 1u << (key - 121);
            move_to_front(
                items, [bit](const item_t& i) { return kind_of(i) == 7 && (weapon_type(i) & bit) != 0; },
                true);
            break;
        }
        case 126:
            move_to_front(
                items, [](const item_t& i) { return kind_of(i) == 8; }, true);
            break;
        case 127:
            move_to_front(
                items, [](const item_t& i) { return kind_of(i) == 9; }, true);
            break;
        case 128:
            // From here on the group is moved without being sorted, so an order made by an earlier
            // key survives inside it.
            move_to_front(
                items, [](const item_t& i) { return kind_of(i) == 6; }, false);
            break;
        case 129:
            move_to_front(
                items, [](const item_t& i) { return effect_kind(effect_of(i)) == 2; }, false);
            break;
        case 130:
            move_to_front(
                items,
                [](const item_t& i) {
                    const info::skillinf_t* e = effect_of(i);
                    return effect_kind(e) == 3 && effect_subtype(e) == 23;
                },
                false);
            break;
        case 131:
            move_to_front(
                items, [](const item_t& i) { return category_06_with(i, 0); }, false);
            break;
        case 132:
            move_to_front(
                items, [](const item_t& i) { return category_06_with(i, 0x00100000u); }, false);
            break;
        case 133:
            move_to_front(
                items, [](const item_t& i) { return category_06_with(i, 0x00200000u); }, false);
            break;
        case 134:
            move_to_front(
                items, [](const item_t& i) { return (static_cast<uint32_t>(i.id) >> 24) == 0x08; }, false);
            break;
        default:
            break;
    }
    // The status belongs to the caller, so the pointer must not outlive this call.
    sort_status = nullptr;
    sort_player = 0;
}

}  // namespace quenlow::camp
