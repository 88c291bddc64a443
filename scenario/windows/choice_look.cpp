/*
 * Holds the single process-wide look that callers read and change.
 */
#include "scenario/windows/choice_look.h"

namespace quenlow::scenario {

choice_look_t& NextChoiceLook() {
    static choice_look_t look;
    return look;
}

}  // namespace quenlow::scenario
