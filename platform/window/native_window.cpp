/*
 * Ties the loss watch to the handle: making a window starts it, the deleter ends it.
 */
#include "platform/window/native_window.h"

#include "platform/window/native_loss.h"

namespace platform::window::detail {

void native_window_t::deleter_t::operator()(SDL_Window* native) const {
    ForgetNative(native);
    SDL_DestroyWindow(native);
}

native_window_t MakeNative(const char* title, int x, int y, int width, int height, uint32_t flags) {
    native_window_t native(SDL_CreateWindow(title, x, y, width, height, flags));
    // A null handle is not watched, and unique_ptr never calls the deleter for it.
    if (native) WatchNative(native.get());
    return native;
}

}  // namespace platform::window::detail
