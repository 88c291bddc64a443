/*
 * Answers the host's frame events through the installed scene player: the top process decides
 * whether a script may resume, pushed and popped frames create and release processes, and other
 * codes simply answer 1.
 */
#include "engine/script/script_events.h"

#include "engine/process.h"

int32_t OnScriptEngineEvent(ScriptEngine*, int32_t code, int32_t, uint32_t) {
    using quenlow::script::scene_player;
    switch (code) {
        case kScriptEventMayResume:
            return IsTopProcess("Script") ? 1 : 0;
        case kScriptEventFramePushed:
            if (scene_player) scene_player->create_script_process();
            break;
        case kScriptEventFramePopped:
            if (CProcess* top = GetTopProcess(); top && scene_player) scene_player->release_process(top);
            break;
        default:
            break;
    }
    return 1;
}
