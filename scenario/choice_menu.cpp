#include "scenario/choice_menu.h"

#include <cmath>
#include <lua.hpp>
#include <memory>
#include <string>

#include "engine/script/game_variables.h"
#include "graphics/settings.h"
#include "menu/widget/menu.h"
#include "olib/log.h"

namespace quenlow::scenario {

namespace choice_menu_local {

using widget::menu::menu_t;

constexpr int kMaxChoiceTexts = 16;

struct choice_t {
    std::shared_ptr<menu_t> menu;
    bool cancel_allowed = false;
};

choice_t& Choice() {
    static choice_t choice;
    return choice;
}

int RaiseError(lua_State* state, const char* function) {
    lua_pushfstring(state, "error in function '%s'.", function);
    return lua_error(state);
}

void Answer(int32_t index) {
    SetNamedVar("Result", index);
    SetNamedVar("Code", index);
}

// _select(choice id, cancel allowed, start cursor, texts 1 to 16)
int Select(lua_State* state) {
    if (!lua_isnumber(state, 1) || !lua_isboolean(state, 2) || !lua_isnumber(state, 3))
        return RaiseError(state, "_select");
    choice_t& choice = Choice();
    choice.menu.reset();
    choice.cancel_allowed = lua_toboolean(state, 2) != 0;
    const auto start = static_cast<int32_t>(lua_tointeger(state, 3));
    auto menu = std::make_shared<menu_t>(0, 28, false, platform::d3d::Vector2{NAN, NAN}, NAN, -1, 0, 0);
    int count = 0;
    for (int i = 0; i < kMaxChoiceTexts; ++i) {
        const char* text = lua_tostring(state, 4 + i);
        if (!text || !*text) break;
        menu->add_item(std::string(text) + " ", any::CAny(int64_t{i}));
        ++count;
    }
    if (count == 0) return 0;
    menu->on_decide = [](inputter::state_t&, menu2::CMenu2Item*, any::CAny* data, bool) {
        // The cursor can rest on no item only in an empty list; such a decide is no answer.
        if (!data || !data->GetInt64()) return;
        Answer(static_cast<int32_t>(*data->GetInt64()));
        Choice().menu.reset();
    };
    menu->on_cancel = [](inputter::state_t&, menu2::CMenu2Item*, any::CAny*, bool) {
        if (!Choice().cancel_allowed) return;
        Answer(-1);
        Choice().menu.reset();
    };
    // Indexes from the script are kept inside the list.
    menu->select_row(start > 0 && start < count ? start : 0);
    menu->activate();
    choice.menu = std::move(menu);
    return 0;
}

}  // namespace choice_menu_local

using namespace choice_menu_local;

const luaL_Reg* ChoiceScriptFunctions() {
    static const luaL_Reg functions[] = {{"_select", Select}, {nullptr, nullptr}};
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
    inputter::state_t input;
    input.input_allowed = 1;
    menu->on_input(input);
    return Choice().menu != nullptr;
}

void CloseChoice() {
    Choice().menu.reset();
}

}  // namespace quenlow::scenario
