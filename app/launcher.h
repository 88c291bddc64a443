// The launcher, a window of its own shown before the main window: the maker's news
// (お知らせ: the page shown inside the tab by the web engine, from the news-page server
// when the player allows the network and has set it, otherwise the local
// "index.html"; news_page.h), the settings tab (環境設定, the screen settings page), the start button and quit.
// Start stays disabled until every archive is indexed, and asks first when no display
// mode is offered. A run without a person starts the game.
#pragma once

#include <string>

namespace platform::window {
class Window;
}

namespace quenlow::app {

inline constexpr int kLauncherStart = 1, kLauncherQuit = 2;
// 1 start, 2 quit. The owner is for tests (the launcher's own window without one).
int RunLauncher(platform::window::Window* owner = nullptr);
// The news page's address: the news-page server's root with the product query, or
// the local page with the product query and the title; empty when neither exists.
std::string NewsPageAddress();

}  // namespace quenlow::app
