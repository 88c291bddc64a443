#include "scenario/save_resume.h"

namespace quenlow::scenario {

save_resume_t& save_resume() {
    static save_resume_t state;
    return state;
}

}  // namespace quenlow::scenario
