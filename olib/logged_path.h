// Paths as the log shows them. The game keeps its paths with the separator of the
// system it was made for ("\"); lines that name a file show this system's ("/"), and
// a folder the game reaches through a handle (its name in letters Shift-JIS lacks)
// by its own name, as the player knows it.
#pragma once

#include <string>

// Narrow paths are Shift-JIS, whose trail bytes are left alone; null shows as "(NULL)".
// A narrow path's letters that Shift-JIS lacks are written as the log escapes them.
std::string LoggedPath(const char* path);
std::wstring LoggedPathW(const wchar_t* path);
