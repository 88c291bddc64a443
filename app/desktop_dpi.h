// The screen's DPI as the desktop gives it, installed as the support library's DPI
// source at start-up, so that the pages and fonts that follow the screen's DPI scale
// as the desktop asks.
#pragma once

namespace quenlow::app {

// Installs the source; until then (and in tests that install none) every query
// answers 96.
void InstallDesktopDpi();

}  // namespace quenlow::app
