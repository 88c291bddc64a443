// The key and value pairs of the last login reply, and the lookup the about box and
// the script function `_GetLoginParam` use.
//
// The online account's login fills the list; a named lookup starts at its head and
// a lookup without a key continues after the previous hit with the previous key, so
// that every value of a key comes out in list order. Changing the list forgets the
// position. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quenlow::app {

using login_param_t = std::pair<std::string, std::string>;

// Replaces the pairs (an empty list: not logged in).
void SetLoginParams(std::vector<login_param_t> pairs);
const std::vector<login_param_t>& LoginParams();
extern bool loggedIn;

// Keys are equal without regard to ASCII case (double-byte characters compared as
// they stand).
bool SameLoginKey(const std::string& a, const std::string& b);
// With a key: the first value under it (keys compared without regard to ASCII case);
// with null: the next value under the previous key. Null when there is none, and for a
// null key without a valid previous lookup.
const char* FindLoginParam(const char* key);

}  // namespace quenlow::app
