// The lists the command menu opens by code, and the status block beside the menus:
// what the places ask of the menus above them, installed at start-up (tests install
// it too).
#pragma once

#include <cstdint>
#include <memory>

namespace quenlow::camp {

class itemlike_plugin_t;
class system_t;

// The list of command `code` (47, 48 the belongings; 59, 66 the goods; 60 the sale;
// 58 the refinery; 61 to 63 storage and delivery; 105, 108 the tool lists; 50, 51,
// 78 the skill lists; 64 the shortcuts; 72 the youkon list; 106 the summon list; 67,
// 79 the build-up and youriki lists), null for a code whose list is not here.
std::unique_ptr<itemlike_plugin_t> command_plugin(system_t& system, int32_t code);
// Fills the places' makers (the status block and the command lists) and the
// openers' options and key-reception makers.
void install_menu_makers();

}  // namespace quenlow::camp
