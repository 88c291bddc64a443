#include "battle/act_build/install.h"

#include "battle/act_build/usability.h"
#include "battle/ai/ai_services.h"

namespace quenlow::battle::act_build {

void install_act_build() {
    logic::ai_services().target_usability = ai_action_usable;
}

}  // namespace quenlow::battle::act_build
