// The launcher, shown before the main window: start the game, read the maker's news
// (in the desktop's browser, only when the player allows the network and has set the
// server; otherwise the local "index.html"), open the settings page, or quit.
// Start waits until every archive is indexed. A run without a person starts the game.
#pragma once

#include <string>

namespace quenlow::app {

inline constexpr int kLauncherStart = 1, kLauncherQuit = 2;
// 1 start, 2 quit.
int RunLauncher();
// The news page's address: the news-page server's root with the product query, or
// the local page with the product query and the title; empty when neither exists.
std::string NewsPageAddress();

}  // namespace quenlow::app
