// The field-model service over the 3D field scenes' field maps (field_model.h):
// each loaded path is one field map holding one field model, shared while someone
// holds it; its model is drawn with the field's passes wherever it is placed.
#pragma once

#include "platform/d3d/math.h"
#include "puppet/field_model.h"

namespace puppet {

// Installs the service (start-up).
void install_field_model_service();
// Places a map's model (its local matrix) through the map's own matrix setter.
void place_field_map(field_map_i& map, const platform::d3d::Matrix& matrix);

}  // namespace puppet
