// The about box (window command 41029): product, version and copyright from the
// version record, and the name the player is logged in under when there is one.
#pragma once

#include <cstdint>
#include <string>

namespace platform::window {
class Window;
}

namespace quenlow::app {

// "<description> Ver.1.02b\r\nCopyright <copyright>" (UTF-8): revisions 1 to 26 add
// the letters a to z, a later one " rev.<number>", revision 0 nothing.
std::string BuildAboutText(const std::string& description, uint16_t major, uint16_t minor, uint16_t revision,
                           const std::string& copyright);
// The text of the box: the about text and, when logged in, the nickname line.
std::string AboutBoxText();
// Shows the box between the dialog brackets.
void ShowAbout(platform::window::Window* owner);

}  // namespace quenlow::app
