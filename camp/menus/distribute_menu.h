// The distribute grid: the player moves youkon from the stock into a companion's three
// stat counters in steps of 5. Each stat row has an increase group and a decrease
// group of three cells; below them the decide and back rows. Presses only change a
// pending vector; confirming asks, then adds the pending points to the companion, takes
// their sum from the stock and their price from the money, and closes the grid.
//
// Only pending points can be taken back here (the youkon sub-menu returns committed
// ones). The grid's hooks queue what was pressed; the menu's own input node works the
// queue off one decision per frame, so a refusal shows one notice per batch and a held
// key that runs into a limit stays silent. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "camp/core/menu_tree.h"
#include "engine/inputter.h"
#include "menu/distribute_cursor.h"

namespace menu2 {
class CMenu2;
}

namespace quenlow::camp {

class distribute_menu_t : public menu_node_t, public inputter::node_t {
public:
    // Event and cell kinds, and the refusal codes (-1: allowed).
    enum : int32_t { kDecrease = 1, kIncrease = 2, kDecide = 3, kBack = 4 };
    enum : int32_t {
        kAllowed = -1,
        kStockShort = 1,
        kAtCeiling = 2,
        kOnlyCommitted = 3,
        kNothingThere = 4,
        kNothingPending = 5
    };
    static constexpr int32_t kStep = 5;

    struct datum_t {
        int32_t kind = 0;
        int32_t row = -1;  // stat row 0 to 2; -1 on the command rows
        int32_t code = kAllowed;
    };
    struct event_t {
        int32_t kind = 0;
        int32_t row = -1;
        int32_t code = kAllowed;
        bool pressed = true;  // false: an auto-repeat of a held key
    };
    using CCursorAppearance = distribute_cursor_t;

    distribute_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                      const node_path_t& parent_path, int32_t valet);

    void open() override;
    void on_decide(inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) override {}
    void on_cursor(menu2::CMenu2Item* item, parts_t& parts) override;
    void on_suicide(bool owner_ends) override;
    // The grid's input hook: the id the window shall perform, 0 its own, -1 taken.
    int32_t translate_input(int32_t id, bool repeated, bool from_pointer) override;
    // Works off the queue while the frame still has its decision.
    void on_input(inputter::state_t& state) override;

    // The window's decide (a cell) or cancel.
    void choose(bool decided, menu2::CMenu2Item* cell, bool repeated);
    // Rewrites codes, colours and totals; `describe`: previews the cell under the cursor.
    void refresh_grid(bool describe);
    // The cursor's preview of a cell (none: nothing but clearing).
    void preview(const datum_t* datum);
    // The commit of the confirmation (yes).
    void commit(int32_t money, int32_t cost);

    // ---- rules ----
    int32_t stock() const;
    int32_t pending_sum() const { return pending[1] + pending[2] + pending[3]; }
    int32_t total() const;
    int32_t limit() const;
    int32_t increase_code() const;
    int32_t decrease_code(int32_t row) const;
    int32_t cost_of(const std::array<int32_t, 4>& change) const;

    std::deque<event_t> events;
    std::array<int32_t, 4> pending{};
    std::vector<std::shared_ptr<void>> previews;
    std::vector<std::shared_ptr<void>> hover_tokens;
    bool first_refresh = true;
    int32_t valet;
    std::shared_ptr<CCursorAppearance> cursor;
    // Keeps the youkon stock shown in the place's youkon block.
    std::shared_ptr<int32_t> pool_target;

private:
    void build(menu2::CMenu2& grid);
    void queue(const datum_t& datum, bool pressed);
    bool queue_cell(bool pressed);
    // Adds or takes kStep on the row while allowed (once, or until refused); true
    // when anything changed.
    bool step_row(int32_t row, bool increase, bool all);
    void place_first_cursor(menu2::CMenu2& grid);
    const datum_t* cursor_datum();
    void refuse(int32_t code);
};

// The companion's sheet in the camp's balloon with a youkon change: `change` adds to
// the counters (null: the sheet as it is), `stat` 1 to 3 names one stat and 4 all,
// `delta` is the step under the cursor. Empty without a balloon.
std::shared_ptr<void> youkon_sheet(system_t& camp, int32_t valet, const std::array<int32_t, 4>* change,
                                   int32_t stat, int32_t delta);

// The distribute datum a grid cell's data holds, or null.
const distribute_menu_t::datum_t* datum_of(const any::CAny& data);

}  // namespace quenlow::camp
