#include "menu/draw/node.h"

#include "graphics/shared_values.h"

namespace quenlow::draw {

const matrix_ptr& identity_matrix() {
    // The graphics layer's shared identity, so that nodes built on either side agree.
    static const matrix_ptr shared = graphic::shared_identity_matrix();
    return shared;
}

}  // namespace quenlow::draw
