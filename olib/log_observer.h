// One observer of the log's text, for a watcher that waits for a line (a replay's
// wait). It sees every text written, on the writing thread, before the file does;
// it must be quick, thread-safe and must not log.
#pragma once

using LogObserver = void (*)(const char* text);

// Null removes the observer.
void SetLogObserver(LogObserver observer);
