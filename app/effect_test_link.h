// The shell's part in the developer's effect-test scene: the scripts' EFFTEST
// functions reach the field's "EffTest" process through this link, installed at
// start-up; shut-down releases the scene while its device and effects still exist.
#pragma once

namespace quenlow::app {

void InstallEffectTestLink();
void ReleaseEffectTest();

}  // namespace quenlow::app
