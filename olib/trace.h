// State trace: a line in the log at each change of what the game is doing (the
// process on top, the top-level menus open, the dungeon waiting for a command), so
// that someone driving the game from outside (a tester, the windowed tests) can wait
// on the game's own word instead of on pictures and clocks.
//
// Off unless the environment variable QUENLOW_TRACE is set to a non-empty value other
// than "0"; read once. Lines begin with "trace: ".
#pragma once

bool TraceEnabled();
// A printf-style line "trace: ..." in the log while tracing is on; nothing otherwise.
void WriteTraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The lines traced so far (0 while tracing is off): whether anything was traced since
// a caller last looked.
unsigned TraceLinesWritten();
