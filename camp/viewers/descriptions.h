// What the balloon says about a command row: its help text (variant 1 of the
// command's text, group 0), split into lines. The page shows while the token lives.
#pragma once

#include <cstdint>
#include <memory>

namespace quenlow::camp {

class balloon_viewer_t;

std::shared_ptr<void> describe_help(balloon_viewer_t& balloon, int32_t command);

}  // namespace quenlow::camp
