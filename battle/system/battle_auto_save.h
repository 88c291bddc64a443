// The battle's save point.
//
// The places where a turn ends only mark a capture as due; the battle screen takes
// it at the next calm moment, or a caller that needs it at once captures directly.
// A capture rebuilds the game's save-point image through the game-save builder
// (battle_services().build_game_save) and never writes a slot: the save menus and
// the automatic save slots store whatever image was built last.
//
// Captures are forbidden outside a battle while the save point is not live, and in
// a battle whose scripts disabled saving; a forbidden capture drops the pending mark
// all the same, so that the next calm moment does not try again. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace quenlow::battle {

// capture false: mark a capture as due (snapshot and named are ignored).
// capture true: capture now where allowed; snapshot asks for a new save thumbnail
// afterwards; named captures with the title "*" and `battle_save_label` (only in a
// battle while the save point is live; otherwise the image's header is kept).
void battle_auto_save(bool capture, bool snapshot, bool named);

// The label of a named capture: the label the save-point image held when the
// battle was set up (null: none).
inline std::shared_ptr<const std::string> battle_save_label;

// The battle system's set-up keeps the label under which the battle was entered.
void remember_battle_save_label();

}  // namespace quenlow::battle
