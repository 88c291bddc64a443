// Screenshots of the design area into the per-user "ss" folder.
//
// A picture is named from the local time ("240305_070809.png"); a second one in the
// same second gets "(1)", "(2)" … behind the time. The name is taken by creating the
// file exclusively, so two shots never write over each other. Main thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace quenlow::app {

// The extension of a "CaptureFormat": 0 ".bmp", 1 ".jpg", 3 ".png", 4 ".dds", 6 ".dib",
// any other ".".
const char* CaptureExtension(int32_t format);
// Creates the first free file "yymmdd_hhmmss<ext>", then "yymmdd_hhmmss(n)<ext>" in
// the folder (made with its parents when missing); its path, or empty.
std::string ReserveScreenshotPath(const std::string& folder, const std::tm& when, const char* extension);
// Saves the back buffer's design area in the "CaptureFormat"; the written file's
// path, or empty on any failure (a reserved file is then removed).
std::string TakeScreenshot();

}  // namespace quenlow::app
