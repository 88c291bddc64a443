// The core's operations that make and read the balloon: they live with the viewers,
// which build on the core (the core does not include them).
#include "camp/core/system.h"
#include "camp/viewers/balloon_viewer.h"

namespace quenlow::camp {

void facilitator_t::make_balloon_part(std::shared_ptr<balloon_viewer_t>& out, system_t& system) {
    out = make_pre_shared<balloon_viewer_t>(&system);
}

void system_t::add_detail_parts(parts_t& parts, const part_request_t& request) {
    if (request.part) parts.push_back(request.part);
    if (request.with_backing && balloon_part) parts.push_back(balloon_part->backing(1));
}

}  // namespace quenlow::camp
