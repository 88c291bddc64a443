// The gains of the last turns, played once the screen is ready for input: every
// youkon gain (a count at a cell) and kotodama (a word won at a cell) that the rules
// left in the run's dung2 record becomes an order that raises the script event
// "youkon" or "kotodama". Just before the event runs, its callback sets "BtlArg0" and
// "BtlArg1" and queues the log line and the pop-up over the cell.
//
// One call empties its list; the controller counts the call as an open window until
// the last of its events has run. Main thread only.
#pragma once

namespace quenlow::battle {

class battle_system_t;

// Gains at one cell become one event whose count is their number, in the order of
// their first appearance. True when anything was queued.
bool play_pending_youkon(battle_system_t& system);
// The same word won twice at one cell is one event. True when anything was queued.
bool play_pending_kotodama(battle_system_t& system);

}  // namespace quenlow::battle
