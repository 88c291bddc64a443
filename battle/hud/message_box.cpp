/*
 * Builds both boxes on one menu helper and closes them by one route. The menu's decide handler
 * records the choice (cancel records nothing), close_box blocks the input and calls suicide, and
 * on_suicide plays the sound and reports to the caller. install_box needs a box whose constructor
 * has already made the menu, since it hangs the handlers there. The Y and N keys take the same
 * route: they only queue a decide or a cancel on the menu.
 */
#include "battle/hud/message_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/hud/click_wait.h"
#include "battle/system/battle_texts.h"
#include "engine/core.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "menu/widgets.h"
#include "olib/float_utils.h"
#include "platform/input/key_layout.h"

namespace quenlow::Interface {

namespace {

constexpr int32_t kMenuInputPriority = static_cast<int32_t>(0x80000003u);
constexpr int32_t kBoxDrawPriority = 0x7FFFFF83;
constexpr int32_t kFontSize = 25;
constexpr uint32_t kRowFlags = 0x1A, kWrappingRowFlags = 0x41A;
constexpr uint32_t kQuestionColour = 0xFF00FFFFu;
constexpr double kCloseLock = 0.25;
constexpr const char* kIconSheet = "battle\\bt_icons16";

std::shared_ptr<widget::menu::menu_t> make_box_menu() {
    // The outline colour is static, shared by all menus, so it is set again before each box menu
    // is built.
    widget::menu::menu_t::outline_colour = 0xFF000000u;
    auto menu = std::make_shared<widget::menu::menu_t>(kMenuInputPriority, kFontSize, false,
                                                       platform::d3d::Vector2{NAN, NAN}, NAN, -1, 0, 0);
    menu->set_icon_sheet(kIconSheet);
    return menu;
}

void open_box_menu(widget::menu::menu_t& menu) {
    menu.set_priority(kBoxDrawPriority, 1.0f);
    menu.activate();
}

// The input that closed the box goes no further, and none follows for a moment.
void close_box(core::core_t* core, inputter::state_t& state, suicider::node_t& box) {
    // The state passed in and the core's current one may be different objects, so both are
    // blocked.
    state.input_allowed = 0;
    if (core && core->state) {
        // The maximum keeps a longer lock that is already running: 0.1 becomes 0.25, while 0.6
        // stays.
        core->state->freeze = std::max(core->state->freeze, kCloseLock);
        if (core->state->current) core->state->current->input_allowed = 0;
    }
    box.suicide();
}

std::string bt_text(int32_t id) {
    const counted_string_t& text = battle::get_bt_text(0, id);
    return text.c_str() ? text.to_std_string() : std::string();
}

// The box's decide and cancel close it (a decision first noted by `note`); its menu
// joins the core's draw and input nodes, and the core owns the box.
template <class B, class N>
void install_box(core::core_t& core, const std::shared_ptr<B>& box, N note) {
    // The box owns the menu and the menu holds these handlers, so a strong reference here would
    // form a cycle that keeps both alive.
    std::weak_ptr<B> weak = box;
    core::core_t* scene_core = &core;
    box->menu->on_decide = [weak, scene_core, note](inputter::state_t& state, menu2::CMenu2Item*,
                                                    any::CAny* data, bool) {
        if (auto b = weak.lock()) {
            // Runs before the close because on_suicide reads the flag set here to pick the sound
            // and, for a query, the answer.
            note(*b, data);
            close_box(scene_core, state, *b);
        }
    };
    box->menu->on_cancel = [weak, scene_core](inputter::state_t& state, menu2::CMenu2Item*, any::CAny*,
                                              bool) {
        if (auto b = weak.lock()) close_box(scene_core, state, *b);
    };
    core.draw_nodes.add(box->menu);
    core.inputters.add(std::shared_ptr<inputter::node_t>(box->menu));
    core.adopt(box);
}

// The yes row carries 1 and the no row an empty value, so a null pointer, an empty value and 0 all
// read as no.
bool is_yes(const any::CAny* data) {
    if (!data) return false;
    if (const int64_t* v = data->GetInt64()) return *v != 0;
    if (const uint64_t* v = data->GetUInt64()) return *v != 0;
    return false;
}

}  // namespace

// The text a, CR LF, LF, b gives three rows: a, an empty one, and b. A text that ends in a line
// feed gets no extra empty row.
std::vector<std::string> notice_lines(const std::string& text) {
    // A line feed never occurs as a trail byte, so a byte scan splits multibyte text safely.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        size_t end = lf;
        // The check against start keeps an empty row from looking at the byte before it, which
        // belongs to the previous row or lies before the text.
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// ---- notice ----------------------------------------------------------------------------------------

notice_msgbox_t::notice_msgbox_t(core::core_t* scene_core, const std::string& text,
                                 std::function<void()> close, float offset)
    : core(scene_core), on_close(std::move(close)) {
    widget::menu::menu_t::outline_colour = 0xFF000000u;
    // Leaves menu null, which make_notice_msgbox takes as the sign to drop the box without calling
    // on_close.
    if (text.empty()) return;
    menu = make_box_menu();
    const std::vector<std::string> lines = notice_lines(text);
    for (const std::string& line : lines) {
        // A leading plus sign is a mark, not text: it is cut off and selects the other row flags.
        if (!line.empty() && line[0] == '+')
            menu->add_item(line.substr(1), any::CAny(), static_cast<int32_t>(0xFFFFFFFFu), kWrappingRowFlags);
        else
            menu->add_item(line, any::CAny(), static_cast<int32_t>(0xFFFFFFFFu), kRowFlags);
    }
    open_box_menu(*menu);
    menu->select_row(std::max(0, static_cast<int32_t>(lines.size()) - 1));
    menu->grid().confirm_anywhere = 1;
    menu->grid().show_cursor = 0;
    // Done after opening, since the menu is built with NaN coordinates and a sum with NaN stays
    // NaN. An offset of 0.5 adds 320 to x.
    if (offset != 0.0f)
        menu->set_position(round_half_even_f(offset * 640.0f + menu->position.x), menu->position.y);
}

notice_msgbox_t::~notice_msgbox_t() = default;

void notice_msgbox_t::on_suicide(bool owner_gone) {
    menu.reset();
    if (owner_gone) return;
    play_hud_sound(decided ? "se001" : "se002");
    // The exchange empties on_close before the call, so it cannot run twice even if the callback
    // leads back here.
    if (auto f = std::exchange(on_close, nullptr)) f();
}

std::weak_ptr<notice_msgbox_t> make_notice_msgbox(core::core_t& core, const std::string& text,
                                                  std::function<void()> on_close, float offset) {
    auto box = std::make_shared<notice_msgbox_t>(&core, text, std::move(on_close), offset);
    if (!box->menu) return {};
    install_box(core, box, [](notice_msgbox_t& b, any::CAny*) { b.decided = true; });
    return box;
}

// ---- query -----------------------------------------------------------------------------------------

query_msgbox_t::query_msgbox_t(core::core_t* scene_core, const std::string& question,
                               const std::string& yes_label, std::function<void(bool)> close, bool yes_first)
    : core(scene_core), default_yes(yes_first), on_close(std::move(close)) {
    inputter::node_t::priority = kMenuInputPriority;
    menu = make_box_menu();
    // The question heads the box; the rows are the two choices.
    menu->set_header(question, kQuestionColour);
    menu->add_item(yes_label.empty() ? bt_text(15) : yes_label, any::CAny(int32_t{1}),
                   static_cast<int32_t>(0xFFFFFFFFu), 0);
    menu->add_item(bt_text(16), any::CAny(), static_cast<int32_t>(0xFFFFFFFFu), 0);
    open_box_menu(*menu);
    // The preselected row does not preset the answer, which stays false until the yes row is
    // decided.
    menu->select_row(default_yes ? 0 : 1);
}

query_msgbox_t::~query_msgbox_t() = default;

void query_msgbox_t::on_input(inputter::state_t& state) {
    if (!owner || !menu || !state.input_allowed) return;
    const DIApplication* input = DIApplication::current;
    const DIApplicationState* keys = input ? input->DeviceState() : nullptr;
    // The letters count only while this box's own grid has the focus, so another focused menu is
    // not disturbed.
    if (!keys || menu2::CWidgets::GetInstance().GetFocused() != &menu->grid()) return;
    // The keys that print Y and N under the player's layout, wherever they stand.
    const bool yes = keys->key_triggered(platform::input::ScanCodeOfLetter('Y'));
    // Y wins when both keys go down together.
    const bool no = !yes && keys->key_triggered(platform::input::ScanCodeOfLetter('N'));
    if (!yes && !no) return;
    if (yes)
        menu->queue_decide();  // the cursor goes to yes first, the decision follows
    else
        menu->queue_cancel();
    // The same press must not count again on the next pass.
    DIApplication::current->Refresh();
}

void query_msgbox_t::on_suicide(bool owner_gone) {
    menu.reset();
    if (owner_gone) return;
    play_hud_sound(answer ? "se001" : "se002");
    if (auto f = std::exchange(on_close, nullptr)) f(answer);
}

std::weak_ptr<query_msgbox_t> make_query_msgbox(core::core_t& core, const std::string& question,
                                                const std::string& yes_label,
                                                std::function<void(bool)> on_close, bool default_yes) {
    auto box = std::make_shared<query_msgbox_t>(&core, question, yes_label, std::move(on_close), default_yes);
    // The keyboard shortcut runs ahead of the menu's own input.
    core.inputters.add(std::shared_ptr<inputter::node_t>(box));
    install_box(core, box, [](query_msgbox_t& b, any::CAny* data) {
        if (is_yes(data)) b.answer = true;
    });
    return box;
}

}  // namespace quenlow::Interface
