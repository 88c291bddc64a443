// The program's log: one text file per user, appended line by line.
//
// Every line goes to the debugger output and is appended to the log file, which is
// opened and closed for each line so that it is complete whenever the program
// stops. Until GetLogPath has been called, lines reach only the debugger output.
// Log text is Shift-JIS; wide text is converted before it is written.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Process-wide switch, initially 1. While 0 the line writers and the log stream
// write nothing (WriteLogText itself does not look at it).
extern std::atomic<int> g_log_enabled;

// The log file's path (computed on the first call).
const wchar_t* GetLogPath();
// Forgets the computed path, so that lines go to the debugger only until the next
// GetLogPath. Defined by the tests' support library; never called while other
// threads log.
void ResetLogPathForTests();

// Writes text as it is: to the debugger output, then appended to the log file.
void WriteLogText(const char* text);
// printf-style line; CR LF is appended; text past 65531 characters is cut.
void WriteLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with a wide format (use %ls for wide string arguments).
void WriteLogLineW(const wchar_t* format, ...);
// Wide text as the log holds it: the thread's code page, where a character the code
// page lacks is written "\uXXXX" (above U+FFFF "\UXXXXXXXX"), so that a name in the
// player's own letters (a path) can still be read back from the log.
std::string LogTextFromWide(const std::wstring& text);
// WriteLogText while logging is enabled.
void WriteLogRaw(const char* text);

// Text of a result code (system message, else its name, else "0x%08x"). The text
// lives in one of 16 rotating buffers and stays valid for 16 further calls.
const char* HResultText(uint32_t code);

// Bounded formatters into caller buffers of 64 and 4096 characters. They
// return the number of characters written, or -1 when formatting failed or the
// text did not fit; the buffer always ends in a NUL and is never overrun (text that
// does not fit is cut).
int format_small(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
int FormatBuffer4K(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
