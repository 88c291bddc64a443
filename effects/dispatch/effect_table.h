// The effect table: fills the dispatcher's recipe for every number the tables cover.
// Called once at start-up (and by tests after `ClearEffectRecipes`). Main thread only.
#pragma once

namespace quenlow::effects {

void InstallEffectTable();

}  // namespace quenlow::effects
