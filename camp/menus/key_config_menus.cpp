/*
 * Builds the windows for viewing and changing key bindings, from the choice of device down to
 * taking one press. Each window's constructor ends by opening it, so whatever its rows are built
 * from has to be set before that. Rows carry an integer as data; on_decide and on_cursor look only
 * at that number to choose what to do or which help to show. A decision ends with se001 when
 * accepted, se002 when going back and se003 when refused. A press caught by on_input goes through
 * take_key or take_button, which collect the other targets holding the code, and then through
 * bind, which writes the shared record and saves it.
 */
#include "camp/menus/key_config_menus.h"

#include <algorithm>
#include <vector>

#include "battle/hud/input_key_text.h"
#include "battle/hud/message_box.h"
#include "battle/screen/key_config.h"
#include "battle/system/battle_texts.h"
#include "camp/core/texts.h"
#include "camp/itemlike/itemlike.h"
#include "camp/itemlike/menu_helpers.h"
#include "camp/places/places.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "menu/menu2.h"
#include "menu/widget/menu.h"
#include "olib/any.h"

namespace quenlow::camp {

namespace key_config_menus_local {

using data::KEYCFG::key_config_t;

// These are camp text ids, but kClearRow also serves as row data in the reception window, negated
// there when the target has nothing to clear.
constexpr int32_t kKeyConfigTitle = 80, kKeyboardTitle = 81, kPadTitle = 82, kClearRow = 83,
                  kRestoreText = 84;
// kBackRow is text id and row data at once in the reception window. The other two windows mark
// their back row with -1 and 0 instead.
constexpr int32_t kBackRow = 57, kUnboundText = 25;
constexpr int32_t kReceiveKeyboard = 350, kReceivePad = 351, kReservedNotice = 352;
constexpr int32_t kRestoreQuestion = 355, kRestoredNotice = 356;
constexpr uint8_t kEscape = 0x01;

// A text without characters comes back as an empty string, since a std::string must not be built
// from a null pointer.
std::string group_text(int32_t group, int32_t id, int32_t variant = 0) {
    const counted_string_t& text = battle::get_bt_text_variant(group, id, variant);
    return text.c_str() ? text.to_std_string() : std::string();
}

// Falls back to the window's own data for the item when no value was handed in. The result is null
// when there is no value at all or it holds no integer; the deciding handlers take null as back,
// except the reception's, which refuses it.
const int64_t* int_data(menu_node_t& node, menu2::CMenu2Item* item, any::CAny* value) {
    if (value == nullptr && node.window && item) value = node.window->data_of_item(item);
    return value ? value->GetInt64() : nullptr;
}

std::string kind_title(int32_t kind) {
    return camp_text(kind == kKindKeyboard ? kKeyboardTitle : kPadTitle);
}

// A child made under `parent` stays when it opened in the camp: the parent keeps its
// cursor for when it shows again.
bool keep_child(menu_node_t& parent, const std::shared_ptr<menu_node_t>& child, inputter::state_t& state,
                int32_t row, float scroll) {
    // A child without a window or an owner did not open: it is closed again and no row stays
    // saved. The input decision is left unspent in that case.
    if (!child || !child->window || child->owner == nullptr) {
        if (child) child->close();
        parent.saved_row = kNoRowSaved;
        play_sound("se003");
        return false;
    }
    parent.saved_row = row;
    parent.saved_scroll = scroll;
    // Spends this frame's decision; the reception's on_input, for one, returns at once when it
    // finds zero here.
    state.input_allowed = 0;
    play_sound("se001");
    return true;
}

// The direction targets hold raw codes; slot targets are folded when stored.
bool is_slot_target(int32_t id) {
    return (id >= 1 && id <= 13) || (id >= 100 && id <= 109);
}

}  // namespace key_config_menus_local

// The body starts at row 5 or lower down, so short titles leave it in a fixed place. If the
// title's add_text_left returns 3, the body goes to 5; if it returns 7, the body goes to 7.
// Without a title it starts at 5 as well.
std::shared_ptr<void> balloon_texts(balloon_viewer_t& balloon, const std::string& title,
                                    const std::string& body, bool split_title, bool split_body) {
    balloon_viewer_t::page_ref_t page = balloon.open_page();
    int32_t row = 1;
    if (!title.empty()) row = balloon.add_text_left(page, 1, title, split_title, false, 0.0);
    if (!body.empty()) balloon.add_text_left(page, std::max(row, 5), body, split_body, false, 0.0);
    return page.token;
}

std::pair<std::string, std::string> key_target_texts(int32_t kind, int32_t id) {
    using namespace key_config_menus_local;
    // The empty check comes first, so the text for an unbound target is never passed through the
    // pad's label conversion. Without a connected pad the stored text is shown as it is.
    std::string bound = data::KEYCFG::key_config_text(kind, id).to_std_string();
    if (bound.empty())
        bound = camp_text(kUnboundText);
    else if (kind == kKindPad && Interface::pad_connected())
        bound = Interface::pad_labels(bound);  // the connected pad's own labels
    return {group_text(4, id), bound};
}

// The record is a plain pointer to shared data, not a copy: a change made through one window is
// what the others read. The show token is kept for as long as the menu object lives.
key_config_base_t::key_config_base_t(const std::shared_ptr<node_t>& self, system_t* camp,
                                     const node_path_t& parent_path)
    : menu_node_t(self, camp, parent_path), record(&data::KEYCFG::get_key_config()) {
    if (camp && camp->balloon_part) shown = camp->balloon_part->show();
}

// ---- the kind menu ---------------------------------------------------------------------------------

key_config_menu_t::key_config_menu_t(const std::shared_ptr<node_t>& self, system_t* camp,
                                     const node_path_t& parent_path)
    : key_config_base_t(self, camp, parent_path) {
    open();
}

void key_config_menu_t::open() {
    using namespace key_config_menus_local;
    window_options_t options;
    options.customise = [](widget::menu::menu_t& window) {
        window.add_text(camp_text(kKeyConfigTitle), kTitleColour);
        window.add_item(camp_text(kKeyboardTitle), any::CAny(kKindKeyboard));
        window.add_item(camp_text(kPadTitle), any::CAny(kKindPad));
        window.add_item(camp_text(kBackRow), any::CAny(-1));
    };
    open_window_at(20, child_position(), -1, -1, false, options);
}

void key_config_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool) {
    using namespace key_config_menus_local;
    const int64_t* datum = int_data(*this, item, value);
    // Keeps the node alive until the handler returns, even if close() lets go of the other
    // references.
    auto keep = pre_shared_from_this();
    if (datum && (*datum == kKindKeyboard || *datum == kKindPad)) {
        // The cursor is copied into locals and the saved row emptied while the child is being
        // made. Only keep_child puts the values back, and only when the child really opened.
        save_cursor();
        const int32_t row = saved_row;
        const float scroll = saved_scroll;
        saved_row = kNoRowSaved;
        auto child = make_menu<kc_targets_menu_t>(system, path, static_cast<int32_t>(*datum));
        keep_child(*this, child, state, row, scroll);
        return;
    }
    // Reached by the back row and by a missing value alike.
    play_sound("se002");
    state.input_allowed = 0;
    close();
}

void key_config_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    using namespace key_config_menus_local;
    if (!window || !item || !system || !system->balloon_part) return;
    const any::CAny* value = window->data_of_item(item);
    if (!value) return;
    const int64_t* datum = value->GetInt64();
    int32_t id = 0;
    // An integer that is neither a kind nor -1 leaves id at 0, and then no help is added.
    if (datum == nullptr || *datum == -1)
        id = kBackRow;
    else if (*datum == kKindKeyboard)
        id = kKeyboardTitle;
    else if (*datum == kKindPad)
        id = kPadTitle;
    if (id != 0) parts.push_back(describe_help(*system->balloon_part, id));
}

// ---- the target list --------------------------------------------------------------------------------

kc_targets_menu_t::kc_targets_menu_t(const std::shared_ptr<node_t>& self, system_t* camp,
                                     const node_path_t& parent_path, int32_t list_kind)
    : key_config_base_t(self, camp, parent_path), kind(list_kind) {
    // The kind is already initialised here; open() needs it for the title and for choosing the
    // rows.
    open();
}

void kc_targets_menu_t::open() {
    using namespace key_config_menus_local;
    window_options_t options;
    const int32_t k = kind;
    options.customise = [k](widget::menu::menu_t& window) {
        window.text_markup = true;
        window.add_text(kind_title(k), kTitleColour);
        for (const auto& [id, excluded] : kKeyTargets) {
            // The second number names the kind that leaves the target out. For the pad (2),
            // targets 50 to 57 and 100 to 109 are skipped, which leaves 13 of the 31; the keyboard
            // (1) lists them all.
            if (excluded == k) continue;
            const auto [name, bound] = key_target_texts(k, id);
            window.add_text_pair_prefixed(name, bound, any::CAny(id));
        }
        // The restore row's data is the smallest int32_t, and the back row's is 0, so neither can
        // be mistaken for a target id, which are all positive.
        window.add_text_pair_prefixed(camp_text(kRestoreText), std::string(), any::CAny(kRestoreDefaultsRow));
        window.add_item(camp_text(kBackRow), any::CAny(0));
    };
    open_window_at(20, child_position(), 15, 380, true, options);
}

void kc_targets_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool) {
    using namespace key_config_menus_local;
    const int64_t* datum = int_data(*this, item, value);
    auto keep = pre_shared_from_this();
    if (datum == nullptr || *datum == 0) {
        play_sound("se002");
        state.input_allowed = 0;
        close();
        return;
    }
    // Has to be tested before the reception is opened, or the restore marker would be passed on as
    // a target id.
    if (*datum == kRestoreDefaultsRow) {
        play_sound("se001");
        state.input_allowed = 0;
        ask_restore();
        return;
    }
    if (open_key_reception(*this, state, kind, static_cast<int32_t>(*datum))) {
        play_sound("se001");
        return;
    }
    play_sound("se003");
}

void kc_targets_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    using namespace key_config_menus_local;
    if (!window || !item || !system || !system->balloon_part) return;
    const any::CAny* value = window->data_of_item(item);
    if (!value) return;
    const int64_t* datum = value->GetInt64();
    balloon_viewer_t& balloon = *system->balloon_part;
    if (datum && *datum == kRestoreDefaultsRow) {
        parts.push_back(describe_help(balloon, kRestoreText));
    } else if (datum && *datum != 0) {
        const auto id = static_cast<int32_t>(*datum);
        // Variant 0 of the target's text is the title and variant 1 the body.
        parts.push_back(balloon_texts(balloon, group_text(4, id), group_text(4, id, 1), true, true));
    } else {
        parts.push_back(describe_help(balloon, kBackRow));
    }
}

void kc_targets_menu_t::ask_restore() {
    using namespace key_config_menus_local;
    if (!system) return;
    const std::string title = kind_title(kind);
    std::shared_ptr<void> balloon;
    if (system->balloon_part) balloon = describe_help(*system->balloon_part, kRestoreText);
    // The answer may come after the list is gone, so the callback holds only a weak pointer and
    // does nothing when it has expired. It also holds the balloon token, which keeps the restore
    // help's page referenced while the question is pending.
    std::weak_ptr<node_t> weak = weak_from_this();
    auto answered = [weak, balloon](bool yes) {
        auto self = std::dynamic_pointer_cast<kc_targets_menu_t>(weak.lock());
        if (!self) return;
        if (yes)
            self->restore_defaults();
        else
            self->pointer_to_selection();
    };
    Interface::make_query_msgbox(*system, camp_text_with(kRestoreQuestion, title), std::string(), answered,
                                 false);
}

void kc_targets_menu_t::restore_defaults() {
    using namespace key_config_menus_local;
    // Only the bindings of this list's kind are reset. An unknown kind is refused before anything
    // is changed or saved.
    const key_config_t defaults = data::KEYCFG::make_default_key_config();
    if (kind == kKindKeyboard) {
        data::KEYCFG::for_each_key_byte(*record, data::KEYCFG::reset_slot_key{defaults});
    } else if (kind == kKindPad) {
        data::KEYCFG::reset_pad_bindings(*record, defaults);
    } else {
        play_sound("se003");
        return;
    }
    data::KEYCFG::save_key_config(*record);
    // The rows hold finished binding texts, so the list has to be rebuilt to show the defaults.
    // Saving and reopening come before the system check because only the notice needs the system.
    reopen();
    if (!system) return;
    std::weak_ptr<node_t> weak = weak_from_this();
    Interface::make_notice_msgbox(*system, camp_text_with(kRestoredNotice, kind_title(kind)), [weak] {
        if (auto self = std::dynamic_pointer_cast<kc_targets_menu_t>(weak.lock()))
            self->pointer_to_selection();
    });
}

void kc_targets_menu_t::pointer_to_selection() {
    // Called from box callbacks, when the window may already be closed.
    if (window) window->grid().MovePointerToCursor(false, false);
}

// ---- the reception node -------------------------------------------------------------------------------

kc_reception_node_t::kc_reception_node_t(const std::shared_ptr<camp::node_t>& self, system_t* camp,
                                         const node_path_t& parent_path, int32_t receive_kind,
                                         int32_t target_id)
    : key_config_base_t(self, camp, parent_path), kind(receive_kind), target(target_id) {
    using namespace key_config_menus_local;
    if (camp && camp->balloon_part)
        target_balloon =
            balloon_texts(*camp->balloon_part, group_text(4, target), group_text(4, target, 1), true, false);
    // Set before the node is added to the input list, so that it enters with its final priority,
    // which is -2147483644 as a signed number.
    priority = static_cast<int32_t>(0x80000004u);
    // Shares ownership with self but points at the input base of this object. The two bases are
    // unrelated types, so self cannot simply be converted.
    if (camp)
        camp->inputters.add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
    open();
}

kc_reception_node_t::~kc_reception_node_t() = default;

void kc_reception_node_t::open() {
    using namespace key_config_menus_local;
    // While this is false, on_cursor and on_input do nothing, so selecting a row during the build
    // adds no help and no press is bound.
    ready = false;
    window_options_t options;
    options.customise = [this](widget::menu::menu_t& window) {
        const std::string name = group_text(4, target);
        window.add_text(camp_text_with(kind == kKindKeyboard ? kReceiveKeyboard : kReceivePad, name),
                        kTitleColour);
        // An unbound target gets the negated data, -83 instead of 83. on_decide matches only the
        // positive value, so choosing the greyed row ends in the refusal sound, while on_cursor
        // still describes it.
        if (is_bound(target))
            window.add_item(camp_text(kClearRow), any::CAny(kClearRow));
        else
            window.add_item(camp_text(kClearRow), any::CAny(-kClearRow),
                            static_cast<int32_t>(kDisabledColour));
        window.add_item(camp_text(kBackRow), any::CAny(kBackRow));
        window.select_row(1);
    };
    open_window_plain(options);
    // What is held now (the press that chose the target among it) is not new.
    if (DIApplication::current) DIApplication::current->Refresh();
    ready = true;
}

void kc_reception_node_t::on_window_created(menu_node_t&, widget::menu::menu_t& window) {
    window.text_markup = true;
    // The keyboard belongs to the reception: only the mouse drives the window.
    if (kind == kKindKeyboard)
        window.input_hook = [](widget::menu::menu_t&, int32_t& id, bool, bool from_pointer) {
            // Installed for the keyboard kind only; in the pad kind the window keeps its usual
            // input.
            return reception_input_filter(id, from_pointer);
        };
}

void kc_reception_node_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value,
                                    bool) {
    using namespace key_config_menus_local;
    const int64_t* datum = int_data(*this, item, value);
    auto keep = pre_shared_from_this();
    if (datum && *datum == kBackRow) {
        finish(state, "se002");
        return;
    }
    if (datum && *datum == kClearRow) {
        // Key code 0 and button -1 stand for clearing. If the target is not found, control falls
        // through to the refusal sound and the window stays open.
        const bool found = kind == kKindKeyboard ? unassign_key(target, 0) : unassign_button(target, -1);
        if (found) {
            data::KEYCFG::save_key_config(*record);
            finish(state, "se001");
            return;
        }
    }
    play_sound("se003");
}

void kc_reception_node_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    using namespace key_config_menus_local;
    if (!ready || !window || !item || !system || !system->balloon_part) return;
    const any::CAny* value = window->data_of_item(item);
    const int64_t* datum = value ? value->GetInt64() : nullptr;
    if (datum == nullptr) return;
    if (*datum == kBackRow || *datum == -kBackRow) {
        // The back row stays without help until the clear row has been described once; until then
        // the target's own page, made in the constructor, gets no help page beside it.
        if (!first_describe) parts.push_back(describe_help(*system->balloon_part, kBackRow));
    } else if (*datum == kClearRow || *datum == -kClearRow) {
        first_describe = false;
        parts.push_back(describe_help(*system->balloon_part, kClearRow));
    }
}

// Direction targets 50 to 53 read directions1 and 54 to 57 read directions2: for 55, i is 5 and
// directions2[1] is tested. For the pad, target 5 covers two fixed entries and counts as bound
// when either has a button. A target without a slot counts as unbound.
bool kc_reception_node_t::is_bound(int32_t id) const {
    if (kind == kKindKeyboard) {
        if (id >= 50 && id <= 57) {
            const int32_t i = id - 50;
            return (i < 4 ? record->directions1[i] : record->directions2[i - 4]) != 0;
        }
        return record->is_key_bound(id);
    }
    if (kind == kKindPad) {
        if (id == 5) return record->fixed[2].pad != 0 || record->fixed[3].pad != 0;
        const data::KEYCFG::overlapable_t* slot = record->binding_of(id);
        return slot && slot->pad != 0;
    }
    return false;
}

// Clears only when given code 0; any other code would be assigned instead.
bool kc_reception_node_t::unassign_key(int32_t id, uint8_t code) {
    return record->assign_key(id, code);
}

bool kc_reception_node_t::unassign_button(int32_t id, int32_t button) {
    return record->assign_button(id, button);
}

// Closing comes last, as the node may have no other owner afterwards; on_decide and on_input both
// hold a reference across this call.
void kc_reception_node_t::finish(inputter::state_t& state, const char* sound) {
    play_sound(sound);
    state.input_allowed = 0;
    close();
}

void kc_reception_node_t::on_input(inputter::state_t& state) {
    if (!state.input_allowed || !window || !ready) return;
    // Presses count only while this window has the focus, so those meant for a box on top of it
    // are not bound.
    if (menu2::CWidgets::GetInstance().GetFocused() != &window->grid()) return;
    const DIApplication* input = DIApplication::current;
    const DIApplicationState* devices = input ? input->DeviceState() : nullptr;
    if (devices == nullptr) return;
    auto keep = pre_shared_from_this();
    if (kind == kKindKeyboard) {
        // Starts at 1 because 0 means no key. With several new presses in one frame the lowest
        // code is tried first, so Escape (1) beats all others. A refused key returns false and the
        // scan goes on to the next one.
        for (uint32_t k = 1; k < 256; ++k)
            if (devices->key_triggered(k) && take_key(state, static_cast<uint8_t>(k))) return;
    } else if (kind == kKindPad) {
        for (uint32_t b = 0; b < 32; ++b)
            if (devices->pad_triggered(b) && take_button(state, static_cast<int32_t>(b))) return;
    }
}

bool kc_reception_node_t::take_key(inputter::state_t& state, uint8_t key) {
    using namespace key_config_menus_local;
    // Tested before any lookup, so Escape cancels for every target and can never be bound here.
    if (key == kEscape) {
        finish(state, "se002");
        return true;
    }
    auto [ok, holders] = record->find_direction_conflicts(target, key);
    if (!ok) {
        if (system)
            Interface::make_notice_msgbox(
                *system, camp_text_with(kReservedNotice, battle::get_bt_text(5, key).to_std_string()),
                nullptr);
        play_sound("se003");
        return false;
    }
    // A slot stores the left-hand twin of a right-hand modifier: whoever holds that
    // twin loses it as well.
    uint8_t folded = key;
    // In DirectInput codes, for example, right Ctrl is 0x9D and its left twin 0x1D.
    data::KEYCFG::FoldRightModifierKey(&folded);
    // Direction targets skip this step, because they keep the right-hand code itself and do not
    // collide with the twin.
    if (folded != key && is_slot_target(target)) {
        auto [twin_ok, twin_holders] = record->find_direction_conflicts(target, folded);
        if (twin_ok) holders.insert(holders.end(), twin_holders.begin(), twin_holders.end());
        // std::unique drops only neighbouring duplicates, hence the sort. With holders 7, 3 and
        // twin holders 3, 9 the list becomes 3, 7, 9; if the target is 9, it is taken out so that
        // bind does not clear it, leaving 3, 7.
        std::sort(holders.begin(), holders.end());
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
        holders.erase(std::remove(holders.begin(), holders.end(), target), holders.end());
    }
    // Hands over the key as pressed, not the folded one, since the folding for slots happens on
    // storing.
    return bind(state, holders, [this, key](int32_t id, bool clear) {
        return record->assign_key(id, clear ? uint8_t{0} : key);
    });
}

bool kc_reception_node_t::take_button(inputter::state_t& state, int32_t button) {
    std::vector<int32_t> holders;
    // The conflict search takes the button counted from 1, assign_button the one counted from 0:
    // button 3 is looked up as 4. That keeps 0 free for no button, as is_bound expects.
    record->find_conflicts(holders, kKindPad, target, button + 1);
    return bind(state, holders, [this, button](int32_t id, bool clear) {
        return record->assign_button(id, clear ? 255 : button);
    });
}

bool kc_reception_node_t::bind(inputter::state_t& state, const std::vector<int32_t>& holders,
                               const std::function<bool(int32_t id, bool clear)>& assign) {
    // The target first (an unknown one is refused), then the holders lose the code,
    // then the target once more: a holder may share its slot.
    if (!assign(target, false)) {
        play_sound("se003");
        return false;
    }
    // The result is ignored here: a holder that cannot be cleared does not stop the binding.
    for (const int32_t holder : holders) assign(holder, true);
    if (!assign(target, false)) {
        play_sound("se003");
        return false;
    }
    // Reached only after the second assignment succeeded, so a refusal neither writes the file nor
    // closes the window.
    data::KEYCFG::save_key_config(*record);
    finish(state, "se001");
    return true;
}

}  // namespace quenlow::camp
