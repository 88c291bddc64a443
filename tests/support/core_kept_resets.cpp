// The scene cores' process-wide state, forgotten between test cases.
#include "engine/core.h"
#include "engine/core_kept.h"

namespace quenlow::core {

void reset_registry() {
    detail::registry() = detail::registry_t();
}

void reset_design_space() {
    detail::design_space_cache() = {};
}

}  // namespace quenlow::core
