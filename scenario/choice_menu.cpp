/*
 * Builds the scene's choice menu from script calls, shows it and turns the player's pick into an
 * answer. Everything hangs on one `Choice()` record: a menu with `shown` false is still being
 * filled, and `_select` turns it into the open one. From then on the window drives the choice
 * through `SelectMenuCallback`, which ends in `Decide` or `Cancel`; both write the answer first
 * and destroy the menu afterwards. While a load replays, no menu is built and `_select` takes the
 * next answer from the history instead.
 */
#include "scenario/choice_menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <lua.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/input/key_layout.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/read_marks.h"
#include "scenario/save_resume.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/choice_look.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"
#include "scenario/windows/window_buttons.h"
#include "sound/ds_sound.h"

namespace quenlow::scenario {

namespace choice_menu_local {

// Bounds the argument slots from 4 to 19. A `$` callback name uses up slot 4, which leaves fifteen
// for texts.
constexpr int kMaxChoiceTexts = 16;
constexpr uint32_t kItemDisabled = 8, kItemMarked = 0x10;
constexpr int32_t kMarkedColour = static_cast<int32_t>(0xFF0090FFu);
// "選択" and "キャンセル" in the scripts' encoding.
constexpr const char* kChoiceLabel = "\x91\x49\x91\xF0";
constexpr const char* kCancelText = "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B";

struct hotkey_t {
    size_t item = 0;
    bool last_down = true;  // a key held while the choice opens counts as held
};

// The choice's window: a script window with the items' hotkeys.
class CSelectMenu : public ScriptWindow {
public:
    // Keyed by virtual key and whether the key is shown, so one letter can stand twice. Polling
    // runs in key order, hidden (false) before shown (true), and the first match wins.
    std::map<std::pair<int32_t, bool>, hotkey_t> hotkeys;
};

struct anchor_t {
    double x = 0.5, y = 0.5;
};

// The one choice of the scene. `menu` without `shown` is being filled, `menu` with `shown` is
// open, and no menu means no choice. `cursor_hint` is the item marked "!" (-1 for none) and lasts
// until `_select` uses it or the items are dropped.
struct choice_t {
    std::unique_ptr<CSelectMenu> menu;  // the menu being filled, then the shown one
    bool shown = false;
    bool cancel_allowed = false;
    int32_t id = 0;
    int32_t cursor_hint = -1;
    std::string cursor_callback;
    anchor_t anchor;
    std::vector<std::pair<int32_t, int32_t>> history;
};

choice_t& Choice() {
    static choice_t choice;
    return choice;
}

// `lua_error` does not return, so the script functions check their arguments before they build any
// C++ object whose destructor would have to run.
int RaiseError(lua_State* state, const char* function) {
    lua_pushfstring(state, "error in function '%s'.", function);
    return lua_error(state);
}

// The item text without the padding the menu shows around it.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The DirectInput key of a hotkey's virtual key (upper-case letters and digits): a
// letter is the key that prints it under the player's layout.
uint32_t KeyOfHotkey(int32_t vk) {
    const bool letter = vk >= 'A' && vk <= 'Z', digit = vk >= '0' && vk <= '9';
    return letter || digit ? platform::input::ScanCodeOfLetter(static_cast<char>(vk)) : 0;
}

// Destroys the shown menu; its closing (code 20) resets the choice's state.
void CloseMenu() {
    // The menu leaves the shared record before it is destroyed. The callbacks its closing triggers
    // then find no menu and `shown` false, and cannot act on a half-destroyed window.
    choice_t& c = Choice();
    std::unique_ptr<CSelectMenu> menu = std::move(c.menu);
    c.shown = false;
    menu.reset();
}

// The one path for a player's answer: the variables the script reads, the history and resume
// record, then the backlog. An empty text leaves no backlog entry. A replay must not come through
// here, since it would add its answers to the history a second time.
void Answer(int32_t result, int32_t code, const std::string& text) {
    SetNamedVar("Result", result);
    SetNamedVar("Code", code);
    RecordChoiceAnswer(result, code);
    if (!text.empty()) GetBacklog().RecordEntry(text, kChoiceLabel, nullptr, "");
}

// An index past the last item is ignored. `CloseMenu` has to stay last, because the mark, the
// answer and the backlog text all come from the menu it destroys.
void Decide(size_t index) {
    choice_t& c = Choice();
    if (!c.menu || index >= c.menu->entries.size()) return;
    const CMenuEntry item = c.menu->entries[index];
    MarkChoiceTaken(GetScriptFrameName(0), c.id, item.value);
    Answer(static_cast<int32_t>(index), item.value, Trimmed(item.text));
    PlayWindowSound("se001");
    CloseMenu();
}

// The wheel where the input device says a new turn starts.
int32_t WheelRest() {
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    return in ? in->wheel_start : 0;
}

// Does nothing when `_select` did not allow cancelling; otherwise both result and code are -1.
void Cancel() {
    if (!Choice().cancel_allowed) return;
    Answer(-1, -1, kCancelText);
    PlayWindowSound("se002");
    CloseMenu();
    SceneState().wheel_accumulator = WheelRest();
    if (DIApplication::current) DIApplication::current->Refresh();
}

// The cursor moves to `target` by the windows' cursor rule.
void MoveTo(ScriptWindow& menu, int32_t target) {
    // `MoveCursor` takes a step, not a position: from item 1 to item 3 it is given +2.
    menu.MoveCursor(target - menu.cursor);
}

// A hotkey pressed now that was up at the last poll chooses its item.
void PollHotkeys(CSelectMenu& menu) {
    // Without an input device, or with the main window in the background, the poll ends early and
    // `last_down` keeps its old values. Without shell services the window counts as being in
    // front.
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    const bool foreground = !app::shell_services || app::shell_services->IsMainWindowActive();
    if (!in || !foreground) return;
    std::optional<size_t> chosen;
    // The loop runs on after a match so that `last_down` is brought up to date for every hotkey.
    // Items with flag 1, 8 or 0x10 (mask 0x19) cannot be chosen this way.
    for (auto& [key, hotkey] : menu.hotkeys) {
        const bool down = in->key_down(KeyOfHotkey(key.first));
        if (down && !hotkey.last_down && !chosen && hotkey.item < menu.entries.size() &&
            !(menu.entries[hotkey.item].flags & (kItemDisabled | 1u | kItemMarked)))
            chosen = hotkey.item;
        hotkey.last_down = down;
    }
    if (!chosen) return;
    // The cursor moves first, because `Decide` destroys the menu and `menu` must not be touched
    // afterwards.
    MoveTo(menu, static_cast<int32_t>(*chosen));
    Decide(*chosen);
}

// Calls the script function named by `_select`'s `$` argument with the item's index and code: the
// third item with code 7 gives 2 and 7.
void TellCursor(int32_t index) {
    choice_t& c = Choice();
    if (c.cursor_callback.empty() || !c.menu || index < 0 ||
        index >= static_cast<int32_t>(c.menu->entries.size()))
        return;
    const std::vector<ScriptValue> arguments = {
        ScriptValue::Number(index), ScriptValue::Number(c.menu->entries[static_cast<size_t>(index)].value)};
    CallLuaFunction({c.cursor_callback.c_str(), nullptr, 0, &arguments});
}

// The window reports here by code: 1 chooses the item in `parameter`, 2 cancels, 14 tells of a
// cursor move, 17 polls the hotkeys and 20 is the closing.
int32_t SelectMenuCallback(ScriptWindow* window, int32_t code, intptr_t parameter, void*) {
    switch (code) {
        case 1:
            // A negative parameter names no item; cast to `size_t` it would become a huge index.
            if (parameter < 0) return 0;
            Decide(static_cast<size_t>(parameter));
            return 1;
        case 2:
            Cancel();
            return 1;
        case 14:
            TellCursor(static_cast<int32_t>(parameter));
            return 0;
        case 17:
            // Only the menu held in the record is polled, not one that is still opening or already
            // being destroyed.
            if (Choice().menu.get() == window) PollHotkeys(*Choice().menu);
            return 0;
        // Reached through `CloseMenu` after an answer, a cancel or a teardown alike, so whatever
        // must be undone when the menu goes belongs here.
        case 20: {
            SceneState().choice_active = 0;
            CurrentWindow().line_index = -1;
            CurrentWindow().speaker_name.clear();
            SceneState().wheel_accumulator = WheelRest();
            if (DIApplication::current) DIApplication::current->Refresh();
            return 0;
        }
        default:
            return 0;
    }
}

// A new menu below the text at the message font's line height.
CSelectMenu* CreateChoiceMenu() {
    choice_t& c = Choice();
    c.cursor_callback.clear();
    auto menu = std::make_unique<CSelectMenu>();
    // The line height is 1.2 times the font size, cut to a whole number: size 24 gives 28.
    // `LayoutChoiceMenu` computes the same height for its rows.
    const auto height = static_cast<int32_t>(settings::message_font_size * 1.2);
    const FontDesc desc = WindowTextDesc(CurrentWindow());
    menu->font = NewMessageFont(desc);
    if (!menu->Open(height, 0x7FFFFFFF, &SelectMenuCallback, nullptr, 0)) {
        // A failed opening also drops the anchor, the cursor hint and the prepared look, so that
        // they do not leak into the next choice. The half-made menu dies with its pointer.
        c.anchor = {};
        c.cursor_hint = -1;
        NextChoiceLook() = {};
        return nullptr;
    }
    menu->y = 0;
    menu->flags |= ScriptWindow::frame_style;
    ShowWaitMark(false);
    SetPageFullyTyped(false);
    c.menu = std::move(menu);
    choice_look_t& look = NextChoiceLook();
    // The position is used up by this menu and goes back to the centre; the colour in the look is
    // left as it is. A colour of -1 keeps the menu's own.
    c.anchor = {look.x, look.y};
    look.x = look.y = 0.5f;
    if (look.colour != -1) c.menu->colour = static_cast<uint32_t>(look.colour);
    return c.menu.get();
}

// Consecutive `_param` calls and the `_select` after them share one menu. A menu already shown is
// closed without an answer and replaced; only `_select` can get that far, as `_param` returns
// early.
CSelectMenu* MenuBeingFilled() {
    choice_t& c = Choice();
    if (c.menu && !c.shown) return c.menu.get();
    if (c.menu) CloseMenu();
    return CreateChoiceMenu();
}

void AddItem(const std::string& text, int32_t code, const std::string& help) {
    choice_t& c = Choice();
    CSelectMenu* menu = MenuBeingFilled();
    if (!menu) return;
    const choice_item_t item = ParseChoiceItem(text, true);
    CMenuEntry entry;
    entry.flags = item.flags;
    entry.text = item.text;
    entry.value = code;
    entry.help = help;
    entry.colour = item.colour;
    const auto index = static_cast<size_t>(menu->AddEntry(entry));
    // With several "!" items the last one wins. A repeated hotkey with the same shown state
    // likewise goes over to the later item.
    if (item.start_here) c.cursor_hint = static_cast<int32_t>(index);
    if (item.hotkey) menu->hotkeys[{item.hotkey, item.hotkey_shown}] = {index, true};
    LayoutChoiceMenu();
}

// _param(text, code, help): an empty text drops the items being filled.
int Param(lua_State* state) {
    if (!lua_isstring(state, 1) || !lua_isnumber(state, 2)) return RaiseError(state, "_param");
    const std::string text = lua_tostring(state, 1);
    const char* help = lua_tostring(state, 3);
    choice_t& c = Choice();
    if (c.shown) return 0;  // a shown choice takes no items
    if (FastForwardActive()) {
        // Skipping stops at the choice being built; a replay builds none.
        if (!FastForward().skip_ahead) return 0;
        FastForward().stop = true;
    }
    if (text.empty()) {
        CloseMenu();
        c.cursor_hint = -1;
        return 0;
    }
    AddItem(text, static_cast<int32_t>(lua_tointeger(state, 2)), help ? help : "");
    return 0;
}

// _select(choice id, cancel allowed, start cursor, texts 1 to 16)
int Select(lua_State* state) {
    // The second argument must be a real boolean: 0 or 1 raises the error. The number checks also
    // accept numeric strings.
    if (!lua_isnumber(state, 1) || !lua_isboolean(state, 2) || !lua_isnumber(state, 3))
        return RaiseError(state, "_select");
    choice_t& c = Choice();
    RenewThumbnailRequest();
    fast_forward_t& f = FastForward();
    if (f.active && f.skip_ahead) f.stop = true;
    if (f.active && !f.skip_ahead) {
        // A replay answers as the player did; the history stays as it was.
        CloseMenu();
        c.cursor_hint = -1;
        // When the history is used up, "Result" and "Code" keep their values and the log names the
        // choice.
        if (const auto answer = NextReplayedAnswer()) {
            SetNamedVar("Result", answer->first);
            SetNamedVar("Code", answer->second);
        } else {
            WriteLogLine("Script Loading Error. select(%d)", static_cast<int>(lua_tointeger(state, 1)));
        }
        return 0;
    }
    CSelectMenu* menu = MenuBeingFilled();
    if (!menu) return 0;
    c.cancel_allowed = lua_toboolean(state, 2) != 0;
    c.id = static_cast<int32_t>(lua_tointeger(state, 1));
    const auto start = static_cast<int32_t>(lua_tointeger(state, 3));
    int first = 4;
    if (const char* text = lua_tostring(state, 4); text && text[0] == '$') {
        c.cursor_callback = text + 1;
        ++first;
    }
    for (int i = first; i < 4 + kMaxChoiceTexts; ++i) {
        const char* text = lua_tostring(state, i);
        // The first missing or empty text ends the list, even if more follow.
        if (!text || !*text) break;
        CMenuEntry entry;
        entry.text = std::string(" ") + text + " ";
        // Plain texts have no marks read and use their index as code, counted after the `_param`
        // items: behind two of those the first text gets 2.
        entry.value = static_cast<int32_t>(menu->entries.size());
        menu->AddEntry(entry);
    }
    if (menu->entries.empty()) {
        CloseMenu();
        return 0;
    }
    LayoutChoiceMenu();
    // A start above 0 wins over the "!" item. With start 0 and "!" on item 2 the cursor goes to 2;
    // with neither it is not moved.
    const int32_t cursor = start > 0 ? start : c.cursor_hint;
    if (cursor >= 0) MoveTo(*menu, cursor);
    c.cursor_hint = -1;
    c.shown = true;
    SceneState().choice_active = 1;
    menu->Activate();
    ShowMessageWindowNow();
    // Skip and auto end at a choice unless the player asked for them to run on.
    if (!settings::msg_skip_low_cancel) {
        SceneState().skip_requested = 0;
        SceneState().auto_mode = 0;
        app::skip_mode = 0;
    }
    // The question written before the choice goes on the page above it.
    std::vector<std::string> lines;
    // The lines are taken out of the window first, so drawing them cannot disturb the loop and
    // they are not drawn again later.
    lines.swap(CurrentWindow().text_lines);
    for (const std::string& line : lines) AddPageText(line);
    return 0;
}

}  // namespace choice_menu_local

using namespace choice_menu_local;

// Reads marks in any order up to the first ordinary character; later ones stay in the text.
// "!&-aYes" gives start_here, hidden hotkey 'A' and " Yes "; "*&bNo" in a choice menu gives a
// disabled item, hotkey 'B' and " No(B) ". A "+" straight after "&" belongs to the hotkey and does
// not set flag 4.
choice_item_t ParseChoiceItem(const std::string& text, bool choice_menu) {
    choice_item_t item;
    size_t at = 0;
    for (bool marks = true; marks && at < text.size();) {
        switch (text[at]) {
            case '!':
                item.start_here = true;
                ++at;
                break;
            case '&':
                ++at;
                item.hotkey_shown = true;
                if (at < text.size() && (text[at] == '+' || text[at] == '-'))
                    item.hotkey_shown = text[at++] == '+';
                if (at < text.size()) {
                    // Hotkeys are virtual keys: a letter is its upper-case form ('a' is not keypad 1).
                    const unsigned char k = static_cast<unsigned char>(text[at++]);
                    item.hotkey = std::toupper(k);
                }
                break;
            case '*':
                item.flags |= kItemDisabled;
                item.colour = kMarkedColour;
                ++at;
                break;
            case '+':
                item.flags |= 4;
                ++at;
                break;
            case '@':
                item.flags |= kItemMarked;
                item.colour = kMarkedColour;
                ++at;
                break;
            default:
                marks = false;
                break;
        }
    }
    const std::string rest = text.substr(at);
    if (item.hotkey && item.hotkey_shown && choice_menu && std::isalnum(item.hotkey))
        item.text = " " + rest + "(" + static_cast<char>(item.hotkey) + ") ";
    else
        item.text = " " + rest + " ";
    return item;
}

std::vector<std::pair<int32_t, int32_t>>& ChoiceHistory() {
    return Choice().history;
}

// The order of these entries is the order in which a replay hands them out, so each answer must be
// recorded exactly once.
void RecordChoiceAnswer(int32_t result, int32_t code) {
    Choice().history.emplace_back(result, code);
    RecordReplayAnswer(result, code);
}

std::optional<std::pair<int32_t, int32_t>> NextReplayedAnswer() {
    fast_forward_t& f = FastForward();
    const auto& history = Choice().history;
    // A negative position reads the first answer. With two answers and position 2 the result is
    // none, and the position still becomes 3.
    const auto at = static_cast<size_t>(std::max(f.replay_position, 0));
    ++f.replay_position;
    if (at >= history.size()) return std::nullopt;
    return history[at];
}

const luaL_Reg* ChoiceScriptFunctions() {
    static const luaL_Reg functions[] = {{"_select", Select}, {"_param", Param}, {nullptr, nullptr}};
    return functions;
}

void LayoutChoiceMenu() {
    choice_t& c = Choice();
    CSelectMenu* menu = c.menu.get();
    if (!menu) return;
    MessageWindow& w = CurrentWindow();
    // The text points are needed for the room below. `SetMessageFrame` zeroes point 2, which
    // brings the frame back to life here.
    if (!w.frame_made || w.text_points[2].y == 0) CreateMessageFrame();
    const scene_screen_t& sc = scene_screen;
    // Mirrors the screen bottom at the top of the text, so that a centred menu ends above it. With
    // top 0, bottom 720 and text at 500, `b` is 280; a centred menu of that height spans 220 to
    // 500.
    const int32_t b = IsMessageWindowActive()
                          ? 2 * std::min(w.text_points[2].y, w.text_points[3].y) - sc.bottom
                          : sc.bottom;
    const int32_t size = settings::message_font_size;
    const auto h = static_cast<int32_t>(size * 1.2);
    const auto u = static_cast<int32_t>(size * -1.2);
    const auto n = static_cast<int32_t>(menu->entries.size());
    const int32_t t = sc.top;
    // Rows that fit, less four. Size 24 gives `u` -28, so 280 of room makes -4 + 10 = 6: three
    // items show 3 rows, eight or twelve show 6. A font size of 0 would divide by zero, hence the
    // test.
    const int32_t r = u != 0 ? -4 - (b - t) / u : n;
    const int32_t rows = t - (n + 1) * u > b ? r : std::min(n, r);
    menu->visible_height = std::max(1, rows) * h;
    menu->x = ScriptWindow::kAuto;
    // The first layout only yields the inner size, which the centring needs; the second one
    // applies the position. With a client height of 720 and an inner height of 168, `y` starts at
    // 276, and an anchor of 0.25 on a 720 high screen moves it up by 180 to 96.
    menu->Layout();
    const int32_t height = menu->inner.bottom - menu->inner.top;
    const int32_t width = menu->inner.right - menu->inner.left;
    menu->y =
        ((sc.client_height - height) >> 1) + static_cast<int32_t>((sc.bottom - sc.top) * (c.anchor.y - 0.5));
    menu->x =
        ((sc.client_width - width) >> 1) + static_cast<int32_t>((sc.right - sc.left) * (c.anchor.x - 0.5));
    menu->Layout();
}

bool StepChoice() {
    return ChoiceActive();
}

// A menu still being filled does not count, so the script keeps running between its `_param`
// calls.
bool ChoiceActive() {
    return Choice().shown && Choice().menu != nullptr;
}

// Also drops a menu that is still being filled. The hint is cleared here because `CloseMenu`
// leaves it alone, and the next choice would start on it.
void CloseChoice() {
    CloseMenu();
    Choice().cursor_hint = -1;
}

}  // namespace quenlow::scenario
