// One owner for each native window the layer makes: a `native_window_t` holds it from
// its making, watched for its loss from then on (native_loss.h), and when it lets go the
// watch forgets the window (readying a lost one for SDL) before SDL destroys it. Moved,
// never copied: a window made anew in place of another (native_remake.h) is handed to
// the record that held the last, which goes as the handle is replaced. Inside the window
// layer; main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace platform::window::detail {

struct native_deleter_t {
    void operator()(SDL_Window* native) const;
};
using native_window_t = std::unique_ptr<SDL_Window, native_deleter_t>;

// A native window with the title, place, size and flags, watched for loss; null (SDL's
// error set) when it cannot be made.
native_window_t MakeNative(const char* title, int x, int y, int width, int height, uint32_t flags);

}  // namespace platform::window::detail
