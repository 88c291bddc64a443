// The toolkit's messages to the caller's sink (see toolkit_log.h).
#include "platform/window/desktop/web_engine/toolkit_log.h"

#include <glib.h>

#include <atomic>
#include <cstring>

namespace platform::window::web_engine {

namespace toolkit_log_local {

// Read by the writer on whatever thread logs; set on the main thread.
std::atomic<toolkit_log_sink_t> g_sink{nullptr};

// Tests single bits, the gravest first, so flags beside the level do no harm: G_LOG_LEVEL_WARNING
// | G_LOG_FLAG_FATAL still gives "WARNING". A level of a program's own, with none of these bits,
// gives "LOG".
const char* LevelName(int flags) {
    if (flags & G_LOG_LEVEL_ERROR) return "ERROR";
    if (flags & G_LOG_LEVEL_CRITICAL) return "CRITICAL";
    if (flags & G_LOG_LEVEL_WARNING) return "WARNING";
    if (flags & G_LOG_LEVEL_MESSAGE) return "Message";
    if (flags & G_LOG_LEVEL_INFO) return "INFO";
    if (flags & G_LOG_LEVEL_DEBUG) return "DEBUG";
    return "LOG";
}

// A field's text: NUL-terminated when its length is negative.
std::string FieldText(const GLogField& field) {
    if (!field.value) return {};
    const char* text = static_cast<const char*>(field.value);
    // With a length given, the value need not end in NUL, so exactly that many bytes are copied.
    return field.length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(field.length));
}

GLogWriterOutput Write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    // Loaded once: the sink may be changed to null from the main thread between the test and the
    // call below.
    const toolkit_log_sink_t sink = g_sink.load();
    if (!sink) return g_log_writer_default(level, fields, count, data);
    std::string domain, message;
    bool has_domain = false;
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) {
            domain = FieldText(fields[i]);
            has_domain = true;
        } else if (std::strcmp(fields[i].key, "MESSAGE") == 0) {
            message = FieldText(fields[i]);
        }
    }
    // Asked after the loop, since the answer depends on the domain (G_MESSAGES_DEBUG can name
    // domains).
    if (g_log_writer_default_would_drop(level, has_domain ? domain.c_str() : nullptr))
        return G_LOG_WRITER_HANDLED;
    // The line lives only until the sink returns; a sink that keeps it must copy it.
    sink(ToolkitLogLine(has_domain ? domain.c_str() : nullptr, level, message).c_str());
    return G_LOG_WRITER_HANDLED;
}

}  // namespace toolkit_log_local

void RouteToolkitLog(toolkit_log_sink_t sink) {
    namespace l = toolkit_log_local;
    // Stored before the writer goes in, so the first message routed already finds its sink.
    l::g_sink = sink;
    static const bool installed = [] {
        g_log_set_writer_func(l::Write, nullptr, nullptr);
        return true;
    }();
    static_cast<void>(installed);
}

std::string ToolkitLogLine(const char* domain, int level_flags, const std::string& message) {
    // A null and an empty domain read alike: "" with G_LOG_LEVEL_INFO and "x" gives "toolkit-INFO:
    // x".
    return std::string(domain && *domain ? domain : "toolkit") + "-" +
           toolkit_log_local::LevelName(level_flags) + ": " + message;
}

}  // namespace platform::window::web_engine
