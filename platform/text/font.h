// Fonts: faces opened by family name, their metrics, and single characters measured
// and rendered as coverage.
//
// The game asks for faces by the names of the system it was made for ("ＭＳ
// ゴシック", "Arial", ...). `Font::Open` looks the name up with fontconfig; names of
// Japanese faces that are not installed are mapped to an installed CJK face first,
// so that Japanese text always finds its glyphs. Sizes follow the font description
// the game uses: a negative height is the character (em) height in pixels, a
// positive one the cell height (ascent + descent).
//
// Measuring and drawing copy the layout model the game's text code was tuned for:
// a string laid out in a rectangle starts one padding (a sixth of the em) right of
// the rectangle's left edge, and a measured string is one padding wider on each
// side; the baseline lies `ascent` below the rectangle's top. Coverage comes in six
// bits (0..63) per pixel, as the game's glyph conversion expects.
//
// Lifecycle: open a font, use it from one thread at a time, drop it. Names are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::text {

struct FontSpec {
    std::string face;  // family name, UTF-8
    int32_t height = 0;
    int32_t weight = 400;  // 100..900; 600 and above is bold
    bool italic = false;
    bool antialiased = true;  // false: one bit per pixel, grid-fitted
};

struct TextMetrics {
    int32_t ascent = 0;   // pixels above the baseline (rounded up)
    int32_t descent = 0;  // pixels below it (rounded up)
    int32_t ave_char_width = 0;
    int32_t max_char_width = 0;
    bool variable_pitch = false;  // false for monospaced faces
};

struct BoxF {
    float x = 0, y = 0, width = 0, height = 0;
};

// Six-bit coverage, rows top first.
struct CoverageBitmap {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> levels;
    void Resize(uint32_t w, uint32_t h) {
        width = w;
        height = h;
        levels.assign(size_t{w} * h, 0);
    }
    uint8_t at(uint32_t x, uint32_t y) const { return levels[size_t{y} * width + x]; }
};

class Font {
public:
    // The best installed face for the description; null only when no face at all can be loaded.
    static std::shared_ptr<Font> Open(const FontSpec& spec);
    virtual ~Font() = default;

    // ---- metrics ------------------------------------------------------------------------------
    const TextMetrics& metrics() const { return metrics_; }
    float em() const { return em_; }
    // Distance between baselines of two lines (the font's height on screen).
    float line_spacing() const { return line_spacing_; }
    float padding() const { return em_ / 6.0f; }
    // The family and file that were opened.
    const std::string& family() const { return family_; }
    const std::string& file() const { return file_; }

    // ---- characters -----------------------------------------------------------------------------
    // Pixels the pen moves for the character.
    virtual float Advance(char32_t c) const = 0;
    // The character's cell in a rectangle at (0, 0): (padding, 0, advance, line spacing).
    // False for white space, which has no visible extent.
    bool MeasureRange(char32_t c, BoxF* out) const;
    // The measured size of a string of the one character: (0, 0, advance + 2 paddings,
    // line spacing).
    BoxF MeasureString(char32_t c) const;
    // Draws the character laid out in a rectangle whose top left corner is at (x, y) of
    // the bitmap; coverage is added (saturating at 63), pixels outside are cut.
    virtual void Draw(char32_t c, float x, float y, CoverageBitmap& target) const = 0;

protected:
    Font() = default;
    TextMetrics metrics_;
    float em_ = 0, line_spacing_ = 0;
    std::string family_, file_;
};

// True when the font library could start (it starts on first use).
bool FontLibraryAvailable();

// ---- installed faces ----------------------------------------------------------------------------
// True when a face of exactly that family name is installed (any of the names a face
// gives, in every language).
bool FamilyInstalled(const std::string& family);
// The styles of the face that stands for a family (the first installed candidate):
// each style's name and its weight on the 100..900 scale, lightest first.
struct FaceStyle {
    std::string name;
    int32_t weight = 400;
};
std::vector<FaceStyle> FamilyStyles(const std::string& family);
// The families tried, in order, for a requested name: the name itself, then the
// installed faces that stand in for it (Japanese system faces map to the CJK faces).
std::vector<std::string> CandidateFamilies(const std::string& family);

}  // namespace platform::text
