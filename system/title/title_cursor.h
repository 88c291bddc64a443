// The title's keyboard cursor and its input translation. The title is played with
// the mouse: each update turns pad buttons, extra mouse buttons, pad axes and the
// wheel into posted window messages (key downs and clicks), and the cursor turns
// arrow keys into moves of the pointer between the clickable items, Enter into a
// left click and Escape into a right click. So the title's mouse handling serves
// all three devices.
//
// Posted messages use virtual keys; polled input uses scan codes. Where the pointer
// cannot be moved (no video, a warp the system ignores) a virtual pointer stands in
// until the real one moves. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "system/title/title_cursor_links_work.h"

namespace quenlow::system::title {

class CTitleState;

// A rectangle in window pixels; it holds a point on its left and top edges, not on
// its right and bottom ones.
struct title_rect_t {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Window messages and virtual keys of the title.
inline constexpr uint32_t kTitleKeyDown = 0x100, kTitleMouseMove = 0x200, kTitleLeftDown = 0x201,
                          kTitleLeftUp = 0x202, kTitleRightDown = 0x204, kTitleRightUp = 0x205;
inline constexpr uint32_t kVkReturn = 13, kVkEscape = 27, kVkPrior = 33, kVkNext = 34, kVkLeft = 37,
                          kVkUp = 38, kVkRight = 39, kVkDown = 40;
inline constexpr int32_t kNoLink = 0x7FFFFFFF;

struct CursorEntry {
    int32_t centre_x = 0, centre_y = 0;
    title_rect_t rect;
    uint32_t hot_key = 0;                                              // VK_PRIOR, VK_NEXT or 0
    std::array<int32_t, 4> links{kNoLink, kNoLink, kNoLink, kNoLink};  // left, up, right, down
};

class CCursor {
public:
    virtual ~CCursor() = default;

    std::vector<CursorEntry> entries;
    // Left, up, right, down, Enter, Escape; positions 0 to 3 are the directions.
    std::array<uint32_t, 6> keys{kVkLeft, kVkUp, kVkRight, kVkDown, kVkReturn, kVkEscape};

    // Rebuilds the entries and their links from the state's items whose left result
    // is not -1; false when none results.
    bool BuildLinks(const CTitleState& state);
    // One key press with the pointer at (x, y); false when the key does nothing.
    bool OnKey(int32_t x, int32_t y, uint32_t key);
    // A title just shown, the pointer at (x, y): its first direction key moves as at a
    // fresh start: from the entry the pointer rests on (the lit one) to its neighbour,
    // and over none to the first entry, wherever the pointer was left (by the scene
    // before or a menu's glide); a pointer the player moved since counts as it stands.
    void StartFromFirst(int32_t x, int32_t y);
    // The pointer to the bottom centre of the rectangle (inside it).
    static void MovePointerTo(const title_rect_t& rect);

private:
    cursor_links_work_t links_work_;
    bool from_first_ = false;
    int32_t start_x_ = 0, start_y_ = 0;
};

// What the cursor and the input translation need of the window: posting to the main
// window, reading and setting the pointer (client pixels). The defaults go through
// the shell's services and the menus' pointer; tests replace them.
struct title_window_t {
    std::function<void(uint32_t message, uintptr_t wparam, intptr_t lparam)> post;
    std::function<bool(int32_t* x, int32_t* y)> read_pointer;
    std::function<void(int32_t x, int32_t y)> set_pointer;
    // Whether a menu's glide ("CursorAutoMove") is moving the pointer now.
    std::function<bool()> glide_pending;
};
title_window_t& TitleWindow();
// The defaults back (also forgets the virtual pointer).
void ResetTitleWindow();
// The pointer as the title sees it: the real one, or the virtual one while a move
// did not reach the real pointer, or where it stood before a glide moved the real
// one (the glide is no move of the player's: it chooses nothing) until the player
// moves the mouse; false when there is neither.
bool ReadTitlePointer(int32_t* x, int32_t* y);
void SetTitlePointer(int32_t x, int32_t y);
// The real pointer counts again (a virtual one, if any, is forgotten).
void ForgetVirtualTitlePointer();
// The pointer set there with the mouse move a system posts for it (the hover follows).
void MoveTitlePointer(int32_t x, int32_t y);
void PostTitleMessage(uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);

// The repeat state of the direction reader: a countdown and a first-press flag per
// axis (0 horizontal, 1 vertical).
struct direction_repeat_t {
    std::array<double, 2> countdown{0.0, 0.0};
    std::array<bool, 2> first{true, true};
};
direction_repeat_t& TitleDirectionRepeat();

// The pad and wheel direction of this update with its repeat: each of dx, dy is
// -1, 0 or +1, only the larger axis of a diagonal stays (a tie keeps x).
struct title_direction_t {
    int32_t dx = 0, dy = 0;
};
title_direction_t ReadDirectionRepeat(double step);

// Turns the pad, the extra mouse buttons, the wheel and the pad's axes into window
// messages; once per title update before anything else reads input. Clears the
// state's wait-for-release flag once nothing is held, and its two button bytes.
void TranslateTitleInput(CTitleState& state, double step);

}  // namespace quenlow::system::title
