/*
 * Connects scripts with the shell: it registers a Lua function that opens the settings sheet, and
 * installs an object through which the scenario's online functions reach the login data, the web
 * queries and the browser. InstallShellScriptFunctions does all the wiring, including the table of
 * web addresses.
 */
#include "app/shell_script_functions.h"

#include <lua.hpp>

#include "app/login_params.h"
#include "app/settings.h"
#include "app/settings_sheet.h"
#include "app/update_check.h"
#include "app/web_queries.h"
#include "app/web_sites.h"
#include "battle/system/script_api.h"
#include "platform/window/shell.h"
#include "scenario/script_api/online_services.h"

namespace quenlow::app {

namespace shell_script_functions_local {

// The script waits here until the player closes the sheet, and gets no result.
int OpenConfig(lua_State*) {
    OpenSettingsSheet(41012);
    return 0;
}

// The shell's side of the scenario's online functions.
class online_link_t final : public scenario::online_services_i {
public:
    // Being logged in isn't enough; the network setting must be on too.
    bool logged_in() override { return settings::ConnectNetwork != 0 && loggedIn; }
    const char* find_login_param(const char* key) override { return FindLoginParam(key); }
    bool query_game_server(const std::string& page, const std::string& query, std::string* reply) override {
        return WebQuery(page, query, reply);
    }
    // Only the question is asked: nothing is downloaded or started for a script.
    bool check_update() override {
        std::string reply;
        return QueryUpdateServer(&reply);
    }
    bool open_web_page(const std::string& address) override {
        return platform::window::OpenWebAddress(address);
    }
};

}  // namespace shell_script_functions_local

void InstallShellScriptFunctions() {
    namespace l = shell_script_functions_local;
    static const luaL_Reg functions[] = {{"_OpenConfig", l::OpenConfig}, {nullptr, nullptr}};
    battle::add_script_functions(functions);
    // Static because its address is handed out and must stay valid after this function returns.
    static l::online_link_t online;
    scenario::InstallOnlineServices(&online);
    // The scripts' page numbers: 4 and everything above 9 open nothing.
    namespace w = web_sites;
    // The position is the page number, so the order matters; 5 and 6 both lead to the shop list.
    scenario::WebSiteAddresses() = {
        "",           w::kMakerSite, w::kProductPage, w::kAddOnPage, "",
        w::kShopList, w::kShopList,  w::kSecondShop,  w::kThirdShop, w::kMakerShop};
}

}  // namespace quenlow::app
