// Links: named sprites (or picture layers) of the scene that act as buttons. The
// script names them with `_setlink` (a code and up to five animations: normal, rest
// after a press, pressed, hover, leave) and waits on `_startlink` until the player
// hovers and clicks one (or cancels, where allowed). Links of one code react
// together. The decision is left in the game variable "Code" and appended to the
// choice history, so that a replayed scene gets the same answer.
//
// The "Script" process hands the main window's mouse and key messages here while a
// selection runs (scene_hooks_t::link_message). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct luaL_Reg;
class ISprite;

namespace quenlow::scenario {

struct scene_link_t {
    std::string name;
    int32_t code = 0;
    std::map<int32_t, std::string> animations;  // state 0 normal, 1 rest, 2 pressed, 3 hover, 4 leave
};

// The link state of the scene: the links in creation order, the hovered one (-1
// none), whether and to which link a cancel goes.
struct scene_links_t {
    std::vector<scene_link_t> links;
    int32_t hover = -1;
    bool cancel_allowed = false;
    std::string cancel_name;
    // The animation a sprite goes on with when its hover or leave animation ends.
    std::map<const ISprite*, std::string> follow;
};
scene_links_t& Links();

void SetLink(const char* name, int32_t code, const char* const animations[5]);
void StartLinks(bool cancel_allowed, const char* cursor_name, const char* cancel_name);
// Drops every link (the scene's clear, `_clearlink`).
void ClearLinks();
// Decides link `index`; -1 is a cancel.
void DecideLink(int32_t index);
// The hovered link after the pointer moved to a client point (-1 none).
int32_t HoverLinkAt(int32_t x, int32_t y);
// A mouse or key message of the main window while a selection runs; 0 consumed.
int LinkWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);

// The bodies of `_setlink`, `_startlink` and `_clearlink`.
const luaL_Reg* LinkScriptFunctions();

}  // namespace quenlow::scenario
