// The text editor disguise (kind 2): the game's window shows an untitled text editor,
// "無題 - メモ帳", with a working text box and an editor's menu bar. What the player
// types there is the memo (memo.h): kept for the run and in "memo.txt", and back the
// next time. F1 or ヘルプ → 元に戻す asks to go back; ファイル → 終了, Escape and
// closing the window ask to quit.
//
// The editor runs as a modal loop in the main window (the game stands still until it
// ends). Where nobody could use it (no display, a replay) it is not offered and the
// black screen stands in.
#pragma once

#include "app/disguise.h"
#include "app/disguise_icons.h"

namespace quenlow::app {

class editor_disguise_t final : public disguise_t {
public:
    editor_disguise_t() : disguise_t("無題 - メモ帳", kIconNotepad) {}
};

// Someone can use the editor now.
bool EditorDisguiseAvailable();
// Runs the active editor disguise until the player goes back or quits; saves the memo.
// True when the player chose to quit the game.
bool RunEditorDisguise();

}  // namespace quenlow::app
