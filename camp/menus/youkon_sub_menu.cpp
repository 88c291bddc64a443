/*
 * Drives the small window behind a companion's youkon row. The constructor fixes the anchor, takes
 * a token from the place's youkon block and calls open(), which gives each line its text id as
 * datum. on_cursor and on_decide read that number back through line_of, the first to push previews
 * and the second to act. The return line runs through a question, and only its callback calls
 * return_valet_youkon, which moves the counters into the stock.
 */
#include "camp/menus/youkon_sub_menu.h"

#include <algorithm>
#include <array>

#include "battle/hud/message_box.h"
#include "camp/core/texts.h"
#include "camp/itemlike/menu_helpers.h"
#include "camp/menus/distribute_menu.h"
#include "camp/viewers/descriptions.h"
#include "camp/viewers/valet_description.h"
#include "camp/viewers/valet_panels.h"
#include "camp/viewers/valet_report.h"
#include "camp/viewers/youkon_viewer.h"
#include "data/companions.h"
#include "data/game_data.h"
#include "menu/widget/menu.h"
#include "olib/any.h"

namespace quenlow::camp {

namespace youkon_sub_menu_local {

constexpr int32_t kNothingToReturn = 214, kQuestion = 209;
constexpr uint32_t kDistributeColour = 0xFFFFFF00u, kWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u;

// Decides the return line's colour, its youkon preview and whether on_decide asks at all.
// return_valet_youkon does not use it and sums counters 1 to 3 itself.
int32_t distributed(int32_t valet) {
    return data::valet_record_counter(valet, 4);
}

// Null without a window, an item or an integer datum, so callers must test it before reading the
// line number.
const int64_t* line_of(widget::menu::menu_t* window, menu2::CMenu2Item* item) {
    const any::CAny* value = window && item ? window->data_of_item(item) : nullptr;
    return value ? value->GetInt64() : nullptr;
}

}  // namespace youkon_sub_menu_local

// Counters 3, 5 and 2 give 10: they become 0, and a stock of 100 is set to 110. A valet without a
// record gives 0 and changes nothing.
int32_t return_valet_youkon(int32_t valet) {
    data::valet_record_t* record = data::modify_valet_record(valet);
    if (record == nullptr) return 0;
    // Summed in 64 bits, since three int32 counters can exceed the 32-bit range; the result is
    // clamped afterwards.
    int64_t sum = 0;
    for (size_t s = 1; s <= 3; ++s) {
        sum += record->counters[s];
        record->counters[s] = 0;
    }
    const auto s = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    if (s != 0) {
        // set_youkon keeps the stock within [0, btConfig 169].
        const int64_t wanted = int64_t{data::get_ivalue(kYoukonIvalue)} + s;
        data::set_youkon(static_cast<int32_t>(std::clamp<int64_t>(wanted, INT32_MIN, INT32_MAX)));
    }
    // This is what left the companion, even when the cap let the stock take less.
    return s;
}

youkon_sub_menu_t::youkon_sub_menu_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                                     const node_path_t& parent_path, int32_t valet_id)
    : menu_node_t(self, camp, parent_path), valet(valet_id) {
    // Computed once and kept, so that a later open() puts the window at the same place.
    anchor = row_position(-kYoukonSubMenuInset, 0);
    // In a place whose part is no youkon viewer the cast gives null and pool_target stays empty.
    if (camp)
        if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(camp->place_part.get()))
            pool_target = youkon->add_target(std::make_shared<int32_t>(kPoolTarget), true);
    // Comes last because open() reads valet and anchor.
    open();
}

void youkon_sub_menu_t::open() {
    using namespace youkon_sub_menu_local;
    window_options_t fill;
    fill.customise = [this](widget::menu::menu_t& window) {
        window.add_item(camp_text(kDistribute), any::CAny(int32_t{kDistribute}),
                        static_cast<int32_t>(kDistributeColour));
        // Grey is only a hint: the line can still be chosen, and on_decide then answers with a
        // notice. The colour is worked out on each open().
        window.add_item(camp_text(kReturn), any::CAny(int32_t{kReturn}),
                        static_cast<int32_t>(distributed(valet) > 0 ? kWhite : kGrey));
        window.add_item(camp_text(kBack), any::CAny(int32_t{kBack}), static_cast<int32_t>(kWhite));
    };
    open_window_at(25, anchor, -1, -1, false, fill);
}

void youkon_sub_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    const int64_t* line = youkon_sub_menu_local::line_of(window.get(), item);
    if (line == nullptr || system == nullptr) return;
    if (*line == kReturn) {
        const std::array<int32_t, 4> counters = data::valet_record_counters(valet);
        // Returning costs no money, so the money block previews a change of 0.
        if (auto* money = dynamic_cast<dynamic_money_viewer_t*>(system->place_part.get()))
            parts.push_back(money->preview_change(0));
        if (auto* youkon = dynamic_cast<dynamic_youkon_viewer_t*>(system->place_part.get()))
            parts.push_back(youkon->preview(youkon_sub_menu_local::distributed(valet)));
        if (system->balloon_part) {
            std::array<int32_t, 4> loss{};
            for (size_t i = 0; i < 4; ++i) loss[i] = -counters[i];
            parts.push_back(youkon_sheet(*system, valet, &loss, 4, 0));
        }
        return;
    }
    if (*line == kDistribute) {
        if (system->balloon_part)
            parts.push_back(show_valet_sheet(
                *system, valet, valet_sheet_youkon_whole(data::valet_record_counters(valet), 2)));
        if (auto panel = show_youkon_marks(valet, 4, nullptr, 0)) parts.push_back(std::move(panel));
        return;
    }
    // What is left is the back line, whose number serves as the help text id too.
    if (system->balloon_part)
        parts.push_back(describe_help(*system->balloon_part, static_cast<int32_t>(*line)));
}

void youkon_sub_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny*, bool) {
    using namespace youkon_sub_menu_local;
    const int64_t* line = line_of(window.get(), item);
    // A missing datum becomes 0, which matches no line and ends in the refusal sound below.
    const int64_t chosen = line ? *line : 0;
    if (chosen == kBack) {
        play_sound("se002");
        state.input_allowed = 0;
        close();
        return;
    }
    if (chosen == kDistribute) {
        if (open_at_cursor<distribute_menu_t>(*this, state, valet)) {
            // The line is marked only once the grid has opened; a failed opening leaves it as it
            // was.
            if (item) item->SetMarkColor();
            play_sound("se001");
        } else {
            play_sound("se003");
        }
        return;
    }
    if (chosen != kReturn) {
        play_sound("se003");
        return;
    }
    cursor_moved();
    if (distributed(valet) < 1) {
        // The notice can outlive this window, so its callback holds a weak reference and reopens
        // only a window that still exists.
        std::weak_ptr<camp::node_t> weak = weak_from_this();
        if (system)
            Interface::make_notice_msgbox(*system, camp_text(kNothingToReturn), [weak] {
                if (auto self = std::dynamic_pointer_cast<menu_node_t>(weak.lock())) self->reopen();
            });
        play_sound("se003");
        return;
    }
    if (item) item->SetMarkColor();
    // The callback captures this copy rather than the window, so it does not depend on the window
    // still being there.
    const int32_t id = valet;
    const bool asked = confirm_and_apply(
        *this, valet, kQuestion, 0,
        [id] {
            play_sound("ef098");
            return_valet_youkon(id);
        },
        false);
    state.input_allowed = 0;
    play_sound(asked ? "se001" : "se003");
}

void youkon_sub_menu_t::on_suicide(bool owner_ends) {
    pool_target.reset();
    menu_node_t::on_suicide(owner_ends);
}

}  // namespace quenlow::camp
