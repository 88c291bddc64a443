// A field's description: the "_env" text beside a field's mesh and the record it fills.
//
// `SFieldExtend` is the one description record of a 3D view (the engine's
// `core::field_description_t` with the description's defaults): its background,
// sky, camera with limits and glide factors, perspective, lights, ambient colour,
// fog, glare and shadow map. `CFieldExtend` parses a text into it, in place:
// commands overwrite their fields, everything else keeps its value. The 3D layer of
// a scene core glides the camera and perspective and applies the rest; the field map
// reads the background, sky, glare and shadow values. Main thread only.
#pragma once

#include <string>

#include "engine/field_map.h"
#include "field/text_loader.h"

namespace quenlow::field {

struct SFieldExtend : core::field_description_t {
    // The defaults of a field without a description text.
    SFieldExtend();

    // ---- applying to the device -------------------------------------------------------------
    // The view from the camera, the look-at offset and the shake amplitude.
    void ApplyCamera() const;
    // Moves the perspective towards the target (fov, aspect, near, far) by the glide
    // rule; true while some value is still more than 0.01 away.
    bool ApproachPerspective(double step, double unit, const _FLDPERS& target);
    // The same rule for the camera (target x, y, z, azimuth, elevation, distance) with
    // the six camera glide factors; a unit of 0 copies the target.
    bool ApproachCamera(const float target[6], double step, double unit);
    void ApplyLights() const;
    void ApplyAmbient() const;
    void ApplyFog() const;
};

class CFieldExtend : public CTextLoader {
public:
    explicit CFieldExtend(core::field_description_t& record) : CTextLoader("CFieldExtend"), record_(record) {}
    bool Parse(char* first) override;

private:
    bool ParseCommand(int32_t word);
    bool ReadColour(const char* message, uint32_t* argb);
    bool ReadLightColour(const char* message, platform::d3d::ColorValue* out);
    bool ReadDirection(const char* message, platform::d3d::Vector3* out);

    core::field_description_t& record_;
};

// Reads the description text at a data path into the record; false when the file is
// missing (no message), unreadable, empty or does not parse (the fields written
// before the error keep their values).
bool LoadFieldDescription(core::field_description_t& record, const char* path);

// The screen's aspect a description takes by default (width over height).
float DefaultAspect();

}  // namespace quenlow::field
