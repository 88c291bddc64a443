/*
 * Keeps one process-wide cursor record in step with SDL's current cursor. Calls that set or show
 * the cursor first claim the record for their device, which drops whatever another device held,
 * then change it and let Apply pass the result to SDL. The SDL calls are skipped while video is
 * not initialised, but the record is still updated.
 */
#include "platform/d3d/cursor.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/d3d/device.h"
#include "platform/d3d/image.h"

namespace platform::d3d {

namespace {

using CursorRecord = DeviceCursorRecord;

CursorRecord& Record() {
    return TheDeviceCursor();
}

// The record of a device, made anew when another device takes the cursor.
CursorRecord& RecordOf(const Device* device) {
    CursorRecord& r = Record();
    if (r.device != device) {
        // Frees the former owner's native cursor and resets the record in place, so the reference
        // r stays valid and the new device starts hidden and without an image.
        ForgetDeviceCursor(r.device);
        r.device = device;
    }
    return r;
}

void Apply(const CursorRecord& r) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (r.state.shown && r.native) {
        SDL_SetCursor(r.native);
        SDL_ShowCursor(SDL_ENABLE);
    } else if (r.native && SDL_GetCursor() == r.native) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_ShowCursor(SDL_DISABLE);
    }
}

}  // namespace

DeviceCursorRecord& TheDeviceCursor() {
    static DeviceCursorRecord record;
    return record;
}

Result SetCursorProperties(Device* device, uint32_t hot_x, uint32_t hot_y, Surface* image) {
    if (!device || !image) return kInvalidCall;
    SurfaceDesc desc;
    if (Failed(image->GetDesc(&desc)) || desc.format != Format::A8R8G8B8) return kInvalidCall;
    // The sizes are unsigned, so subtracting 1 from 0 below would wrap round to a huge limit.
    if (desc.width == 0 || desc.height == 0) return kInvalidCall;
    // A hot spot outside the image is taken at the image's nearest edge.
    hot_x = std::min(hot_x, desc.width - 1);
    hot_y = std::min(hot_y, desc.height - 1);
    ArgbImage pixels;
    const Result r = ReadSurfacePixels(image, &pixels);
    if (Failed(r)) return r;
    // Claimed only after the pixels have been read, so a failed call leaves the present cursor and
    // its owner as they were.
    CursorRecord& record = RecordOf(device);
    SDL_Cursor* native = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // The SDL surface borrows the pixel memory instead of copying it, so the image may be
        // moved into the record only once the cursor is made and the surface freed.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels.pixels.data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height), 32,
            static_cast<int>(pixels.width * 4), SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            native = SDL_CreateColorCursor(surface, static_cast<int>(hot_x), static_cast<int>(hot_y));
            SDL_FreeSurface(surface);
        }
    }
    SDL_Cursor* old = record.native;
    record.native = native;
    record.state.image = std::move(pixels);
    record.state.hot_x = hot_x;
    record.state.hot_y = hot_y;
    Apply(record);
    if (old) {
        // Apply does not install the new cursor when it is null, so the old one may still be
        // current and is swapped out before being freed.
        if (SDL_GetCursor() == old) SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(old);
    }
    return kOk;
}

void SetCursorPosition(Device* device, int32_t /*x*/, int32_t /*y*/, uint32_t /*flags*/) {
    // The system draws the cursor image where the mouse is; nothing to move here.
    RecordOf(device);
}

bool ShowCursor(Device* device, bool show) {
    if (!device) return false;
    CursorRecord& record = RecordOf(device);
    const bool previous = record.state.shown;
    // Remembered even when there is no image yet; a later SetCursorProperties then shows its
    // cursor at once.
    record.state.shown = show;
    Apply(record);
    return previous;
}

void ForgetDeviceCursor(const Device* device) {
    CursorRecord& r = Record();
    // A device that no longer owns the cursor changes nothing here, so its end cannot take away
    // another device's cursor.
    if (!device || r.device != device) return;
    if (r.native && SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_GetCursor() == r.native) SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(r.native);
    }
    r = CursorRecord{};
}

}  // namespace platform::d3d
