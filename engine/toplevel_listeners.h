// Listeners of the top-level menus (the system menu, the in-game message boxes and
// the save and load screens, shown over the frozen game).
//
// The system layer tells every listener when the first of those menus opens and
// when the last one closes (with whether it ended as interrupted). Every scene core
// registers one when it is made and removes it when it is destroyed. A callback may
// add or remove listeners; each listener is still called at most once per notice.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace quenlow::core {

// (began, interrupted, value): value is 0 in this game.
using toplevel_listener_t = std::function<void(bool began, uint8_t interrupted, uint32_t value)>;

// Returns the listener's id (never 0).
uint32_t AddToplevelListener(toplevel_listener_t listener);
void RemoveToplevelListener(uint32_t id);
// An opening walks the list from its head, a closing from its tail.
void NotifyToplevelListeners(bool began, uint8_t interrupted);

}  // namespace quenlow::core
