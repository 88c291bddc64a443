// The log line for a setting whose stored value is no number.
//
// A hand-edited settings file may hold a text, a value of the wrong size or a line
// that does not read where a number belongs; the reader then takes its built-in
// value (or what the bytes give), and the player's log says which setting that was.
#pragma once

#include <cstdint>

// After reading the number `name` of `subkey`: when what is stored there is no
// number, one log line names the setting, its stored form and `used`. Returns true
// when it logged.
bool LogUnreadableNumberSetting(const char* subkey, const char* name, int64_t used);
