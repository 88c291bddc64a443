// One owner for each native window the layer makes: a `native_window_t` holds it from
// its making, watched for its loss from then on (native_loss.h), and when it lets go the
// watch forgets the window (readying a lost one for SDL) before SDL destroys it. Moved,
// never copied: a window made anew in place of another (native_remake.h) is handed to
// the record that held the last, which goes as the handle is replaced. The handle lends
// its window to SDL's calls as a plain pointer, which keeps nothing. Inside the window
// layer; main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace platform::window::detail {

class native_window_t {
public:
    native_window_t() = default;
    // Takes a native window the watch knows.
    explicit native_window_t(SDL_Window* native) : native_(native) {}

    SDL_Window* get() const { return native_.get(); }
    operator SDL_Window*() const { return native_.get(); }
    // The window goes now (the watch forgets it first).
    void reset() { native_.reset(); }

private:
    struct deleter_t {
        void operator()(SDL_Window* native) const;
    };
    std::unique_ptr<SDL_Window, deleter_t> native_;
};

// A native window with the title, place, size and flags, watched for loss; null (SDL's
// error set) when it cannot be made.
native_window_t MakeNative(const char* title, int x, int y, int width, int height, uint32_t flags);

}  // namespace platform::window::detail
