/*
 * Builds the sub-order that carries a token to a timing point, either loose for the caller to
 * place or appended directly to an action.
 */
#include "battle/unit/discard_suborders.h"

#include <utility>

namespace quenlow::battle::unit {

std::unique_ptr<act::discard_object_t> make_discard_object(int32_t timing, std::shared_ptr<void> token) {
    auto so = std::make_unique<act::discard_object_t>();
    // The timing point travels in the variant field.
    so->variant = timing;
    so->token = std::move(token);
    return so;
}

act::discard_object_t& add_discard_object(act::action_t& action, int32_t timing,
                                          std::shared_ptr<void> token) {
    auto& so = action.add<act::discard_object_t>();
    so.variant = timing;
    so.token = std::move(token);
    return so;
}

}  // namespace quenlow::battle::unit
