/*
 * Makes a hidden OpenGL window and moves an existing context onto it, or undoes the attempt when
 * that fails.
 */
#include "platform/window/native_remake.h"

#include "platform/window/desktop/desktop.h"
#include "platform/window/native_loss.h"

namespace platform::window::detail {

native_window_t MakeNativeTakingContext(const char* title, int x, int y, int width, int height,
                                        uint32_t flags, SDL_Window* last, SDL_GLContext context) {
    native_window_t fresh =
        MakeNative(title, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | flags);
    // Nothing to undo here: the context has not been touched yet.
    if (!fresh) return {};
    if (SDL_GL_MakeCurrent(fresh.get(), context) != 0) {
        fresh.reset();
        SDL_GL_MakeCurrent(last, context);
        return {};
    }
    return fresh;
}

bool MovedByRemaking(SDL_Window* native) {
    // A window already known to be lost is never put to the desktop; null gives false.
    return native && !NativeLost(native) && desktop::Desktop().ManagerPlacesWhereMade(native);
}

}  // namespace platform::window::detail
