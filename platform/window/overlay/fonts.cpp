// The font atlas every overlay shares: the Japanese face with the faces that stand in
// for the characters it lacks, and the fonts single controls ask for.
#include <imgui.h>

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/os/text.h"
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

// Characters beyond the game's own that texts shown in the overlays hold (a memo typed
// in Greek): the atlas is made again with them at the next frame, each from a face
// that has it.
std::set<char32_t> g_added_characters;
std::set<char32_t> g_asked_characters;

const std::vector<char32_t>& AtlasCharacters() {
    static std::vector<char32_t> characters;
    static size_t added = static_cast<size_t>(-1);
    if (added != g_added_characters.size()) {
        std::set<char32_t> all(OverlayCharacters().begin(), OverlayCharacters().end());
        all.insert(g_added_characters.begin(), g_added_characters.end());
        characters.assign(all.begin(), all.end());
        added = g_added_characters.size();
    }
    return characters;
}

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
    for (const face_part_t& part : OverlayFaces(file, 0, AtlasCharacters())) {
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

void AddPageFont(ImFontAtlas* atlas) {
    const std::string file = JapaneseFontFile();
    if (file.empty() || !AddFaceWithFallbacks(atlas, file, kFontPixels)) {
        OverlaySay("Overlay: no Japanese face found; the built-in face is used");
        atlas->AddFontDefault();
    }
}

// One atlas for every overlay: its glyphs are rasterised once per process, and again
// when texts bring characters it lacks.
ImFontAtlas* SharedAtlas() {
    static ImFontAtlas* atlas = [] {
        auto* a = new ImFontAtlas();  // lives as long as the process: contexts keep pointers to it
        AddPageFont(a);
        return a;
    }();
    return atlas;
}

// Makes the atlas again with the characters asked for: the page's font first (the
// contexts' default), then every control font, whose pointers change.
void RemakeAtlas(ImFontAtlas* atlas) {
    g_added_characters.insert(g_asked_characters.begin(), g_asked_characters.end());
    g_asked_characters.clear();
    atlas->Clear();
    AddPageFont(atlas);
    for (auto& [key, font] : g_control_fonts)
        font = AddFaceWithFallbacks(atlas, key.file, static_cast<float>(key.pixels));
}

// Adds the fonts and characters asked for since the last frame (outside any frame).
void AddRequestedFonts() {
    ImFontAtlas* atlas = SharedAtlas();
    // A dialog opened from inside a frame draws while the atlas is in use: later.
    if ((g_font_requests.empty() && g_asked_characters.empty()) || atlas->Locked) return;
    if (!g_asked_characters.empty()) RemakeAtlas(atlas);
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

void overlay_detail::AskOverlayCharacters(const std::string& utf8) {
    const std::vector<char32_t>& have = overlay_detail::AtlasCharacters();
    for (const wchar_t w : platform::os::WideFromUtf8(utf8)) {
        const auto c = static_cast<char32_t>(w);
        // The atlas holds characters of the basic plane only; line breaks and controls draw nothing.
        if (c < 0x20 || c > 0xFFFF || (c >= 0x7F && c < 0xA0)) continue;
        if (!std::binary_search(have.begin(), have.end(), c)) overlay_detail::g_asked_characters.insert(c);
    }
}

}  // namespace platform::window
