// Between the window layer and the web engine's module (desktop/web_engine/): the module is
// linked to WebKitGTK as any library is, and the layer loads it at run time, off the
// loop, through one entry point, so that a program that shows no page never loads the
// engine and a machine without it still runs.
#pragma once

#include <string>

#include "platform/window/web_view.h"

struct _XDisplay;

namespace platform::window::web_engine {

inline constexpr int kVersion = 3;
// The module's one exported name: a function answering the table below.
inline constexpr const char* kEntryPoint = "quenlow_web_engine";
// Its file, beside the program; QUENLOW_WEB_MODULE names another.
inline constexpr const char* kModuleFile = "libquenlow_web_engine.so";

struct api_t {
    int version = kVersion;
    // Starts the toolkit on the default X display (main thread, once) and answers the
    // toolkit's own connection to it; null, with the reason, when it cannot. The
    // toolkit's messages go to `log` from then on (to stderr when it is null).
    _XDisplay* (*start)(std::string* why, ToolkitLogSink log) = nullptr;
    // One piece of the toolkit's first-use work (main thread, after start), so that
    // the caller can spread it over its frames: pieces 0, 1, ... in turn; false when
    // there is no such piece. A view can be made at any point: it does what is left.
    bool (*warm_up)(int piece) = nullptr;
    // A view that the caller owns; null, with the reason, when it cannot be made.
    WebView* (*make_view)(const WebViewSettings& settings, std::string* why) = nullptr;
};

using entry_t = const api_t* (*)();

}  // namespace platform::window::web_engine
