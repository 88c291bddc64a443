#include "battle/ai/ai_use.h"

#include "battle/ai/ai_services.h"

namespace quenlow::battle::logic {

uint8_t ai_order_flags(const chain_flags_t& chain) {
    uint8_t flags = 0;
    if (chain.first_use) flags |= 0x01;
    if (chain.last_use) flags |= 0x02;
    if (!chain.first_use || !chain.last_use) flags |= 0x04;
    return flags;
}

int32_t execute_ai_use(const ai_use_request_t& request) {
    if (const auto& slot = ai_services().execute_skill) return slot(request);
    return execute_ai_use_directly(request);
}

int32_t execute_ai_use_directly(const ai_use_request_t& request) {
    if (request.orders == nullptr || request.unit == nullptr || request.use == nullptr) return 0;
    // The executor goes ahead without a reached unit only when it is asked to keep
    // an empty aim; an extra action marks the order's user.
    return execute_skill(*request.orders, nullptr, *request.unit, request.turned ? 1 : 0, *request.use,
                         request.use_flags, request.keep_empty ? 1 : 0, request.extra_action ? 1 : 0, nullptr,
                         ai_order_flags(request.chain), request.result_slot, request.carried_target,
                         request.warping, request.screen116, request.screen130);
}

}  // namespace quenlow::battle::logic
