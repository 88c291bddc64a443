// The five face presets that fonts start from.
//
// Each preset holds four ready descriptions (regular and bold, antialiased and not)
// of a face chosen once, on first use, from a short list in order of preference:
// the first installed face of the list, else the list's last name unchecked. Preset
// 1 (Gothic) record 0 is the initial message font and the face every other face's
// baseline is aligned to. Callers copy a record and fill in the height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/font_desc.h"

struct FacePreset {
    // 0 regular antialiased, 1 bold antialiased, 2 regular not antialiased, 3 bold not antialiased.
    FontDesc records[4];
};
static_assert(sizeof(FacePreset) == 272);

inline constexpr int kFacePresetCount = 5;
// The presets: 0 Arial, 1 Gothic, 2 fixed Gothic, 3 proportional Meiryo, 4 brush or Mincho.
const FacePreset* FacePresets();

// The first name of the list, except the last, that names an installed face;
// otherwise the last name. Names are Shift-JIS.
std::string FirstInstalledFace(const std::vector<std::string>& names);
// True when the Shift-JIS face name is an installed face.
bool FaceInstalled(const std::string& name);
