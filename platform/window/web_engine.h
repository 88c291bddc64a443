// Between the window layer and the web engine's module (web_engine/): the module is
// linked to WebKitGTK as any library is, and the layer loads it at run time, off the
// loop, through one entry point, so that a program that shows no page never loads the
// engine and a machine without it still runs.
#pragma once

#include <string>

#include "platform/window/web_view.h"

struct _XDisplay;

namespace platform::window::web_engine {

inline constexpr int kVersion = 1;
// The module's one exported name: a function answering the table below.
inline constexpr const char* kEntryPoint = "quenlow_web_engine";
// Its file, beside the program; QUENLOW_WEB_MODULE names another.
inline constexpr const char* kModuleFile = "libquenlow_web_engine.so";

struct api_t {
    int version = kVersion;
    // Starts the toolkit on the default X display (main thread, once) and answers the
    // toolkit's own connection to it; null, with the reason, when it cannot.
    _XDisplay* (*start)(std::string* why) = nullptr;
    // A view that the caller owns; null, with the reason, when it cannot be made.
    WebView* (*make_view)(const WebViewSettings& settings, std::string* why) = nullptr;
};

using entry_t = const api_t* (*)();

}  // namespace platform::window::web_engine
