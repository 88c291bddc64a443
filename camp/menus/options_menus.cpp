/*
 * Shows the options menu and the battle-options page and turns a decided row into a change of
 * option. Each row carries an integer, which on_decide and on_cursor read back through int_of:
 * positive values are text numbers, and on the battle-options page -1 to -4 stand for sorting
 * modes 0 to 3. The settings live in process-wide battle variables, so after a change the page
 * saves and then rebuilds itself from them instead of editing its rows.
 */
#include "camp/menus/options_menus.h"

#include <regex>

#include "battle/system/battle_options.h"
#include "camp/core/texts.h"
#include "camp/itemlike/itemlike.h"
#include "camp/menus/key_config_menus.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/descriptions.h"
#include "menu/widget/menu.h"
#include "olib/any.h"
#include "olib/text_convert.h"

namespace quenlow::camp {

namespace options_menus_local {

constexpr int32_t kKeyConfigRow = 80, kBattleOptionsRow = 85, kOptionsTitle = 86, kBackRow = 57;
constexpr int32_t kSkipRow = 87, kTextRow = 88, kExclamationRow = 90;

// The index is the value of battle::BtlSortMode, so the order here must match both that variable
// and the lines of kSortHelp.
const wchar_t* const kSortLabels[4] = {L"整頓しない", L"ダンジョンでは整頓しない", L"整頓できる",
                                       L"自動で整頓する"};

// sort_mode_help parses this text. A mode's line is its label, one or more tabs and the
// description, in the order of kSortLabels, and the closing note has no tabs. A tab added
// elsewhere would shift which description a mode gets.
const wchar_t* const kSortHelp =
    L"道具を整頓するかどうかを決めます。\n\n整頓しない\t\t整頓コマンドが表示されません。\n"
    L"ダンジョンでは整頓しない\tダンジョン内では整頓コマンドが表示されません。\n"
    L"整頓できる\t\t整頓コマンドが表示されます。\n"
    L"自動で整頓する\t\t道具一覧を開くたびに自動で整頓します。\n\n"
    L"Shiftキーを押しながら道具一覧を開いたときは この設定を無視し、整頓コマンドを表示します。";

// A value handed in wins; the window is asked for the row's data only when there is none.
const int64_t* int_of(menu_node_t& node, menu2::CMenu2Item* item, any::CAny* value) {
    if (value == nullptr && node.window && item) value = node.window->data_of_item(item);
    return value ? value->GetInt64() : nullptr;
}

// The integer of a decided row; a row without one is refused.
const int64_t* decided_int(menu_node_t& node, menu2::CMenu2Item* item, any::CAny* value) {
    const int64_t* datum = int_of(node, item, value);
    if (datum == nullptr) play_sound("se003");
    return datum;
}

// A child under `parent`: kept when it opened in the camp (its window exists).
bool child_opened(menu_node_t& parent, const std::shared_ptr<menu_node_t>& child, inputter::state_t& state) {
    // A child can exist and still lack its window or its registration. It is then closed, so that
    // no half-opened node stays behind.
    if (!child || !child->window || !child->registered) {
        if (child) child->close();
        play_sound("se003");
        return false;
    }
    state.input_allowed = 0;
    play_sound("se001");
    (void)parent;
    return true;
}

// Ties a row number to the name the option is saved under and the variable it switches. open() and
// on_decide both walk the table, so a new entry gets its row and its switch together.
struct on_off_t {
    int32_t row;
    const char* name;
    int32_t* value;
};
on_off_t on_off_options[] = {{kSkipRow, "BtlSkipEnable", &battle::BtlSkipEnable},
                             {kTextRow, "BtlTextVisible", &battle::BtlTextVisible},
                             {kExclamationRow, "BtlExclamation", &battle::BtlExclamation}};

}  // namespace options_menus_local

std::string check_row_text(const std::string& label, bool marked) {
    std::string text = "{00} " + label;
    if (marked) text += "`{20}";
    return text;
}

const char* sort_mode_label(int32_t mode) {
    static std::string labels[4];
    if (mode < 0 || mode > 3) return "";
    std::string& label = labels[mode];
    // Converted on first use and kept in a static string, so the returned pointer stays valid
    // after the call.
    if (label.empty()) label = ToAnsi(options_menus_local::kSortLabels[mode], -1);
    return label.c_str();
}

std::string sort_mode_help(int32_t index) {
    static const std::wregex line(L"\t+([^\t\r\n]+)");
    static const std::wregex note(L"([^\t\r\n].+)\\s*$");
    static const std::wregex breaks(L"[\r\n]+");
    const std::wstring help = options_menus_local::kSortHelp;
    std::vector<std::wstring> lines;
    std::wstring::const_iterator rest = help.begin();
    std::wsmatch match;
    // Collects the text after the tabs, one entry per mode. rest moves past each match and ends up
    // behind the last description, so the search for the note below cannot hit an earlier line.
    while (std::regex_search(rest, help.end(), match, line)) {
        lines.push_back(match[1].str());
        rest = match[0].second;
    }
    std::wstring body;
    // An index outside the collected lines adds no description, which leaves the note alone.
    if (index >= 0 && static_cast<std::size_t>(index) < lines.size()) body = L"{00}" + lines[index];
    if (index != 2) {
        std::wsmatch tail;
        if (std::regex_search(rest, help.end(), tail, note)) {
            if (!body.empty()) body += L"\n";
            body += tail[1].str();
        }
    }
    // Runs of line breaks become a slash and a fresh indent. Mode 1 thus gives "{00}", its
    // description, "/{00}" and the note.
    body = std::regex_replace(body, breaks, L"/{00}");
    return ToAnsi(body.c_str(), -1);
}

// ---- the options menu ------------------------------------------------------------------------------

config_menu_t::config_menu_t(const std::shared_ptr<node_t>& self, system_t* camp,
                             const node_path_t& parent_path)
    : menu_node_t(self, camp, parent_path) {
    if (camp && camp->balloon_part) shown = camp->balloon_part->show();
    open();
}

void config_menu_t::open() {
    using namespace options_menus_local;
    window_options_t options;
    options.customise = [](widget::menu::menu_t& window) {
        window.add_text(camp_text(kOptionsTitle), kTitleColour);
        // The text number doubles as the row's value: on_decide switches on it and on_cursor looks
        // up the help with it.
        for (const int32_t id : {kKeyConfigRow, kBattleOptionsRow, kBackRow})
            window.add_item(camp_text(id), any::CAny(id));
    };
    open_window_at(20, child_position(), -1, -1, false, options);
}

void config_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool) {
    using namespace options_menus_local;
    const int64_t* datum = decided_int(*this, item, value);
    if (datum == nullptr) return;
    auto keep = pre_shared_from_this();
    switch (*datum) {
        case kBackRow:
            play_sound("se002");
            state.input_allowed = 0;
            close();
            return;
        case kKeyConfigRow:
        case kBattleOptionsRow: {
            save_cursor();
            // Copied before the child is built and put back once it has opened, so the cursor
            // place survives whatever the opening does to these members.
            const int32_t row = saved_row;
            const float scroll = saved_scroll;
            std::shared_ptr<menu_node_t> child;
            if (*datum == kKeyConfigRow)
                child = make_menu<key_config_menu_t>(system, path);
            else
                child = make_menu<any_config_menu_t>(system, path);
            if (child_opened(*this, child, state)) {
                saved_row = row;
                saved_scroll = scroll;
            } else {
                // No child opened, so there is no return to prepare for and the saved row is
                // dropped.
                saved_row = kNoRowSaved;
            }
            return;
        }
        default:
            play_sound("se003");
            return;
    }
}

void config_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    const int64_t* datum = options_menus_local::int_of(*this, item, nullptr);
    if (datum && *datum != 0 && system && system->balloon_part)
        parts.push_back(describe_help(*system->balloon_part, static_cast<int32_t>(*datum)));
}

// ---- the battle-options page ---------------------------------------------------------------------

any_config_menu_t::any_config_menu_t(const std::shared_ptr<node_t>& self, system_t* camp,
                                     const node_path_t& parent_path)
    : menu_node_t(self, camp, parent_path) {
    if (camp && camp->balloon_part) shown = camp->balloon_part->show();
    open();
    register_refresh();
}

any_config_menu_t::~any_config_menu_t() = default;

void any_config_menu_t::register_refresh() {
    // The constructor and each open() come here; the token check keeps repeated calls from adding
    // a second callback.
    if (refresh_token || !system) return;
    refresh_token = std::make_shared<int32_t>(0);
    // The callback holds only a weak reference, so it does not keep the page alive, and it does
    // nothing once the page or its window is gone.
    std::weak_ptr<node_t> weak = weak_from_this();
    system->add_settings_callback(refresh_token, [weak] {
        if (auto self = std::dynamic_pointer_cast<any_config_menu_t>(weak.lock()))
            if (self->window) self->reopen();
    });
}

void any_config_menu_t::open() {
    using namespace options_menus_local;
    window_options_t options;
    options.customise = [](widget::menu::menu_t& window) {
        window.add_text(camp_text(kBattleOptionsRow), kTitleColour);
        for (const on_off_t& option : on_off_options)
            window.add_item(check_row_text(camp_text(option.row), *option.value != 0), any::CAny(option.row));
        // Modes are stored as -1 - mode, which keeps them apart from the positive row numbers and
        // from 0, which on_cursor ignores. Mode 2 is stored as -3, and -1 - (-3) gives 2 again.
        for (int32_t mode = 0; mode < 4; ++mode)
            window.add_item(check_row_text(sort_mode_label(mode), battle::BtlSortMode == mode),
                            any::CAny(-1 - mode));
        window.add_item(check_row_text(camp_text(kBackRow), false), any::CAny(kBackRow));
    };
    // The 8 rows are three on/off options, four sorting modes and the back row; a new option
    // changes that count.
    open_window_at(20, child_position(), 8, 350, false, options);
    register_refresh();
}

void any_config_menu_t::on_decide(inputter::state_t& state, menu2::CMenu2Item* item, any::CAny* value, bool) {
    using namespace options_menus_local;
    const int64_t* datum = decided_int(*this, item, value);
    if (datum == nullptr) return;
    auto keep = pre_shared_from_this();
    if (*datum == kBackRow) {
        // Given up before closing, which ends the registration for settings changes, so none of
        // them rebuilds a page on its way out.
        refresh_token.reset();
        play_sound("se002");
        state.input_allowed = 0;
        close();
        return;
    }
    for (const on_off_t& option : on_off_options) {
        if (*datum != option.row) continue;
        *option.value = *option.value == 0 ? 1 : 0;
        // Only the name is passed, so the variable must already hold its new value here. The
        // rebuild comes afterwards and reads the marks from the same variable.
        battle::save_battle_option(option.name);
        reopen();
        play_sound("se001");
        return;
    }
    // -1 gives mode 0 and -4 gives mode 3. Any other number left at this point is refused.
    if (*datum >= -4 && *datum <= -1) {
        battle::BtlSortMode = static_cast<int32_t>(-1 - *datum);
        battle::save_battle_option("BtlSortMode");
        reopen();
        play_sound("se001");
        return;
    }
    play_sound("se003");
}

void any_config_menu_t::on_cursor(menu2::CMenu2Item* item, parts_t& parts) {
    const int64_t* datum = options_menus_local::int_of(*this, item, nullptr);
    if (!datum || *datum == 0 || !system || !system->balloon_part) return;
    balloon_viewer_t& balloon = *system->balloon_part;
    // A positive number has a help text of its own, while a negative one is a sorting mode whose
    // label and help are put together here.
    if (*datum > 0) {
        parts.push_back(describe_help(balloon, static_cast<int32_t>(*datum)));
        return;
    }
    const auto index = static_cast<int32_t>(-1 - *datum);
    parts.push_back(balloon_texts(balloon, sort_mode_label(index), sort_mode_help(index), false, false));
}

}  // namespace quenlow::camp
