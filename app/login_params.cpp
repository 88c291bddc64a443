#include "app/login_params.h"

#include "platform/os/text.h"

namespace quenlow::app {

bool loggedIn = false;

namespace login_params_local {

std::vector<login_param_t> g_pairs;
std::string g_key;
// Where the next lookup without a key goes on; past the end when there is no valid one.
size_t g_position = static_cast<size_t>(-1);

}  // namespace login_params_local

// Equal without regard to ASCII case; the second byte of a double-byte character is
// compared as it stands.
bool SameLoginKey(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (platform::os::IsShiftJisLeadByte(x)) {
            if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(x) != lower(y)) return false;
    }
    return true;
}

void SetLoginParams(std::vector<login_param_t> pairs) {
    login_params_local::g_pairs = std::move(pairs);
    // A position into the old list means nothing in the new one.
    login_params_local::g_position = static_cast<size_t>(-1);
}

const std::vector<login_param_t>& LoginParams() {
    return login_params_local::g_pairs;
}

const char* FindLoginParam(const char* key) {
    namespace l = login_params_local;
    if (key != nullptr) {
        l::g_key = key;
        l::g_position = 0;
    }
    for (; l::g_position < l::g_pairs.size(); ++l::g_position) {
        const login_param_t& pair = l::g_pairs[l::g_position];
        if (SameLoginKey(pair.first, l::g_key)) {
            ++l::g_position;
            return pair.second.c_str();
        }
    }
    return nullptr;
}

}  // namespace quenlow::app
