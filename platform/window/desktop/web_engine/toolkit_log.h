// The toolkit's own messages (GLib's log, which GTK, GDK and WebKit write to) sent to
// a sink of the caller's, one line each with the message's domain and level, such as
// "Gdk-WARNING: GdkWindow 0x3a unexpectedly destroyed". Messages GLib would not show
// (debug and info, unless G_MESSAGES_DEBUG asks for them) are dropped as GLib does.
#pragma once

#include <string>

namespace platform::window::web_engine {

using toolkit_log_sink_t = void (*)(const char* line);

// Installs the writer (GLib takes one for the process: once, before the toolkit
// starts); later calls change only the sink. A null sink leaves the messages to
// GLib's own writer, on stderr.
void RouteToolkitLog(toolkit_log_sink_t sink);

// One message as the sink gets it: "<domain>-<LEVEL>: <message>", the domain "toolkit"
// when the message has none.
std::string ToolkitLogLine(const char* domain, int level_flags, const std::string& message);

}  // namespace platform::window::web_engine
