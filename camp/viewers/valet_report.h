// What a companion gained at the camp: a snapshot taken before a change (level,
// youriki rank, the four youkon counters and the skills usable with them), compared
// after the change, and one notice box listing every difference: a new youriki rank,
// counters that rose (or fell to nothing), a higher level, the marks the counters
// reached and the skills that became usable.
//
// The companion confirmation asks first, snapshots, applies the change, shows the
// companion's panels beside the report and reopens (or ends) the asking menu when the
// report box closes. Texts of the table used as formats take the one argument they
// get; a text that does not fit shows nothing and is logged. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quenlow::Interface {
class notice_msgbox_t;
}
namespace quenlow::info {
struct master_entry_t;
}

namespace quenlow::camp {

class menu_node_t;
class system_t;

struct valet_snapshot_t {
    int32_t level = 0;
    int32_t rank = 0;
    // The usable entries' skill ids, in record order.
    std::vector<int32_t> skills;
    std::array<int32_t, 4> counters{};
};

// Kept by the caller: the companion, the snapshot before the change and the panels
// that stay on screen until the report box closes.
struct valet_report_holder_t {
    int32_t valet = 0;
    valet_snapshot_t before;
    std::vector<std::shared_ptr<void>> panels;
};

// The end of a report: releases the panels, then runs the follow-up.
struct report_step_t {
    std::vector<std::shared_ptr<void>> panels;
    std::function<void()> follow_up;
    void operator()();
};

valet_snapshot_t take_valet_snapshot(int32_t valet);

// The group 1 id of mark v of youkon counter i (1 to 3), and that entry's second text
// (empty: the value is no mark).
int32_t youkon_mark_id(int32_t counter, int32_t value);
std::string youkon_mark_text(int32_t counter, int32_t value);
// A skill entry of the companion's btMaster record is usable at the level and rank.
bool master_entry_usable(const info::master_entry_t& entry, int32_t level, int32_t rank);

// The report's lines (each ended by a line feed); empty when nothing changed.
std::string valet_report_text(int32_t valet, const valet_snapshot_t& before, const valet_snapshot_t& after);

// Shows the report box, or, when nothing changed, releases the panels and runs the
// follow-up at once (no box).
std::weak_ptr<Interface::notice_msgbox_t> report_valet_changes(valet_report_holder_t& holder, system_t& camp,
                                                               std::function<void()> follow_up,
                                                               float position = -0.075f);

// The companion confirmation: asks text `question` (formatted with the companion's
// name, `yes_text` on the yes button, 0: the box's own yes); on yes snapshots, runs the change and reports
// with the companion's panels, then reopens the asking menu, or ends it at once when
// `end` is set; on no reopens it (without `end`). False when no box could be made.
bool confirm_and_apply(menu_node_t& asking, int32_t valet, int32_t question, int32_t yes_text,
                       std::function<void()> change, bool end);

}  // namespace quenlow::camp
