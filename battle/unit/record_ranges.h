// The run of records that share one id in a table sorted by id (a skill's head and
// action records, the effects of one passive, the remover pairs of one skill).
#pragma once

#include <cstdint>
#include <utility>

namespace quenlow::info {
struct skillinf_t;
}

namespace quenlow::battle::unit {

template <class R>
struct record_range_t {
    const R* first = nullptr;
    const R* last = nullptr;

    const R* begin() const { return first; }
    const R* end() const { return last; }
    bool empty() const { return first == last; }
};

// The records of `id` in table order (empty when there is none).
template <class Table>
auto id_range(Table& table, int32_t id) {
    using R = typename Table::record_type;
    const R* first = table.find(id);
    if (first == nullptr) return record_range_t<R>{};
    const R* last = first;
    const R* end = table.end();
    while (last != end && last->read_i32(0) == id) ++last;
    return record_range_t<R>{first, last};
}

// The "btSkill" records of one skill (its head and action records) by binary search,
// loading the table first: [first record with id >= the id, first with id > the id),
// so an absent id gives an empty range at the place it would stand.
record_range_t<info::skillinf_t> skillinf_equal_range(int32_t skill_id);

}  // namespace quenlow::battle::unit
