#include "system/interrupt_save.h"

#include "battle/system/battle_auto_save.h"
#include "system/game_save.h"

namespace quenlow::system {

int32_t WriteInterruptSave(const std::string& comment) {
    const std::shared_ptr<const std::string> label = battle::battle_save_label;
    // Written, not announced, and over whatever the slot held.
    return BuildGameSave(comment.c_str(), label ? label->c_str() : nullptr, true, false, true, 1);
}

}  // namespace quenlow::system
