// The pictures of the disguises' icons: 101, a note pad (32 × 32), for the text
// editor; 102, a plain small window (16 × 16), for every other disguise, for their
// questions and for the icon in the notification area. Neither is the game's own.
#pragma once

#include "platform/window/window.h"

namespace quenlow::app {

inline constexpr int kIconNotepad = 101;
inline constexpr int kIconDisguise = 102;

// The picture of icon 101 or 102; 102 for any other id.
platform::window::IconPicture DisguiseIcon(int id);

}  // namespace quenlow::app
