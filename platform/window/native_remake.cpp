#include "platform/window/native_remake.h"

#include "platform/window/native_loss.h"

namespace platform::window::detail {

SDL_Window* MakeNativeTakingContext(const char* title, int x, int y, int width, int height, uint32_t flags,
                                    SDL_Window* last, SDL_GLContext context) {
    SDL_Window* fresh =
        SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | flags);
    if (!fresh) return nullptr;
    if (SDL_GL_MakeCurrent(fresh, context) != 0) {
        SDL_DestroyWindow(fresh);
        SDL_GL_MakeCurrent(last, context);
        return nullptr;
    }
    WatchNative(fresh);
    return fresh;
}

}  // namespace platform::window::detail
