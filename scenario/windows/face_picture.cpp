/*
 * Keeps one face texture for each of two message windows. Setting a face works on the current
 * window, notes there whether and on which side it shows, and hands the name to the backlog;
 * drawing later places the stored picture by the window's fade. The textures stay in static
 * storage until replaced or released.
 */
#include "scenario/windows/face_picture.h"

#include <algorithm>
#include <string>

#include "graphics/d3d_app.h"
#include "graphics/d3d_texture.h"
#include "olib/file_ids.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/windows/backlog.h"
#include "scenario/windows/message_window.h"

namespace quenlow::scenario {

namespace face_picture_local {

struct face_t {
    TextureRef picture;
    bool mirrored = false;
};

face_t& Face(int window) {
    static face_t faces[2];
    // The mask keeps the index within the two faces; 2 maps to 0.
    return faces[window & 1];
}

}  // namespace face_picture_local

using namespace face_picture_local;

// ---- the face -----------------------------------------------------------------------------------------

void SetFacePicture(const char* name, bool right_side) {
    const int index = CurrentWindowIndex();
    face_t& face = Face(index);
    // Dropped before loading, so a name that cannot be loaded leaves no face instead of the
    // previous one.
    face.picture.reset();
    MessageWindow& window = Window(index);
    window.face_shown = false;
    if (name && *name && name[0] != '*') {
        const std::string file = std::string("face\\") + name;
        const char* path = g_data_file_table ? GetDataPathA(g_data_file_table, 18, file.c_str()) : nullptr;
        D3DTexture* texture = nullptr;
        // A failed load that still hands out a texture gives its reference back below.
        if (path && d3d::Succeeded(D3DTexture::NewFromFile(path, 0, 0, d3d::Format::Unknown,
                                                           d3d::Pool::Managed, &texture)))
            face.picture = TextureRef::Adopt(texture);
        else if (texture)
            texture->Release();
        face.mirrored = right_side;
        window.face_side = face.mirrored ? 1 : 0;
        window.face_shown = static_cast<bool>(face.picture);
    }
    // Passed on even when no picture was found; null and "*" names become an empty one.
    GetBacklog().SetFace(name && name[0] != '*' ? name : "");  // kept while the view is shut
}

void DrawFacePicture(int window, double fade) {
    face_t& face = Face(window);
    D3DTexture* picture = face.picture.get();
    if (!picture) return;
    const scene_screen_t& s = scene_screen;
    const float layout = static_cast<float>(s.scale);
    const float w = static_cast<float>(picture->image_width) * layout;
    const float h = static_cast<float>(picture->image_height) * layout;
    // A base line of 0 counts as unset and the area's bottom is used.
    const float base = static_cast<float>(Window(window).base_line_y ? Window(window).base_line_y : s.bottom);
    // At fade 1 the picture lies just beyond the edge; 200 pixels wide at scale 2 and fade 0.25,
    // it is 100 out.
    const float slide = static_cast<float>(picture->image_width * fade) * layout;
    RectF dest;
    if (face.mirrored) {
        dest = {static_cast<float>(s.right) + slide - w, base - h, static_cast<float>(s.right) + slide, base};
    } else {
        dest = {static_cast<float>(s.left) - slide, base - h, static_cast<float>(s.left) - slide + w, base};
    }
    const auto iw = static_cast<float>(picture->image_width), ih = static_cast<float>(picture->image_height);
    // Swapping left and right in the source flips the picture.
    const RectF source = face.mirrored ? RectF{iw, 0, 0, ih} : RectF{0, 0, iw, ih};
    const auto alpha = static_cast<uint32_t>(std::clamp(255.0 - fade * 255.0, 0.0, 255.0));
    D3DTexture::DrawRectF(picture, dest, &source, alpha << 24 | 0xFFFFFFu, 0.0f);
}

// Frees the textures only; the windows' `face_shown` stays as it was.
void ReleaseFacePictures() {
    Face(0).picture.reset();
    Face(1).picture.reset();
}

}  // namespace quenlow::scenario
