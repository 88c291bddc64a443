/*
 * Forwards a log line to the logic's own maker, moving the text to spare a copy.
 */
#include "battle/act_build/order_makers.h"

#include "battle/logic/gauge_reports.h"

namespace quenlow::battle::act_build {

act::show_log_t& add_show_log(act::action_t& action, std::string text, int32_t timing) {
    return logic::add_show_log(action, std::move(text), timing);
}

}  // namespace quenlow::battle::act_build
