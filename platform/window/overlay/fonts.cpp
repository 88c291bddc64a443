// The font atlas every overlay shares: the Japanese face with the faces that stand in
// for the characters it lacks, and the fonts single controls ask for.
#include <imgui.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/window/overlay/faces.h"
#include "platform/window/overlay/internal.h"

namespace platform::window {

namespace overlay_detail {

// Fonts of single controls, added to the shared atlas when first asked for. The atlas
// cannot change while a frame is built, so a new one is made before the next frame,
// and every overlay uploads the atlas again (its generation changed).
struct control_font_key_t {
    std::string file;
    int pixels = 0;
    auto operator<=>(const control_font_key_t&) const = default;
};
std::map<control_font_key_t, ImFont*> g_control_fonts;
std::vector<control_font_key_t> g_font_requests;
int g_font_generation = 0;

// Glyph ranges (pairs of first and last character, then 0) of ascending characters.
// The atlas keeps pointers to them, and it lives as long as the process: so do they.
const ImWchar* KeptRanges(const std::vector<char32_t>& characters) {
    static std::list<std::vector<ImWchar>> kept;
    std::vector<ImWchar>& ranges = kept.emplace_back();
    for (size_t i = 0; i < characters.size();) {
        size_t j = i;
        while (j + 1 < characters.size() && characters[j + 1] == characters[j] + 1) ++j;
        if (characters[j] <= 0xFFFF) {  // beyond what the atlas's characters hold
            ranges.push_back(static_cast<ImWchar>(characters[i]));
            ranges.push_back(static_cast<ImWchar>(characters[j]));
        }
        i = j + 1;
    }
    ranges.push_back(0);
    return ranges.data();
}

// Adds a font of the face in the file at the size with every character the game's
// texts can hold, the ones the face lacks merged in from faces that have them.
ImFont* AddFaceWithFallbacks(ImFontAtlas* atlas, const std::string& file, float pixels) {
    ImFont* font = nullptr;
    for (const face_part_t& part : OverlayFaces(file, 0, OverlayCharacters())) {
        ImFontConfig config;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.FontNo = part.index;
        config.MergeMode = font != nullptr;
        if (!config.MergeMode && part.file != file) return nullptr;  // the face itself cannot be read
        ImFont* added =
            atlas->AddFontFromFileTTF(part.file.c_str(), pixels, &config, KeptRanges(part.characters));
        if (!font) font = added;
        if (!font) return nullptr;
    }
    return font;
}

// One atlas for every overlay: its glyphs are rasterised once per process.
ImFontAtlas* SharedAtlas() {
    static ImFontAtlas* atlas = [] {
        auto* a = new ImFontAtlas();  // lives as long as the process: contexts keep pointers to it
        const std::string file = JapaneseFontFile();
        if (file.empty() || !AddFaceWithFallbacks(a, file, kFontPixels)) {
            OverlaySay("Overlay: no Japanese face found; the built-in face is used");
            a->AddFontDefault();
        }
        return a;
    }();
    return atlas;
}

// Adds the fonts asked for since the last frame (outside any frame).
void AddRequestedFonts() {
    ImFontAtlas* atlas = SharedAtlas();
    // A dialog opened from inside a frame draws while the atlas is in use: later.
    if (g_font_requests.empty() || atlas->Locked) return;
    for (const control_font_key_t& key : g_font_requests) {
        if (g_control_fonts.count(key)) continue;
        // A face that cannot be loaded is remembered as missing: the page's font stands in.
        g_control_fonts[key] = AddFaceWithFallbacks(atlas, key.file, static_cast<float>(key.pixels));
        if (!g_control_fonts[key]) OverlaySay("Overlay: the control font " + key.file + " cannot be loaded");
    }
    g_font_requests.clear();
    atlas->Build();
    ++g_font_generation;
}

// The control's own font, or null (the page's) until it has been added.
ImFont* ControlFont(const std::string& file, float size) {
    if (file.empty() || size <= 0.0f) return nullptr;
    const control_font_key_t key{file, std::max(6, static_cast<int>(size * kFontPixels / 12.0f))};
    const auto it = g_control_fonts.find(key);
    if (it != g_control_fonts.end()) return it->second;
    if (std::find(g_font_requests.begin(), g_font_requests.end(), key) == g_font_requests.end())
        g_font_requests.push_back(key);
    return nullptr;
}

}  // namespace overlay_detail

}  // namespace platform::window
