// The battle tests run the logic with the order builders' scope flushes installed,
// as the game does.
#include "battle/act_build/install.h"

namespace {

const bool scope_builders_installed = (quenlow::battle::act_build::install_scope_builders(), true);

}  // namespace
