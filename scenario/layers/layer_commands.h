// The scene commands behind the script functions `_layer` and `_effect`: a picture or
// colour layer, and layer actions gathered one by one and handed to a layer at once.
// Main thread only.
#pragma once

#include <cstdint>

#include "scenario/layers/layer_action.h"

namespace quenlow::scenario {

// A picture under "visual" (or "#name", a copy of a picture layer; "#" alone copies
// "BG") shown at the scales w × h (1 when negative), or with an empty picture a
// rectangle of the colour, w × h design pixels (1280 × 720 when negative). The layer
// name defaults to "BG" and becomes current; a priority below 0 means 1 for a named
// layer and 0 for "BG". The creator's result code.
uint32_t ShowPicture(const char* picture, const char* layer, uint32_t argb, int32_t priority, float w,
                     float h);

// Type 0 hands the pending actions, from index truncate(x) when x >= 1, to the layer
// (empty: the current one), runs its program once and empties the pending list; any
// other type appends one action to it. x and y are fractions of the design screen for
// moves, a duration of 1000 means none, an ease of 1000 the default.
void AddLayerAction(int32_t type, int32_t alpha, int32_t red, int32_t green, int32_t blue, const char* name,
                    int32_t ease, float x, float y, double duration);

// The actions gathered since the last hand-over.
action_program_t& PendingLayerActions();

}  // namespace quenlow::scenario
