// The arrows' slash and rotating hits over the effect-classes service.
#pragma once

namespace quenlow::effects {

// Points the arrows' hit hooks at the installed effect-classes service (once is enough).
void InstallArrowHits();

}  // namespace quenlow::effects
