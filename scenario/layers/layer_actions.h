// Layer action programs: each frame a layer's program runs its timed actions in
// order. A sequential action holds back the actions behind it until it finishes (its
// overrun is their first step); a parallel one lets them start at once. A rewind
// loops back to a label; an end action removes the layer. After the walk the layer's
// shake and texture scroll advance and a plane chooses its texture filter.
//
// Timing is the scene command's (engine/script/scene_command.h): while the scenario
// skips messages every action completes in its first frame. Main thread only.
#pragma once

#include <cstdint>

#include "scenario/layers/layer_action.h"

class CLayer;
class CSprite;
class CL2DModel;

namespace quenlow::scenario {

// One frame of a plane's, a sprite's or a figure's program: 0 when an end action was
// reached (the layer must go), else 1. A figure's fade and colour act on its opacity.
int32_t RunPlaneProgram(CLayer* plane, double step);
int32_t RunSpriteProgram(CSprite* sprite, double step);
int32_t RunModelProgram(CL2DModel* model, double step);

// Mode 0 replaces the program with the actions, 1 inserts them in front, 2 appends them.
void AttachLayerActions(action_program_t& program, const action_program_t& actions, int32_t mode);
// As above; a plane whose program then holds a move becomes a placed stand (position
// code 1). The new number of actions.
size_t AttachPlaneActions(CLayer* plane, const action_program_t& actions, int32_t mode);
size_t AttachModelActions(CL2DModel* model, const action_program_t& actions, int32_t mode);

// The progress 0..1 of an action after `step` more seconds; a negative step resets it.
float ActionProgress(LayerAction& action, double step);

}  // namespace quenlow::scenario
