#include "scenario/choice_menu.h"

#include <cctype>
#include <cmath>
#include <lua.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/script/LuaScript.h"
#include "engine/script/game_variables.h"
#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "menu/widget/menu.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"
#include "scenario/message/read_marks.h"
#include "scenario/windows/backlog.h"
#include "sound/ds_sound.h"

namespace quenlow::scenario {

namespace choice_menu_local {

using widget::menu::menu_t;

constexpr int kMaxChoiceTexts = 16;
constexpr uint32_t kItemDisabled = 8, kItemMarked = 0x10;
constexpr int32_t kMarkedColour = static_cast<int32_t>(0xFF0090FFu);
// "選択" and "キャンセル" in the scripts' encoding.
constexpr const char* kChoiceLabel = "\x91\x49\x91\xF0";
constexpr const char* kCancelText = "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B";

struct choice_entry_t {
    std::string text;
    int32_t code = 0;
    uint32_t flags = 0;
};

struct hotkey_t {
    size_t item = 0;
    bool last_down = true;  // a key held while the choice opens counts as held
};

struct choice_t {
    std::shared_ptr<menu_t> menu;
    std::vector<choice_entry_t> items;  // the items being filled, then the shown ones
    std::map<std::pair<int32_t, bool>, hotkey_t> hotkeys;
    bool cancel_allowed = false;
    int32_t id = 0;
    int32_t cursor_hint = -1;
    std::vector<std::pair<int32_t, int32_t>> history;
};

choice_t& Choice() {
    static choice_t choice;
    return choice;
}

int RaiseError(lua_State* state, const char* function) {
    lua_pushfstring(state, "error in function '%s'.", function);
    return lua_error(state);
}

void PlayChoiceSound(const char* name) {
    if (!g_data_file_table || settings::sound_effect_level == 0) return;
    if (const char* path = GetDataPathA(g_data_file_table, 9, name))
        PlayOneShotSound(settings::sound_effect_level - 10000, path, 0, 1.0f);
}

// The item text without the padding the menu shows around it.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The DirectInput key of a hotkey's virtual key (upper-case letters and digits).
uint32_t KeyOfHotkey(int32_t vk) {
    static const char kRows[][11] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const uint32_t kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; kRows[r][i]; ++i)
            if (kRows[r][i] == vk) return kFirst[r] + static_cast<uint32_t>(i);
    return 0;
}

void Answer(int32_t result, int32_t code, const std::string& text) {
    choice_t& c = Choice();
    SetNamedVar("Result", result);
    SetNamedVar("Code", code);
    c.history.emplace_back(result, code);
    if (!text.empty()) GetBacklog().RecordEntry(text, kChoiceLabel, nullptr, "");
    c.menu.reset();
    c.items.clear();
    c.hotkeys.clear();
}

void Decide(size_t index) {
    choice_t& c = Choice();
    if (index >= c.items.size()) return;
    const choice_entry_t item = c.items[index];
    MarkChoiceTaken(GetScriptFrameName(0), c.id, item.code);
    PlayChoiceSound("se001");
    Answer(static_cast<int32_t>(index), item.code, Trimmed(item.text));
}

void Cancel() {
    if (!Choice().cancel_allowed) return;
    PlayChoiceSound("se002");
    Answer(-1, -1, kCancelText);
    SceneState().wheel_accumulator = 0;
    if (DIApplication::current) DIApplication::current->Refresh();
}

void AddItem(const std::string& text, int32_t code) {
    choice_t& c = Choice();
    const choice_item_t item = ParseChoiceItem(text, true);
    if (item.start_here) c.cursor_hint = static_cast<int32_t>(c.items.size());
    if (item.hotkey) c.hotkeys[{item.hotkey, item.hotkey_shown}] = {c.items.size(), true};
    c.items.push_back({item.text, code, item.flags});
}

// _param(text, code, help): an empty text drops the items being filled.
int Param(lua_State* state) {
    if (!lua_isstring(state, 1) || !lua_isnumber(state, 2)) return RaiseError(state, "_param");
    const std::string text = lua_tostring(state, 1);
    choice_t& c = Choice();
    if (c.menu) return 0;  // a shown choice takes no items
    if (text.empty()) {
        c.items.clear();
        c.hotkeys.clear();
        c.cursor_hint = -1;
        return 0;
    }
    AddItem(text, static_cast<int32_t>(lua_tointeger(state, 2)));
    return 0;
}

// _select(choice id, cancel allowed, start cursor, texts 1 to 16)
int Select(lua_State* state) {
    if (!lua_isnumber(state, 1) || !lua_isboolean(state, 2) || !lua_isnumber(state, 3))
        return RaiseError(state, "_select");
    choice_t& choice = Choice();
    choice.menu.reset();
    choice.cancel_allowed = lua_toboolean(state, 2) != 0;
    choice.id = static_cast<int32_t>(lua_tointeger(state, 1));
    const auto start = static_cast<int32_t>(lua_tointeger(state, 3));
    for (int i = 0; i < kMaxChoiceTexts; ++i) {
        const char* text = lua_tostring(state, 4 + i);
        if (!text || !*text) break;
        choice.items.push_back({std::string(" ") + text + " ", static_cast<int32_t>(choice.items.size()), 0});
    }
    const int32_t count = static_cast<int32_t>(choice.items.size());
    if (count == 0) return 0;
    auto menu = std::make_shared<menu_t>(0, 28, false, platform::d3d::Vector2{NAN, NAN}, NAN, -1, 0, 0);
    for (size_t i = 0; i < choice.items.size(); ++i) {
        const choice_entry_t& item = choice.items[i];
        const bool marked = (item.flags & (kItemDisabled | kItemMarked)) != 0;
        menu->add_item(item.text, any::CAny(static_cast<int64_t>(i)), marked ? kMarkedColour : -1,
                       (item.flags & kItemDisabled) ? menu2::kItemUnselectable : 0);
    }
    menu->on_decide = [](inputter::state_t&, menu2::CMenu2Item*, any::CAny* data, bool) {
        // The cursor can rest on no item only in an empty list; such a decide is no answer.
        if (!data || !data->GetInt64()) return;
        Decide(static_cast<size_t>(*data->GetInt64()));
    };
    menu->on_cancel = [](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) { Cancel(); };
    // Indexes from the script are kept inside the list.
    int32_t cursor = start > 0 ? start : choice.cursor_hint;
    if (cursor < 0 || cursor >= count) cursor = 0;
    menu->select_row(cursor);
    menu->activate();
    choice.cursor_hint = -1;
    choice.menu = std::move(menu);
    // Skip and auto end at a choice unless the player asked for them to run on.
    if (!settings::msg_skip_low_cancel) {
        SceneState().skip_requested = 0;
        SceneState().auto_mode = 0;
        app::skip_mode = 0;
    }
    return 0;
}

// A hotkey pressed now that was up at the last poll chooses its item.
void PollHotkeys() {
    choice_t& c = Choice();
    const DIApplicationState* in = DIApplication::current ? DIApplication::current->DeviceState() : nullptr;
    const bool foreground = !app::shell_services || app::shell_services->IsMainWindowActive();
    if (!in || !foreground) return;
    std::optional<size_t> chosen;
    for (auto& [key, hotkey] : c.hotkeys) {
        const bool down = in->key_down(KeyOfHotkey(key.first));
        if (down && !hotkey.last_down && !chosen && hotkey.item < c.items.size() &&
            !(c.items[hotkey.item].flags & (kItemDisabled | kItemMarked)))
            chosen = hotkey.item;
        hotkey.last_down = down;
    }
    if (chosen) Decide(*chosen);
}

}  // namespace choice_menu_local

using namespace choice_menu_local;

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

const luaL_Reg* ChoiceScriptFunctions() {
    static const luaL_Reg functions[] = {{"_select", Select}, {"_param", Param}, {nullptr, nullptr}};
    return functions;
}

bool StepChoice() {
    std::shared_ptr<menu_t> menu = Choice().menu;
    if (!menu) return false;
    // The layout is designed for 1280 × 720; the screen scale maps it to the back buffer.
    draw::context_t context;
    const float s = graphic::settings::screen_scale > 0 ? graphic::settings::screen_scale : 1.0f;
    if (s == 1.0f) {
        context.matrix = draw::identity_matrix();
    } else {
        auto m = std::make_shared<platform::d3d::Matrix>();
        platform::d3d::MatrixScaling(m.get(), s, s, 1.0f);
        context.matrix = m;
    }
    menu->prepare(context);
    menu->draw(context);
    PollHotkeys();
    if (!Choice().menu) return false;
    inputter::state_t input;
    input.input_allowed = 1;
    menu->on_input(input);
    return Choice().menu != nullptr;
}

bool ChoiceActive() {
    return Choice().menu != nullptr;
}

void CloseChoice() {
    Choice().menu.reset();
    Choice().items.clear();
    Choice().hotkeys.clear();
}

}  // namespace quenlow::scenario
