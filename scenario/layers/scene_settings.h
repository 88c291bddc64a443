// The settings the scene reads. The application shell's settings reader points its
// own names at these (they start with the built-in defaults); tests set them directly.
#pragma once

#include <cstdint>

namespace quenlow::scenario::settings {

// "AdvEffectEnable" (system flag 9): 0 makes timed layer actions complete at once.
inline int32_t adv_effect_enable = 1;
// "MsgAutoInterval": milliseconds auto mode waits after a page.
inline int32_t msg_auto_interval = 1000;
// "MsgAutoNoVoiceToSkip", "MsgSkipLowCancel", "VoiceSkip".
inline int32_t msg_auto_no_voice_to_skip = 0;
inline int32_t msg_skip_low_cancel = 0;
inline int32_t voice_skip = 0;
// The sound-effect level 0..10000 (0 while muted) the shell derives from its volumes.
inline int32_t sound_effect_level = 10000;

}  // namespace quenlow::scenario::settings
