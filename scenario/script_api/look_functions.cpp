// The look of the text outside the typed page: the message box, the wait mark's settings, the text
// sizes and where the text is drawn, the choice menus' place, colour and frame, the
// running scene's cancel label, and the byte length of a message as it shows.
#include <climits>
#include <lua.hpp>

#include "battle/system/script_api.h"
#include "engine/process.h"
#include "olib/file_ids.h"
#include "scenario/commands/scene_commands.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/message/message_fonts.h"
#include "scenario/message/message_page.h"
#include "scenario/process/script_process.h"
#include "scenario/script_api/script_families.h"
#include "scenario/windows/choice_look.h"
#include "scenario/windows/message_box.h"
#include "scenario/windows/message_window.h"
#include "scenario/windows/script_window.h"
#include "scenario/windows/text_variables.h"

namespace quenlow::scenario {

namespace look_functions_local {

bool Bool(lua_State* state, int index) {
    return lua_toboolean(state, index) != 0;
}

// The topmost "Script" process, or null.
CScriptProcess* TopScriptProcess() {
    return dynamic_cast<CScriptProcess*>(FindProcessByName("Script"));
}

// _Message(text, modal, y): a message box at y, a fraction of the visual area's
// height; nothing while fast-forwarding.
int Message(lua_State* state) {
    const std::string text = ArgumentText(state, 1);
    const bool modal = Bool(state, 2);
    const auto y = static_cast<float>(lua_tonumber(state, 3));
    if (FastForwardActive()) return 0;
    RenewThumbnailRequest();
    const scene_screen_t& screen = scene_screen;
    const auto top = static_cast<int32_t>(y * static_cast<float>(screen.bottom - screen.top)) + screen.top;
    ShowMessageBox(ExpandTextVariables(text), modal, top);
    return 0;
}

int SetEnterCursor(lua_State* state) {
    message_page_t& page = MessagePage();
    page.mark_on = Bool(state, 1);
    page.mark_follows = Bool(state, 2);
    page.mark_hidden = Bool(state, 3);
    return 0;
}

int GetTextFontSizeBase(lua_State* state) {
    return battle::push_script_int(state, BaseTextHeight());
}

int GetTextHeightBase(lua_State* state) {
    return battle::push_script_int(state, static_cast<int32_t>(BaseTextHeight() * 1.45));
}

int32_t CurrentTextFontSize() {
    const int32_t height = CurrentWindow().text_desc.lf.lfHeight;
    return height > 0 ? height : BaseTextHeight();
}

int GetTextFontSize(lua_State* state) {
    return battle::push_script_int(state, CurrentTextFontSize());
}

// The current window's line height: its font height and the base gap (the base line
// height less the base font size).
int GetTextHeight(lua_State* state) {
    const int32_t base = BaseTextHeight();
    return battle::push_script_int(state, CurrentTextFontSize() + static_cast<int32_t>(1.45 * base) - base);
}

// A coordinate below -10000 leaves that side unset.
int SetTextDrawPoint(lua_State* state) {
    const int32_t x = battle::script_int(state, 1), y = battle::script_int(state, 2);
    message_page_t& page = MessagePage();
    page.text_point_x = x < -10000 ? INT_MAX : x;
    page.text_point_y = y < -10000 ? INT_MAX : y;
    return 0;
}

int GetMsgLength(lua_State* state) {
    return battle::push_script_int(state,
                                   static_cast<int32_t>(StripMessageMarkup(ArgumentText(state, 1)).size()));
}

int SetMenuPos(lua_State* state) {
    choice_look_t& look = NextChoiceLook();
    look.x = static_cast<float>(lua_tonumber(state, 1));
    look.y = static_cast<float>(lua_tonumber(state, 2));
    return 0;
}

int SetMenuColor(lua_State* state) {
    uint32_t argb = 0;
    for (int i = 1; i <= 4; ++i)
        argb = argb << 8 | (static_cast<uint32_t>(battle::script_int(state, i)) & 0xFFu);
    NextChoiceLook().colour = static_cast<int32_t>(argb);
    return 0;
}

// The script windows' default frame from a picture of the "bmp" folder.
int SetMenuDefaultFrame(lua_State* state) {
    const std::string picture = ArgumentText(state, 1);
    const char* path = GetDataPathA(g_data_file_table, 18, picture.c_str());
    if (path) ScriptWindow::SetDefaultFrame(path);
    return 0;
}

// An empty label takes the cancel away again.
int SetCancelLabel(lua_State* state) {
    const std::string label = ArgumentText(state, 1);
    CScriptProcess* process = TopScriptProcess();
    if (!process) return 0;
    if (label.empty()) {
        process->cancel_input = 0;
        process->cancel_label.clear();
    } else {
        process->cancel_label = label;
    }
    return 0;
}

int GetCancelLabel(lua_State* state) {
    const CScriptProcess* process = TopScriptProcess();
    if (!process || process->cancel_label.empty())
        lua_pushnil(state);
    else
        lua_pushlstring(state, process->cancel_label.data(), process->cancel_label.size());
    return 1;
}

int IsCancelInput(lua_State* state) {
    const CScriptProcess* process = TopScriptProcess();
    return battle::push_script_bool(state, process && process->cancel_input != 0);
}

}  // namespace look_functions_local

std::string ArgumentText(lua_State* state, int index) {
    const char* text = battle::script_text(state, index);
    return text ? text : "";
}

const luaL_Reg* LookScriptFunctions() {
    namespace l = look_functions_local;
    static const luaL_Reg functions[] = {{"_Message", l::Message},
                                         {"_SetEnterCursor", l::SetEnterCursor},
                                         {"_GetTextFontSizeBase", l::GetTextFontSizeBase},
                                         {"_GetTextHeightBase", l::GetTextHeightBase},
                                         {"_GetTextFontSize", l::GetTextFontSize},
                                         {"_GetTextHeight", l::GetTextHeight},
                                         {"_SetTextDrawPoint", l::SetTextDrawPoint},
                                         {"_GetMsgLength", l::GetMsgLength},
                                         {"_SetMenuPos", l::SetMenuPos},
                                         {"_SetMenuColor", l::SetMenuColor},
                                         {"_SetMenuDefaultFrame", l::SetMenuDefaultFrame},
                                         {"_SetCancelLabel", l::SetCancelLabel},
                                         {"_GetCancelLabel", l::GetCancelLabel},
                                         {"_IsCancelInput", l::IsCancelInput},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
