/*
 * Answers which floor objects lie on a cell or in a rectangle, from one vector of entries sorted
 * by cell number. Queries go through reindex, which sorts again only when revision differs from
 * sorted_revision, and then find a cell's run by binary search. Rectangle queries walk their cells
 * one by one and either stop at the first match or collect shared pointers. Adding or moving an
 * object raises revision, while taking entries out leaves the order intact.
 */
#include "battle/unit/lower_index.h"

#include <algorithm>

#include "battle/base/system.h"
#include "battle/unit/object.h"

namespace quenlow::battle::unit {

namespace {

constexpr int32_t kRemovedObjectKind = 4;

bool is_one_cell(const stratum::both_edge_t& rect) {
    // The difference is taken in 64 bits so that far-apart edges cannot overflow; begin {3, 4} and
    // end {4, 5} give 1 and 1.
    return static_cast<int64_t>(rect.end.x) - rect.begin.x == 1 &&
           static_cast<int64_t>(rect.end.z) - rect.begin.z == 1;
}

void sort_unique_by_pointer(lower_list_t& list) {
    // std::unique drops only equal neighbours, so the sort must come first. The order follows
    // addresses and can differ between runs.
    std::sort(list.begin(), list.end(), std::less<std::shared_ptr<lower_t>>());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

}  // namespace

void lower_index_t::add(std::shared_ptr<lower_t> object) {
    const stratum::grid_no cell = stratum::cell_to_grid_no(object->cell());
    entries.push_back({cell, std::move(object)});
    bump_revision();
}

int32_t lower_index_t::remove_object(int32_t id) {
    // The revision is not bumped here, since erasing keeps the remaining entries sorted. A caller
    // that wants the change noticed bumps it itself, as count_down_traps does.
    const auto removed = std::erase_if(entries, [id](const entry_t& e) { return e.object->id == id; });
    return static_cast<int32_t>(removed);
}

void lower_index_t::bump_revision() {
    revision += 1;
    if (revision == 0) revision = 1;
}

void lower_index_t::reindex() {
    if (revision == sorted_revision) return;
    sorted_revision = revision;
    // Cells are refreshed before the sort because an entry's cell does not follow its object when
    // that moves.
    for (entry_t& e : entries) e.cell = stratum::cell_to_grid_no(e.object->cell());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const entry_t& a, const entry_t& b) { return a.cell < b.cell; });
}

lower_index_t::range_t lower_index_t::at(stratum::grid_no cell) const {
    // Objects outside the floor must be found by no cell, so this value is never searched for.
    if (cell == stratum::kNoGridNo) return {entries.end(), entries.end()};
    // Needs sorted entries, so the public queries run reindex first. The comparison reads only the
    // cells, which lets the probe carry a null object.
    return std::equal_range(entries.begin(), entries.end(), entry_t{cell, nullptr},
                            [](const entry_t& a, const entry_t& b) { return a.cell < b.cell; });
}

bool lower_index_t::visit_rect(const stratum::both_edge_t& rect,
                               const std::function<bool(const range_t&)>& visit) const {
    // Clips to the floor with exclusive ends: x from -2 to 3 visits columns 0, 1 and 2, and a
    // rectangle wholly outside visits nothing.
    const int32_t x0 = std::max(rect.begin.x, 0), x1 = std::min(rect.end.x, stratum::grid_width);
    const int32_t y0 = std::max(rect.begin.z, 0), y1 = std::min(rect.end.z, stratum::grid_height);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (visit(at(stratum::cell_to_grid_no({x, y})))) return true;
    return false;
}

bool lower_index_t::any_at_cell(stratum::grid_no cell) {
    reindex();
    const range_t r = at(cell);
    return r.first != r.second;
}

bool lower_index_t::any_at_cell_if(stratum::grid_no cell, const lower_predicate_t& predicate) {
    reindex();
    const range_t r = at(cell);
    // The predicate runs while iterators into entries are live, so it must not add, remove or
    // re-sort entries.
    return std::any_of(r.first, r.second, [&](const entry_t& e) { return predicate(*e.object); });
}

bool lower_index_t::any_in_rect(const stratum::both_edge_t& rect) {
    reindex();
    return visit_rect(rect, [](const range_t& r) { return r.first != r.second; });
}

bool lower_index_t::any_in_rect_if(const stratum::both_edge_t& rect, const lower_predicate_t& predicate) {
    reindex();
    return visit_rect(rect, [&](const range_t& r) {
        return std::any_of(r.first, r.second, [&](const entry_t& e) { return predicate(*e.object); });
    });
}

bool lower_index_t::any_in_area_if(const stratum::both_edge_t& rect, const lower_predicate_t& predicate) {
    if (is_one_cell(rect)) return any_at_cell_if(stratum::cell_to_grid_no(rect.begin), predicate);
    // For larger areas shared copies are collected first, so the predicate runs with no iterator
    // into entries held and meets an object at most once.
    const lower_list_t found = objects_in_rect(rect);
    return std::any_of(found.begin(), found.end(), [&](const auto& o) { return predicate(*o); });
}

bool lower_index_t::any_in_cells_if(const std::vector<stratum::grid_no>& cells,
                                    const lower_predicate_t& predicate) {
    if (cells.size() == 1) return any_at_cell_if(cells.front(), predicate);
    const lower_list_t found = objects_at_cells(cells);
    return std::any_of(found.begin(), found.end(), [&](const auto& o) { return predicate(*o); });
}

lower_list_t lower_index_t::objects_at_cell(stratum::grid_no cell) {
    reindex();
    lower_list_t out;
    const range_t r = at(cell);
    for (auto it = r.first; it != r.second; ++it) out.push_back(it->object);
    return out;
}

lower_list_t lower_index_t::objects_at_cells(const std::vector<stratum::grid_no>& cells) {
    reindex();
    lower_list_t out;
    for (stratum::grid_no cell : cells) {
        const range_t r = at(cell);
        for (auto it = r.first; it != r.second; ++it) out.push_back(it->object);
    }
    // A cell named twice, as in {5, 5}, would otherwise give its objects twice.
    sort_unique_by_pointer(out);
    return out;
}

lower_list_t lower_index_t::objects_in_rect(const stratum::both_edge_t& rect) {
    reindex();
    lower_list_t out;
    visit_rect(rect, [&](const range_t& r) {
        for (auto it = r.first; it != r.second; ++it) out.push_back(it->object);
        return false;
    });
    sort_unique_by_pointer(out);
    return out;
}

lower_list_t lower_index_t::objects_in_area(const stratum::both_edge_t& rect) {
    // One cell answers in index order and keeps repeated entries; a larger rectangle goes through
    // the pointer sort.
    if (is_one_cell(rect)) return objects_at_cell(stratum::cell_to_grid_no(rect.begin));
    return objects_in_rect(rect);
}

lower_list_t lower_index_t::objects_in_area_if(const stratum::both_edge_t& rect,
                                               const lower_predicate_t& predicate) {
    lower_list_t out = objects_in_area(rect);
    std::erase_if(out, [&](const std::shared_ptr<lower_t>& o) { return !predicate(*o); });
    return out;
}

std::vector<int32_t> take_removed_object_ids(system_t& system) {
    std::vector<int32_t> ids;
    lower_index_t* index = system.lower_index;
    if (index == nullptr) return ids;
    // The test runs once per entry and notes the id before the entry is erased. Entries without an
    // object or a record stay.
    std::erase_if(index->entries, [&](const lower_index_t::entry_t& entry) {
        const auto& object = entry.object;
        if (!object || object->data() == nullptr || object->data()->kind() != kRemovedObjectKind)
            return false;
        ids.push_back(object->id);
        return true;
    });
    if (!ids.empty()) index->bump_revision();
    return ids;
}

}  // namespace quenlow::battle::unit
