/*
 * Draws a block of labels in two layers: rebuild makes the header and then calls refresh_values,
 * which makes the value rows, the slots and the optional extra line. The label helpers collect
 * widgets in the shared texts list and take_texts moves them to header_widgets or value_widgets,
 * so the values can be redrawn while the header stays. preview and remark hand out tokens, kept
 * weakly, that change what is drawn. Dropping a remark rebuilds the block from the token's
 * destructor, while a dropped preview waits for advance. skill_rows stands apart from the viewer
 * and turns data records into rows.
 */
#include "camp/viewers/status_viewer.h"

#include <utility>

#include "battle/hud/screen_layout.h"
#include "battle/system/battle_texts.h"
#include "camp/core/texts.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/valet_report.h"
#include "data/companions.h"
#include "data/drop_tables.h"
#include "data/game_data.h"
#include "data/record_tables.h"
#include "engine/inputter.h"
#include "engine/script/game_variables.h"
#include "menu/data/image_table.h"
#include "menu/draw/group.h"
#include "menu/widget/font_text.h"
#include "menu/widget/line.h"
#include "olib/checked_format.h"
#include "olib/float_utils.h"
#include "olib/log.h"

namespace quenlow::camp {

namespace status_viewer_local {

constexpr int32_t kIconImage = 1013;
constexpr float kTop = 205.0f;
constexpr uint32_t kIconFlag = 0x800;
// The difficulty record: the text id (group 0) of its name, and its option byte (bit 3:
// the level cap shows only where it holds the level back).
constexpr size_t kDifficultyName = 68, kDifficultyOptions = 120;

bool extra_line() {
    const std::vector<int32_t>& values = data::get_ivalues();
    return values.size() > 16 && values[15] != 0 && values[16] != 0;
}

int32_t icon_of(int32_t image_id) {
    const imageinf_t* image = find_imageinf(image_id);
    return image ? image->icon_number() : 0;
}

std::string group_text(int32_t group, int32_t id) {
    const counted_string_t& text = battle::get_bt_text(group, id);
    return text.c_str() ? text.to_std_string() : std::string();
}

// A text of the table used as a format of the given letters; empty (and logged) when
// the format does not fit them.
template <class... Args>
std::string table_format(int32_t id, const char* letters, Args... args) {
    std::string out;
    const std::string format = camp_text(id);
    // The format comes from the text table, so it is matched against the argument letters before
    // use: "ds" asks for an integer and then a string, in the order of args.
    if (!checked_format(out, format.c_str(), letters, args...))
        WriteLogLine("camp: text %d does not fit \"%s\"; shown empty", id, letters);
    return out;
}

// The image of equipment slot j for the active player (0: none).
int32_t slot_image(int32_t slot, int32_t player) {
    if (slot == 1) return 0x21000030;
    if (slot == 2) return 0x21000040;
    const info::unitinf_t* unit = find_unitinf(player);
    // The first slot depends on the unit: the lowest set bit among the five low ones picks the
    // image, so flags 0x0C give bit 2 and 0x21000022. An unknown player or no such bit gives 0.
    const uint8_t flags = unit ? unit->byte72() : 0;
    for (int32_t bit = 0; bit < 5; ++bit)
        if ((flags & (1u << bit)) != 0) return 0x21000020 + bit;
    return 0;
}

}  // namespace status_viewer_local

float status_frame_bottom() {
    // The extra line adds one and a half line heights. At a line height of 24 the sums are 10.6 *
    // 24 - 2 + 205 = 457.4 and 12.1 * 24 - 2 + 205 = 493.4, rounded to 457 and 493.
    const float e = status_viewer_local::extra_line() ? 1.5f : 0.0f;
    return round_half_even_f((10.6f + e) * camp_layout().camp_line_height - 2.0f + status_viewer_local::kTop);
}

// When this runs the last owner is gone, so the viewer's weak reference has already expired and
// the rebuild draws without this underline. If the viewer went first, lock fails and nothing is
// redrawn.
status_viewer_t::remarkable_t::~remarkable_t() {
    if (auto v = viewer.lock()) v->rebuild();
}

status_viewer_t::status_viewer_t(const std::shared_ptr<status_viewer_t>& self, system_t* camp)
    : base_viewer_t(self, camp, kStatusViewerPriority) {
    const camp_layout_t& layout = camp_layout();
    root->bone = draw::make_offset_matrix(layout.camp_panel_left, status_viewer_local::kTop);
    add_frame(layout.camp_panel_width, status_frame_bottom() - status_viewer_local::kTop);
    icon_sheet = widget::make_icon_sheet(status_viewer_local::kIconImage);
    serial_counter = 0;
    if (camp && self)
        camp->advancers.add(std::shared_ptr<advancer::node_t>(self, static_cast<advancer::node_t*>(this)));
}

// Takes everything in texts, so a caller must clear the list before it makes its labels, or
// leftovers of another layer would be moved along.
void status_viewer_t::take_texts(std::vector<std::shared_ptr<void>>& list) {
    for (auto& text : texts) list.push_back(std::move(text));
    texts.clear();
}

std::shared_ptr<widget::font_text_t> status_viewer_t::add_icon_label(float x, float y, std::string text,
                                                                     int32_t alignment) {
    auto label = add_string(x, y, std::move(text), alignment);
    label->text_flags |= status_viewer_local::kIconFlag;
    label->icon_sheet = icon_sheet;
    return label;
}

void status_viewer_t::rebuild() {
    using status_viewer_local::group_text;
    using status_viewer_local::table_format;
    // on_switch_player calls rebuild itself, so the observer is registered on the first build
    // only; otherwise each switch would add one more entry.
    if (first_build_pending) {
        first_build_pending = false;
        if (system)
            system->switch_observers.push_back(std::shared_ptr<on_switch_player_t>(
                pre_shared_from_this(), static_cast<on_switch_player_t*>(this)));
    }
    std::vector<std::shared_ptr<void>> previous = std::move(header_widgets);
    header_widgets.clear();
    texts.clear();
    io_t::level_info_t level{};
    if (system && system->io_raw) system->io_raw->level_record(level);
    const float line = camp_layout().camp_line_height;
    const float w = camp_layout().camp_panel_width;
    const int32_t icon = status_viewer_local::icon_of((level.unit_id & 0xFFFFF) | 0x21100000);
    add_icon_label(0.0f, 10.0f, table_format(0x150, "ds", icon, group_text(1, level.unit_id).c_str()), -1);
    const int32_t chosen = GetNamedVarInt("Difficulty");
    const info::difficultyinf_t* difficulty = find_difficultyinf_for(chosen);
    const int32_t name_id = difficulty ? difficulty->read_i32(status_viewer_local::kDifficultyName) : 0;
    if (chosen != 0 && name_id != 0)
        if (std::string name = camp_text(name_id); !name.empty())
            add_string(290.0f, 10.0f, std::move(name), 1);
    add_bt_label(0x151, 0.0f, 10.0f + line);
    add_number(level.level, 110.0f, 10.0f + line);
    // With the option bit set, a peak of 25 at level 20 shows the cap, while a peak of 25 at level
    // 25 or a peak of 0 hides it. With the bit clear the place's flag alone decides.
    const bool cap_only_when_holding =
        difficulty && (difficulty->raw[status_viewer_local::kDifficultyOptions] & 0x8u) != 0;
    if (system && system->place_raw && system->place_raw->level_cap_flag &&
        (!cap_only_when_holding || (level.peak_level != 0 && level.peak_level != level.level)))
        add_string(110.0f, 10.0f + line, table_format(0x152, "d", level.peak_level), -1);
    add_string(w, 10.0f + 2.0f * line, table_format(0x153, "d", level.needed), 1);
    // The header labels must be moved out before refresh_values, which clears texts for its own
    // use.
    take_texts(header_widgets);
    refresh_values();
}

void status_viewer_t::refresh_values() {
    using status_viewer_local::table_format;
    while (!previews.empty() && previews.back().expired()) previews.pop_back();
    io_t* io = system ? system->io_raw : nullptr;
    io_t::status_block_t block;
    // After the trimming the back is the newest live preview. Expired tokens further down stay
    // until they reach an end of the deque.
    std::shared_ptr<equipment_t> shown = previews.empty() ? nullptr : previews.back().lock();
    if (shown) {
        shown_serial = shown->serial;
        block = shown->block;
    } else if (io) {
        io->status_block(block, nullptr, false, 0);
    }
    const bool visible = io ? io->values_visible() : true;
    while (!remarks.empty() && remarks.back().expired()) remarks.pop_back();
    int32_t remarked = -1;
    if (!remarks.empty())
        if (auto r = remarks.back().lock()) remarked = r->index;

    std::vector<std::shared_ptr<void>> previous = std::move(value_widgets);
    value_widgets.clear();
    texts.clear();
    const float line = camp_layout().camp_line_height;
    const float w = camp_layout().camp_panel_width;
    for (int32_t i = 0; i < 4; ++i) {
        const float y = line * 3.0f + 10.0f + line * 0.5f + static_cast<float>(i) * line;
        const auto at = static_cast<std::size_t>(i);
        add_bt_label(0x157 + i, 0.0f, y);
        const int32_t d = block.differences[at];
        // The change is written as the resulting value: a stat of 50 with a difference of 3 shows
        // 50 and, in the rise colour, 53. Hidden values show neither the change nor its direction.
        if (d != 0 && visible) {
            const uint32_t c = d > 0 ? kRiseColour : kFallColour;
            add_format_right(140.0f, y, "[%06x]%s", c, camp_text(0x14).c_str());
            add_format_right(200.0f, y, "[%06x]%d", c, block.stats[at] + d);
        }
        if (visible)
            add_number(block.stats[at], 110.0f, y);
        else
            add_bt_label_right(0x1F, 110.0f, y);
        if (i == remarked) {
            // In design pixels, as the row's texts: the design space's transform places
            // both inside the letterbox.
            const double s = Interface::ui_scale() > 0.0 ? Interface::ui_scale() : 1.0;
            auto underline = std::make_shared<widget::line_segment_t>(
                platform::d3d::Vector2{0.0f, y + 10.0f}, platform::d3d::Vector2{w, y + 10.0f}, kRemarkColour,
                static_cast<float>(1.75 * s), 1.0);
            if (root) root->add(underline);
            // The line does not go through the label helpers, so take_texts would miss it; held
            // here, it is let go with the row texts at the next refresh.
            value_widgets.push_back(underline);
        }
    }
    const int32_t player = io ? io->active_player() : 0;
    for (int32_t j = 0; j < 3; ++j) {
        const float y = 190.0f + line * 0.5f + static_cast<float>(j) * line;
        const counted_string_t& text = block.texts[static_cast<std::size_t>(j)];
        if (text.c_str() == nullptr || *text.c_str() == '\0')
            add_icon_label(
                0.0f, y,
                table_format(0x92, "d",
                             status_viewer_local::icon_of(status_viewer_local::slot_image(j, player))),
                -1);
        else
            add_icon_label(0.0f, y, text.to_std_string(), -1);
    }
    if (status_viewer_local::extra_line()) {
        const float y = line * 11.0f + 10.0f + line * 0.5f;
        add_bt_label(0xBA, 0.0f, y);
        // The name for value 15 appears only while the active player is the one in value 16; for
        // another player, or without io, text 0x91 stands there.
        const int32_t who = data::get_ivalue(16);
        add_string(line * 2.25f, y,
                   io && who == io->active_player() ? status_viewer_local::group_text(1, data::get_ivalue(15))
                                                    : camp_text(0x91),
                   -1);
    }
    take_texts(value_widgets);
}

std::shared_ptr<status_viewer_t::equipment_t> status_viewer_t::preview(const data::item_t* item, bool replace,
                                                                       int32_t sign) {
    while (!previews.empty() && previews.front().expired()) previews.pop_front();
    while (!previews.empty() && previews.back().expired()) previews.pop_back();
    const uint32_t colour = sign > 0 ? kRiseColour : sign < 0 ? kFallColour : 0u;
    auto token = std::make_shared<equipment_t>();
    token->serial = ++serial_counter;
    // The block is worked out once here and stored in the token, so going back to an older preview
    // redraws its stored values rather than asking io again. Without io the block stays as it was
    // default-made.
    if (system && system->io_raw)
        system->io_raw->status_block(token->block, item, replace, static_cast<int32_t>(colour));
    previews.push_back(token);
    refresh_values();
    return token;
}

std::shared_ptr<status_viewer_t::remarkable_t> status_viewer_t::remark(int32_t index) {
    auto token = std::make_shared<remarkable_t>();
    token->viewer = weak_from_this();
    token->index = index;
    while (!remarks.empty() && remarks.back().expired()) remarks.pop_back();
    remarks.push_back(token);
    rebuild();
    return token;
}

void status_viewer_t::advance(const inputter::state_t& state) {
    // equipment_t has no destructor hook as remarkable_t has, so this check is what notices a
    // dropped preview.
    if (state.running && token_view_stale(previews, shown_serial)) refresh_values();
}

std::vector<skill_row_t> skill_rows(int32_t valet, int32_t level, int32_t rank,
                                    const std::string& colour_prefix) {
    std::vector<skill_row_t> rows;
    const data::valet_record_t* record = data::find_valet_record(valet);
    const info::masterinf_t* master = btMaster.find(valet);
    if (record == nullptr || master == nullptr) return rows;
    const int32_t level_now = record->level.level;
    const int32_t rank_now = data::get_ryriki(valet);
    for (int i = 0; i < info::masterinf_t::kEntryCount; ++i) {
        const info::master_entry_t& entry = master->entry(i);
        if (entry.skill_id() == 0) continue;
        const counted_string_t& name = battle::get_bt_text(1, entry.skill_id());
        skill_row_t row;
        // Entries without a skill are skipped, so entry can run ahead of the row's place in the
        // list: with record entry 1 empty, the second row has entry 2.
        row.entry = i;
        row.skill = entry.skill_id();
        row.text = name.c_str() ? name.to_std_string() : std::string();
        if (!master_entry_usable(entry, level_now, rank_now)) {
            // The flag is 1 only for a skill gained by going to level and rank. Skills already
            // usable and skills still out of reach both keep 0 and differ by the prefix alone.
            row.flag = master_entry_usable(entry, level, rank) ? 1 : 0;
            row.text = colour_prefix + row.text;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace quenlow::camp
