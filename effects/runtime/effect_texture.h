// The texture of an effect's primitive (billboard, model, beam, bolt).
//
// It is a texture reference that also remembers that a picture was named and could
// not be loaded. A primitive without a texture on purpose is drawn in its colour (a
// flash, a plain band); one whose picture is missing draws nothing, since its colour
// alone would show as a bare square where a soft shape belongs. Assigning a texture,
// or resetting the reference, clears the mark. Main thread only.
#pragma once

#include <utility>

#include "graphics/d3d_texture.h"

class EffectTexture : public TextureRef {
public:
    EffectTexture() = default;
    EffectTexture(TextureRef texture) : TextureRef(std::move(texture)) {}  // NOLINT: a texture is one
    EffectTexture& operator=(TextureRef texture) {
        TextureRef::operator=(std::move(texture));
        missing = false;
        return *this;
    }
    void reset() {
        TextureRef::reset();
        missing = false;
    }

    // A picture was named for it and did not load: the primitive draws nothing.
    bool missing = false;
};
