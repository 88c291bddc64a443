// The developer's variable viewer: typing its access word while a scene runs opens a
// list of the game variables named in "_variable.esc" (script folder) with their
// values in decimal and hexadecimal and their comments, kept current every frame. It
// only reads. The list window itself is the shell's (installed at start-up); without
// one the viewer never opens.
//
// The definition file is Shift-JIS text: everything up to the line
// "グローバル変数インデックス" is skipped; then each line (lines end at CR, LF or a tab)
// holds an identifier, optionally followed by "//" and a comment; a line starting
// with "/" is a comment line and the identifier "end" ends the list.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quenlow::scenario {

// The typed word that opens the viewer.
inline constexpr const char* kVariableViewerWord = "varwatch";

struct variable_viewer_link_t {
    using rows_t = std::function<std::vector<std::vector<std::string>>()>;
    // Shows the list window (title, columns {name, width}, rows asked for each frame,
    // told when the user closed it); false when none can be shown.
    std::function<bool(const std::string& title, std::vector<std::pair<std::string, float>> columns,
                       rows_t rows, std::function<void()> closed)>
        show;
    std::function<void()> close;
};
variable_viewer_link_t& VariableViewerLink();

struct viewer_variable_t {
    std::string name;
    std::string comment;  // as the file has it (Shift-JIS)
};
std::vector<viewer_variable_t> ParseVariableDefinitions(const std::string& text);

// Each frame of the scene: opens the viewer when the typed keys end with the word.
void UpdateVariableViewer();
void CloseVariableViewer();
// The rows as the viewer shows them now: "No.", "Name", "Dec", "Hex", "Comment" (UTF-8).
std::vector<std::vector<std::string>> VariableViewerRows(const std::vector<viewer_variable_t>& variables);

}  // namespace quenlow::scenario
