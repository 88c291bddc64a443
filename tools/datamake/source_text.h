// Texts of the readable sources are UTF-8; the game's data holds Shift-JIS.
#pragma once

#include <optional>
#include <string>

namespace quenlow::datamake {

// The Shift-JIS form of a UTF-8 text; nothing when it has no such form.
std::optional<std::string> to_game_text(const std::string& utf8);

// A text document of the game (the notices of the "doc" folder): Shift-JIS with CR LF
// line breaks; nothing when a character has no Shift-JIS form.
std::optional<std::string> to_game_document(const std::string& utf8);

}  // namespace quenlow::datamake
