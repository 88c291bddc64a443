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
// "BackMute": background voices pick no new lines and fade the playing one out.
inline int32_t back_mute = 0;
// The background voices' level 0..10000 (0 while muted).
inline int32_t back_voice_level = 10000;
// "MsgSkipUnseen": skipping runs over unread pages too.
inline int32_t msg_skip_unseen = 0;
// The sound-effect level 0..10000 (0 while muted) the shell derives from its volumes.
inline int32_t sound_effect_level = 10000;
// The music volume level 0..10000 (0 while muted).
inline int32_t music_level = 10000;
// "TextSpeed" (0 slowest .. 12 instant), "MsgAutoUnit" (ms per two bytes),
// "MsgUseRuby", "MsgAlreadyColor".
inline int32_t text_speed = 8;
inline int32_t msg_auto_unit = 60;
inline int32_t msg_use_ruby = 1;
inline int32_t msg_already_color = 0;
// The message window colour "WndColor" (ARGB).
inline uint32_t window_colour = 0x99FFFFFFu;
// The base message font size in client pixels (28 on the 1280 × 720 design screen);
// a text line is int(size × 1.1) high.
inline int32_t message_font_size = 28;
// "LimitDifferenceCG": picture patches at 512 or beyond are refused.
inline int32_t limit_difference_cg = 0;
// "MsgBtnAutoHide": the window buttons slide out while the pointer is away.
inline int32_t msg_btn_auto_hide = 0;
// The animated wait mark ("dibo") may be used.
inline int32_t wait_mark_animated = 1;

}  // namespace quenlow::scenario::settings
