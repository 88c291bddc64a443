// The scene's form of an animated figure: the figure with its layer name, action
// program, shake and stand place code. Owned by the figures' live list; the layer
// holding it releases it when the layer goes.
#pragma once

#include <cstdint>
#include <string>

#include "scenario/layers/layer_action.h"
#include "scenario/live2d/live2d_model.h"

// The scene's form of a figure: its layer name, action program, shake and stand place.
class CL2DModel : public quenlow::scenario::LAppModel {
public:
    std::string layer_name;
    quenlow::scenario::action_program_t program;
    float shake_x = 0, shake_y = 0, base_x = 0, base_y = 0;
    double shake_clock = 0.0;
    int32_t stand_position = 0;
    bool drawn = false;
};
