// For whoever drives a page from outside (the tests of the game in a window): one
// trace line when a page's tab is up, saying where its tabs and buttons stand.
#pragma once

#include <initializer_list>
#include <string>

namespace quenlow::app {

// Writes "<what> tab <tab> shown: <key> at x,y, ..." with the centres of the overlay's
// items of those keys, in the window's picture. False until a frame has laid them all
// out (a tab bar places its tabs a frame after it first draws them); true at once
// without the trace.
bool TracePageShown(const std::string& what, int tab, std::initializer_list<const char*> keys);

}  // namespace quenlow::app
