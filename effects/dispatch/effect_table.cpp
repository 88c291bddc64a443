/*
 * Runs the six row installers one after another, lowest numbers first, each adding its recipes to
 * the dispatcher.
 */
#include "effects/dispatch/effect_table.h"

#include "effects/dispatch/effect_table_rows.h"

namespace quenlow::effects {

void InstallEffectTable() {
    dispatch::InstallRowsFrom1();
    dispatch::InstallRowsFrom121();
    dispatch::InstallRowsFrom241();
    dispatch::InstallRowsFrom361();
    dispatch::InstallRowsFrom481();
    dispatch::InstallRowsFrom601();
}

}  // namespace quenlow::effects
