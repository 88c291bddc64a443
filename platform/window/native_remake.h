// A native window made anew in place of another, taking over the OpenGL context that
// draws into it: where a window manager takes a window's place only from where it was
// made, this is how a window gets a new place. Inside the window layer; main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/window/native_window.h"

namespace platform::window::detail {

// A hidden OpenGL window with the title, place, size and flags, watched for loss, on
// which `context` is now current; null, with `context` current on `last` again, when
// it cannot be made or cannot take the context. The caller lets `last` go once the new
// one has taken its place.
native_window_t MakeNativeTakingContext(const char* title, int x, int y, int width, int height,
                                        uint32_t flags, SDL_Window* last, SDL_GLContext context);

// A window that is to stand elsewhere than where it was made, before it is shown (again),
// is made anew there rather than moved: the window manager takes a window's place only
// from where it was made (desktop.h). Elsewhere a window is moved and resized.
bool MovedByRemaking(SDL_Window* native);

}  // namespace platform::window::detail
