// The script host's process-wide state, forgotten between test cases.
#include "engine/script/LuaScript.h"
#include "engine/script/text_input_request.h"

void ResetScriptInitFlagForTests() {
    g_script_init_has_run = false;
}

namespace quenlow::script {

void ResetTextInputRequests() {
    detail::requests_t& r = detail::Requests();
    r.pending.reset();
    r.posted.clear();
}

}  // namespace quenlow::script
