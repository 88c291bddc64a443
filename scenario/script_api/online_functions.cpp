// The online script functions: the login state, the game server's answer, the two
// encoders, web pages by number, the version texts and the update check, and the
// fixed answers of the battle-skip, league and debug queries this game does not offer.
#include <algorithm>
#include <cstring>
#include <lua.hpp>

#include "battle/system/script_api.h"
#include "olib/http_client.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "olib/url_codec.h"
#include "scenario/script_api/online_services.h"
#include "scenario/script_api/script_families.h"

namespace quenlow::scenario {

namespace online_functions_local {

online_services_i* g_online = nullptr;

// The answers of the game server and the encoders are bounded as the scripts expect.
constexpr size_t kReplyLimit = 4095;
constexpr size_t kBase64Limit = 4095;
constexpr size_t kUrlLimit = 4094;

int PushText(lua_State* state, const std::string& text) {
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

bool HexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool Unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void Escape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

int IsLogin(lua_State* state) {
    return battle::push_script_bool(state, g_online && g_online->logged_in());
}

// With a key the first value under it; nil continues under the previous key.
int GetLoginParam(lua_State* state) {
    const char* key = battle::script_text(state, 1);
    const char* value = g_online ? g_online->find_login_param(key) : nullptr;
    if (value)
        lua_pushstring(state, value);
    else
        lua_pushnil(state);
    return 1;
}

int RequestGameServer(lua_State* state) {
    const std::string page = ArgumentText(state, 1), query = ArgumentText(state, 2);
    std::string reply;
    if (!g_online || !g_online->query_game_server(GameServerPage(page), GameServerQuery(query), &reply))
        return PushText(state, "");
    // The answer is text up to its first NUL, bounded like the buffer scripts read.
    reply.resize(std::min({reply.size(), std::strlen(reply.c_str()), kReplyLimit}));
    return PushText(state, reply);
}

// Base64 of the text up to its first NUL; an encoding longer than the scripts' limit
// is refused whole rather than cut into a text that decodes to something else.
int EncodeBase64(lua_State* state) {
    const std::string text = ArgumentText(state, 1);
    const bool escape = lua_toboolean(state, 2) != 0;
    std::string encoded = Base64Encode(text.data(), std::strlen(text.c_str()), escape);
    if (encoded.size() > kBase64Limit) {
        WriteLogLine("_EncodeBase64: %u characters exceed %u", static_cast<unsigned>(encoded.size()),
                     static_cast<unsigned>(kBase64Limit));
        encoded.clear();
    }
    return PushText(state, encoded);
}

// The percent-encoded text, cut to 4094 characters without half an escape.
int UrlEncodeText(lua_State* state) {
    const std::string text = ArgumentText(state, 1);
    std::string encoded = UrlEncode(std::string_view(text.c_str(), std::strlen(text.c_str())));
    if (encoded.size() > kUrlLimit) {
        size_t cut = kUrlLimit;
        if (encoded[cut - 1] == '%')
            cut -= 1;
        else if (encoded[cut - 2] == '%')
            cut -= 2;
        encoded.resize(cut);
    }
    return PushText(state, encoded);
}

bool WebAddress(const std::string& address) {
    const bool web = (address.rfind("http://", 0) == 0 && address.size() > 7) ||
                     (address.rfind("https://", 0) == 0 && address.size() > 8);
    if (!web) return false;
    // A control character or blank would end or split the address on its way.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

// _ShowWebSite(number, address): 0 the given address, 1 to 9 the game's own pages.
int ShowWebSite(lua_State* state) {
    const int32_t number = battle::script_int(state, 1);
    if (number < 0 || number > 9 || number == 4) return 0;
    const std::string address = number == 0 ? ArgumentText(state, 2) : WebSiteAddresses()[number];
    if (address.empty()) {
        WriteLogLine("_ShowWebSite(%d): no address", number);
        return 0;
    }
    if (!WebAddress(address)) {
        WriteLogLine("_ShowWebSite(%d): not a web address: %s", number, UrlForLog(address).c_str());
        return 0;
    }
    if (!g_online || !g_online->open_web_page(address))
        WriteLogLine("_ShowWebSite(%d): not opened: %s", number, UrlForLog(address).c_str());
    return 0;
}

int QueryName(lua_State* state) {
    switch (battle::script_int(state, 1)) {
        case 1:
            return PushText(state, GetFileDescription());
        case 2:
            return PushText(state, GetProductName());
        case 3:
            return PushText(state, GetCompanyName());
        default:
            return PushText(state, "");
    }
}

int CheckUpdate(lua_State* state) {
    return battle::push_script_bool(state, g_online && g_online->check_update());
}

int AnswerFalse(lua_State* state) {
    return battle::push_script_bool(state, false);
}

int AnswerZero(lua_State* state) {
    return battle::push_script_int(state, 0);
}

int AnswerEmpty(lua_State* state) {
    return PushText(state, "");
}

int AnswerNothing(lua_State*) {
    return 0;
}

}  // namespace online_functions_local

void InstallOnlineServices(online_services_i* services) {
    online_functions_local::g_online = services;
}

std::array<std::string, 10>& WebSiteAddresses() {
    static std::array<std::string, 10> addresses;
    return addresses;
}

std::string GameServerPage(const std::string& page) {
    // "." and ".." would climb out of the product's folder.
    if (page == "." || page == "..") return {};
    std::string out;
    for (unsigned char c : page) {
        if (c == '\0') break;
        if (online_functions_local::Unreserved(c))
            out += static_cast<char>(c);
        else
            online_functions_local::Escape(out, c);
    }
    return out;
}

std::string GameServerQuery(const std::string& query) {
    namespace l = online_functions_local;
    static constexpr char kKept[] = "!$&'()*+,;=:@/?";
    std::string out;
    const size_t n = std::strlen(query.c_str());
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(query[i]);
        const bool escape_kept =
            c == '%' && i + 2 < n && l::HexDigit(query[i + 1]) && l::HexDigit(query[i + 2]);
        if (l::Unreserved(c) || (c != 0 && std::strchr(kKept, c)) || escape_kept)
            out += static_cast<char>(c);
        else
            l::Escape(out, c);
    }
    return out;
}

const luaL_Reg* OnlineScriptFunctions() {
    namespace l = online_functions_local;
    static const luaL_Reg functions[] = {{"IsLogin", l::IsLogin},
                                         {"_GetLoginParam", l::GetLoginParam},
                                         {"_RequestGameServer", l::RequestGameServer},
                                         {"_EncodeBase64", l::EncodeBase64},
                                         {"_UrlEncode", l::UrlEncodeText},
                                         {"_ShowWebSite", l::ShowWebSite},
                                         {"_QueryName", l::QueryName},
                                         {"CheckUpdate", l::CheckUpdate},
                                         {"IsLeague", l::AnswerFalse},
                                         {"IsDebug", l::AnswerFalse},
                                         {"IsSkipBattle", l::AnswerFalse},
                                         {"IsSkipTrain", l::AnswerFalse},
                                         {"IsEntryRanking", l::AnswerFalse},
                                         {"set_btlskipmode_id", l::AnswerNothing},
                                         {"get_btlskipmode_id", l::AnswerZero},
                                         {"get_btlskipmode_text", l::AnswerEmpty},
                                         {nullptr, nullptr}};
    return functions;
}

}  // namespace quenlow::scenario
