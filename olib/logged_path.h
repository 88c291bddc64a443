// Paths as the log shows them. The game keeps its paths with the separator of the
// system it was made for ("\"); lines that name a file show this system's ("/").
#pragma once

#include <string>

// Narrow paths are Shift-JIS, whose trail bytes are left alone; null shows as "(NULL)".
std::string LoggedPath(const char* path);
std::wstring LoggedPathW(const wchar_t* path);
