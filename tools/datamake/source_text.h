// Texts of the readable sources are UTF-8; the game's data holds Shift-JIS.
#pragma once

#include <optional>
#include <string>

namespace quenlow::datamake {

// The Shift-JIS form of a UTF-8 text; nothing when it has no such form.
std::optional<std::string> to_game_text(const std::string& utf8);

}  // namespace quenlow::datamake
