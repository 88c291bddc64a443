#include "battle/ai/ai_use.h"

#include "battle/ai/ai_services.h"

namespace quenlow::battle::logic {

int32_t execute_ai_use(const ai_use_request_t& request) {
    if (const auto& slot = ai_services().execute_skill) return slot(request);
    if (request.orders == nullptr || request.unit == nullptr || request.use == nullptr) return 0;
    // The executor goes ahead without a reached unit only when it is asked to keep
    // an empty aim; an ordinary use writes its line and charges its costs.
    return execute_skill(*request.orders, nullptr, *request.unit, request.turned ? 1 : 0, *request.use,
                         request.use_flags, request.keep_empty ? 1 : 0, 0, nullptr, 0x03, request.result_slot,
                         request.carried_target, request.warping, request.screen116, request.screen130);
}

}  // namespace quenlow::battle::logic
