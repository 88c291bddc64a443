// Registry access for the game's settings.
//
// Every reader and writer of a setting goes through these functions. The product
// key is the current user's "Software\HalvessaWorks\ostralim_20_trial", optionally
// followed by a subkey ("main", "voice", "custom"); a null or empty subkey is the
// product key itself. Functions that take a root also accept kRegCompanyRoot, the
// maker's shared key "Software\HalvessaWorks\Common". Each call opens the key, does
// one thing and closes it again; failures are reported by the result only, and an
// absent value is never mistaken for 0 where the caller gives a default.
//
// Names and subkeys are narrow (Shift-JIS) text; string values are stored as the
// bytes they are given.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Roots: the current user's keys, or the company key below them.
using RegRoot = int32_t;
inline constexpr RegRoot kRegCurrentUser = static_cast<RegRoot>(0x80000001u);
inline constexpr RegRoot kRegCompanyRoot = -2;

// 1 when the product key (with the subkey) exists and holds the value, else 0.
int RegValueExists(const char* subkey, const char* name);

// Reads a value of any type. `max_size` 0 takes the value's own size, so the buffer
// must then hold the whole value; otherwise a value longer than `max_size` fails
// the read. With a null buffer only the size is stored. `size_out` receives 0
// first, then the number of bytes read; returns 1 on success.
int ReadRegistryValue(const char* subkey, const char* name, void* buffer, uint32_t max_size,
                      uint32_t* size_out);

// The value's bytes as a little-endian number whatever its type; a value shorter
// than 4 bytes fills the low end. 0 when missing or longer than 4 bytes.
uint32_t ReadRegistryDword(const char* subkey, const char* name);
// The same under "main", with `default_value` when missing or longer than 4 bytes.
uint32_t ReadMainDword(const char* name, uint32_t default_value);
// Stores the value in `out` only when it is a DWORD of exactly 4 bytes; 1 then, else
// 0 with `out` untouched (a value of another type or size must not be copied).
int ReadStrictDword(const char* subkey, const char* name, uint32_t* out);
// 1 when the value is missing or stored as a number: 4 bytes of a type that is no
// text. Otherwise 0, with the value's form as the settings file holds it in `stored`
// (a text, a value of another size, a line that does not read as a value).
int StoredAsNumber(const char* subkey, const char* name, std::string* stored);

// Creates the key when needed and sets the value; `size` 0 derives the size from
// the type (string: length + 1, DWORD 4, multi-string: up to its double NUL + 2,
// QWORD 8, others 0). 1 on success, else 0.
int WriteRegistryValue(RegRoot root, const char* subkey, const char* name, uint32_t type, const void* data,
                       uint32_t size);
// A DWORD under the product key; 1 on success, else 0.
int WriteRegistryDword(uint32_t value, const char* subkey, const char* name);
// Writes only when `value` differs from `default_value` or the value already
// exists (so a setting left at its default never enters the registry); -1 when
// nothing was written.
int WriteRegistryDwordIfChanged(const char* subkey, const char* name, uint32_t value, uint32_t default_value);
// 1 when the value is gone afterwards (also when the key or value did not exist).
int DeleteRegistryValue(RegRoot root, const char* subkey, const char* name);

// The message window colour: hue, saturation, value and alpha.
using WndColorHSV = std::array<int32_t, 4>;
inline constexpr WndColorHSV kDefaultWndColorHSV = {0, 0, 255, 153};
extern WndColorHSV g_wnd_color_hsv;
// Writes g_wnd_color_hsv as "WndColorHSV" (16 bytes) under "main"; -1 without
// writing when the value does not exist yet and the colour is the default.
int SaveWndColorHSV();

// Entry 0..11 of the key customisation table ("KeyCustom" under "custom"), read on
// first use and kept for the rest of the run; all 0 when it cannot be read.
uint32_t GetKeyCustom(int index);
// Forgets the kept table (defined by the tests' support library).
void ResetKeyCustomCache();

// The vertical adjustment ratio of a font face: with `use_registry`, a 4-byte float
// under the company key's "v1_font" wins; else the built-in table; 0 for others.
float GetFontAdjust(const char* face, bool use_registry);
