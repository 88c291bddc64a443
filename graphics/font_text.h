// Text mark-up helpers: what D3DFont::Draw and D3DFont::Measure read in a string,
// and the string without its mark-up.
//
// Mark-up: "[RRGGBB]" or "[AARRGGBB]" sets the colour (alpha scaled by the default
// colour's), "[]" returns to the default colour, "{NN}" draws icon NN (hexadecimal)
// of the icon sheet, a backslash makes the next character literal, CR LF, LF and a
// lone CR break the line; with kFontTransforms "<A>", "<A:DY>" and "<A:DX,DY>" turn
// and move the following glyphs and "<>" ends that. Strings are scanned byte by byte
// with two-byte Shift-JIS characters taken whole, and never read past their end.
#pragma once

#include <cstdint>

// Moves past the current byte, an optional sign and the digits after it; returns the
// byte it stops at (0 at the end).
char SkipMarkupNumber(const char** cursor, const char* end);
// Reads an optional sign and decimal digits (0 when there are none).
float ParseMarkupNumber(const char** cursor, const char* end);
// The colour of icons: white, or grey of the colour's lightness, with its alpha.
uint32_t MarkupIconColor(uint32_t colour, bool grey);
// The value of the hexadecimal digits after a "[" or "{" at *cursor; the cursor ends
// past the byte that ended the digits.
uint32_t ParseMarkupHex(const char** cursor, const char* end);
// The colour a colour mark-up value gives with a default colour.
uint32_t MarkupColour(uint32_t value, uint32_t default_colour);
