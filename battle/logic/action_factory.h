// The action factory: one logic action per action record, chosen by the record's
// action type code (its int32 at 0x1C).
//
// Codes 2 to 77 name the classes of action_classes.h, with gaps that make no
// action; code 1 marks an item use's head record and makes none either. A part that
// gives an action type its behaviour in a class of its own installs a maker for the
// code; the factory then makes that class.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/action.h"

namespace quenlow::battle::logic {

using action_maker_t = std::unique_ptr<action_t> (*)(act::action_t* order, unit_snapshot_t* user,
                                                     skill_use_t* use, const info::skillinf_t* record,
                                                     const info::skillinf_t* lead_record);

inline constexpr int32_t kFirstActionCode = 2;
inline constexpr int32_t kLastActionCode = 77;

// The logic action of the record, or null for a code without one.
std::unique_ptr<action_t> create_action(act::action_t* order, unit_snapshot_t* user, skill_use_t* use,
                                        const info::skillinf_t* record, const info::skillinf_t* lead_record);
// Replaces the maker of a code that has a class (false for a gap or a code outside
// the table).
bool install_action_maker(int32_t code, action_maker_t maker);
// Puts every code's own maker back.
void reset_action_makers();

// The executor's own actions of its built-in records.
std::unique_ptr<action_t> make_bad_condition(act::action_t* order, unit_snapshot_t* user, skill_use_t* use,
                                             const info::skillinf_t* record,
                                             const info::skillinf_t* lead_record);
std::unique_ptr<action_t> make_hug_condition(act::action_t* order, unit_snapshot_t* user, skill_use_t* use,
                                             const info::skillinf_t* record,
                                             const info::skillinf_t* lead_record);

}  // namespace quenlow::battle::logic
