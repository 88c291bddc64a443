// What the scenario's online script functions need of the shell's online code: the
// login state and parameters, a request to the game server, the update check and
// opening a web page. The shell installs its service at start-up; until then every
// function answers as when the player does not allow the game to go online, and no
// page opens. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct luaL_Reg;

namespace quenlow::scenario {

class online_services_i {
public:
    virtual ~online_services_i() = default;
    // "ConnectNetwork" is on and the player is logged in.
    virtual bool logged_in() = 0;
    // With a key the first login parameter under it, with null the next one under the
    // previous key; null when there is none.
    virtual const char* find_login_param(const char* key) = 0;
    // GET of the game server's information address for the (already encoded) page and
    // query; false and nothing sent without network permission, a server or an
    // account. The reply is untrusted text.
    virtual bool query_game_server(const std::string& page, const std::string& query, std::string* reply) = 0;
    // Asks the update server whether a newer version exists; downloads nothing.
    virtual bool check_update() = 0;
    // Opens an http or https address in the user's browser; false when it cannot.
    virtual bool open_web_page(const std::string& address) = 0;
};

// Null uninstalls.
void InstallOnlineServices(online_services_i* services);

// The addresses `_ShowWebSite` opens for the numbers 1 to 9 (index 0 is unused: number
// 0 opens the script's own address). They start empty; an empty one opens nothing.
std::array<std::string, 10>& WebSiteAddresses();

// The script bodies of the online family (`IsLogin`, `_GetLoginParam`,
// `_RequestGameServer`, `_EncodeBase64`, `_UrlEncode`, `_ShowWebSite`, `_QueryName`,
// `CheckUpdate`) and the fixed answers of the battle-skip and league queries.
const luaL_Reg* OnlineScriptFunctions();

// The parts of a game server request as they go out: the page with every reserved
// character escaped (empty for "." and ".."), the query with every character that
// could change the address's shape escaped ("%", "=" and "&" kept).
std::string GameServerPage(const std::string& page);
std::string GameServerQuery(const std::string& query);

}  // namespace quenlow::scenario
