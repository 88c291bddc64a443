/*
 * Asks before a change to a valet, applies it and reports what the valet gained. It works by
 * comparison: one snapshot is taken before the change and one after, and the text is built from
 * their differences alone, so the change itself need not say what it did. The first snapshot must
 * therefore be taken before the change runs. Panels opened beside the message travel from the
 * holder into the message's follow-up step, which drops them before it goes on.
 */
#include "camp/viewers/valet_report.h"

#include <algorithm>

#include "battle/hud/message_box.h"
#include "battle/system/battle_texts.h"
#include "camp/core/menu_tree.h"
#include "camp/core/texts.h"
#include "camp/viewers/valet_description.h"
#include "camp/viewers/valet_panels.h"
#include "data/companions.h"
#include "data/record_tables.h"
#include "data/record_types.h"

namespace quenlow::camp {

namespace valet_report_local {

constexpr int32_t kRankRose = 236, kCountersRose = 210, kCountersCleared = 211, kLevelRose = 235;
constexpr int32_t kLevelLine = 237, kMarkLine = 238, kSkillLine = 239;
constexpr int16_t kRankEntry = 0x7FFF;

// A text without characters becomes an empty string, which the callers treat as nothing to show.
std::string group1(int32_t id, int32_t variant = 0) {
    const counted_string_t& text = battle::get_bt_text_variant(1, id, variant);
    return text.c_str() ? text.to_std_string() : std::string();
}

}  // namespace valet_report_local

// Packs counter and value into one text id: counter 2 with value 5 gives 0x2C010205. The value has
// the low eight bits to itself, so it must stay below 256 or it would run into the counter.
int32_t youkon_mark_id(int32_t counter, int32_t value) {
    return static_cast<int32_t>(
        0x2C000000u |
        ((0x10000u | static_cast<uint32_t>(counter) * 0x100u | static_cast<uint32_t>(value)) & 0xFFFFFFu));
}

std::string youkon_mark_text(int32_t counter, int32_t value) {
    return valet_report_local::group1(youkon_mark_id(counter, value), 1);
}

// Entries come in two forms. With the rank marker as first level, the end level is the rank
// needed; otherwise the two levels form a range whose end is excluded, so 10 to 20 holds at 19 but
// not at 20.
bool master_entry_usable(const info::master_entry_t& entry, int32_t level, int32_t rank) {
    if (entry.skill_id() == 0) return false;
    if (entry.first_level() == valet_report_local::kRankEntry) return entry.end_level() <= rank;
    return entry.first_level() <= level && level < entry.end_level();
}

// Without a record the level and counters keep their defaults, while the rank and the skills are
// still looked up.
valet_snapshot_t take_valet_snapshot(int32_t valet) {
    valet_snapshot_t snapshot;
    if (const data::valet_record_t* record = data::find_valet_record(valet)) {
        snapshot.level = record->level.level;
        snapshot.counters = record->counters;
    }
    snapshot.rank = data::get_ryriki(valet);
    if (const info::masterinf_t* master = btMaster.find(valet))
        for (int i = 0; i < info::masterinf_t::kEntryCount; ++i) {
            const info::master_entry_t& entry = master->entry(i);
            if (master_entry_usable(entry, snapshot.level, snapshot.rank))
                snapshot.skills.push_back(entry.skill_id());
        }
    return snapshot;
}

std::string valet_report_text(int32_t valet, const valet_snapshot_t& before, const valet_snapshot_t& after) {
    using namespace valet_report_local;
    std::vector<int32_t> ids;
    std::vector<std::string> lines;
    if (before.rank < after.rank) ids.push_back(kRankRose);
    int32_t old_sum = 0, new_sum = 0;
    // The sum takes in all four counters, whereas the marks below are listed for 1 to 3 only.
    for (std::size_t i = 0; i < 4; ++i) {
        old_sum += before.counters[i];
        new_sum += after.counters[i];
    }
    // Only the totals count here: points moved from one counter to another give no such sentence,
    // though newly reached marks still get their lines.
    if (old_sum < new_sum)
        ids.push_back(kCountersRose);
    else if (old_sum > 0 && new_sum == 0)
        ids.push_back(kCountersCleared);
    if (before.level < after.level) {
        ids.push_back(kLevelRose);
        lines.push_back(camp_text_with(kLevelLine, after.level));
    }
    // Lists each mark passed, not just the last: from 3 to 5 it looks up 4 and 5. A counter that
    // fell adds nothing.
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t v = before.counters[i] + 1; v <= after.counters[i]; ++v) {
            const std::string mark = youkon_mark_text(i, v);
            if (!mark.empty()) lines.push_back(camp_text_with(kMarkLine, mark));
        }
    // Reports only skills absent before; a skill that was lost is not mentioned.
    for (const int32_t skill : after.skills)
        if (std::find(before.skills.begin(), before.skills.end(), skill) == before.skills.end())
            lines.push_back(camp_text_with(kSkillLine, group1(skill)));
    // An empty result tells `report_valet_changes` to open no message.
    if (ids.empty() && lines.empty()) return {};
    // A text that did not fit its argument is empty (and logged): it leaves no line.
    const std::string name = group1(valet);
    std::string message;
    for (const int32_t id : ids) {
        const std::string line = camp_text_with(id, name);
        if (!line.empty()) message += line + "\n";
    }
    std::string ready;
    for (const std::string& line : lines)
        if (!line.empty()) ready += line + "\n";
    if (!ready.empty() && !message.empty()) message += "\n";
    return message + ready;
}

// The panels go first, so they are off the screen before the follow-up opens anything new.
void report_step_t::operator()() {
    panels.clear();
    if (follow_up) follow_up();
}

std::weak_ptr<Interface::notice_msgbox_t> report_valet_changes(valet_report_holder_t& holder, system_t& camp,
                                                               std::function<void()> follow_up,
                                                               float position) {
    const std::string message =
        valet_report_text(holder.valet, holder.before, take_valet_snapshot(holder.valet));
    // With nothing to report the follow-up runs at once, inside this call, so a caller must be
    // ready for it before the function returns.
    if (message.empty()) {
        holder.panels.clear();
        if (follow_up) follow_up();
        return {};
    }
    if (holder.panels.empty())
        return Interface::make_notice_msgbox(camp, message, std::move(follow_up), position);
    // Shared because the callback may be copied: all copies then refer to one set of panels, which
    // keeps them shown until the step runs or the last copy goes.
    auto step = std::make_shared<report_step_t>();
    step->panels = std::move(holder.panels);
    holder.panels.clear();
    step->follow_up = std::move(follow_up);
    return Interface::make_notice_msgbox(
        camp, message, [step] { (*step)(); }, position);
}

bool confirm_and_apply(menu_node_t& asking, int32_t valet, int32_t question, int32_t yes_text,
                       std::function<void()> change, bool end) {
    system_t* camp = asking.system;
    if (camp == nullptr) return false;
    // Held weakly because the menu can disappear while the question is open; each use checks that
    // it still exists.
    std::weak_ptr<node_t> weak = asking.weak_from_this();
    auto reopen = [weak] {
        if (auto menu = std::dynamic_pointer_cast<menu_node_t>(weak.lock())) menu->reopen();
    };
    auto answered = [weak, camp, valet, change = std::move(change), end, reopen](bool yes) {
        auto menu = std::dynamic_pointer_cast<menu_node_t>(weak.lock());
        if (!yes) {
            if (!end && menu) menu->reopen();
            return;
        }
        valet_report_holder_t holder;
        holder.valet = valet;
        // Must precede `change`, or both snapshots would be equal and nothing would be reported.
        holder.before = take_valet_snapshot(valet);
        if (change) change();
        // The sheet is made after the change, so it shows the new values.
        if (camp->balloon_part)
            if (auto sheet = make_valet_balloon(*camp, valet, 2)) holder.panels.push_back(std::move(sheet));
        if (auto marks = show_youkon_marks(valet, 4, nullptr, 0)) holder.panels.push_back(std::move(marks));
        // When the menu is to end, no follow-up is given and the menu closes right below, without
        // waiting for the message. Otherwise it reopens after the message, or at once if there is
        // none.
        report_valet_changes(holder, *camp, end ? std::function<void()>() : std::function<void()>(reopen));
        if (end && menu) menu->close();
    };
    const std::string text = camp_text_with(question, valet_report_local::group1(valet));
    // True means that the question was opened, not that it was answered with yes.
    return !Interface::make_query_msgbox(*camp, text, camp_text(yes_text), answered, false).expired();
}

}  // namespace quenlow::camp
