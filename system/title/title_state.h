// The title's items and the state that holds them: the layout and track records of
// the title's data files, the picture cells made from them, the keyboard cursor, and
// the process-wide pointers to the one state, its help balloon and balloon texts.
//
// There is at most one `CTitleState`; the title process makes it and clears
// `g_title_state` when it goes. Main thread only.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/balloon.h"
#include "graphics/d3d_texture.h"
#include "system/title/title_cursor.h"

namespace quenlow::system::title {

// One animation track of a cell: 48 bytes in the track file.
struct CTitleTrack {
    static constexpr size_t kBytes = 48;
    static constexpr int32_t kMove = 1, kScale = 2, kRotate = 3, kColour = 4, kNone = 5;

    int32_t record_id = 0;
    uint32_t state_mask = 0;  // bit 0: states 0 and 1; bit 1: state 2
    float start = 0.0f;       // seconds
    float duration = 0.0f;    // seconds; 0 = over or inactive
    float elapsed = 0.0f;     // seconds, advanced by the title's update
    int32_t type = 0;
    int32_t curve = 0;
    int32_t reverse = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

// The tracks of a cell, none for a cell without any. The cells made from the records
// of one id by one AddItem share one list: they start together and advance together,
// so one list serves them all, and a track file costs its own size however many cells
// it animates.
using title_tracks_t = std::shared_ptr<std::vector<CTitleTrack>>;

// One layout record: 252 bytes in the layout file; the cells it makes share its id.
struct TitleLayoutRecord {
    static constexpr size_t kBytes = 252;
    static constexpr size_t kNameBytes = 32;

    int32_t id = 0;
    std::array<std::string, 3> pictures;  // "*" or empty: none
    int32_t layer = 0;
    uint32_t flags = 0;
    int32_t columns = 0, rows = 0, most = 0, order = 0;
    int32_t cell_width = 0, cell_height = 0, pitch_x = 0, pitch_y = 0;
    int32_t x = 0, y = 0;
    std::array<std::array<int32_t, 2>, 3> sources{};  // picture k's first source cell
    std::string script;                               // "*": the script "title"
    std::string label;                                // "*": none
    int32_t left_result = -1, right_result = -1;
    int32_t extras_filter = -1;
    int32_t page_filter = 0;
};

// The records of the title's data files. Whole records only (a trailing part is
// ignored); a text field is read within its bytes, also when it lacks its NUL.
std::vector<TitleLayoutRecord> ReadTitleLayout(std::string_view bytes);
std::vector<CTitleTrack> ReadTitleTracks(std::string_view bytes);
// One text per 64-byte record.
std::vector<std::string> ReadTitleBalloonTexts(std::string_view bytes);
// One page count per 4 bytes, entry m for mode m.
std::vector<int32_t> ReadTitlePageCounts(std::string_view bytes);

// A value in int32 range, truncated toward zero; NaN gives 0. Layout values come from
// data and may be anything.
inline int32_t SaturateToInt32(double v) {
    if (!(v == v)) return 0;
    if (v <= -2147483648.0) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// Item flags.
inline constexpr uint32_t kItemShadow = 1, kItemHoverOverlay = 2, kItemDimNormal = 4;

// One picture cell.
class CTitleItem {
public:
    int32_t record_id = 0;
    std::array<TextureRef, 3> pictures;  // normal, hovered, decided; any may be missing
    std::array<std::string, 3> picture_names;
    int32_t layer = 0;
    uint32_t flags = 0;
    title_rect_t screen;                  // window pixels
    std::array<title_rect_t, 3> sources;  // texture pixels
    std::string script, label;
    int32_t left_result = -1, right_result = -1;
    int32_t extras_index = -1;
    title_tracks_t tracks;

    // Draws the item in state 0 (normal), 1 (hovered) or 2 (decided) with the pulse
    // (0 to 255) of the hover overlay; in state 1 it may make the help balloon.
    void Draw(int32_t state, int32_t pulse);
};

class CTitleState {
public:
    std::vector<std::unique_ptr<CTitleItem>> items;  // draw order within a layer; later items win hits
    uint32_t batch_mark = 0;
    double clock = 0.0;  // seconds since the hovered item last changed
    int32_t hovered = -1, pressed = -1, decided = -1, chosen = -1, last_chosen = -1;
    uint8_t left_button_down = 0, right_button_down = 0;
    uint8_t exit_request = 0;
    // Set by ActiveMouse: input is ignored until every button is up.
    bool wait_for_release = false;
    // The title has had a pointer move since it was shown (what is lit stands on it),
    // and the trace has said so.
    bool pointer_read = false, pointer_read_traced = false;
    CCursor cursor;

    // Adds the cells of the layout file (and the tracks of the track file, when it
    // is named and exists) that pass the current page; false when a file cannot be
    // used or a picture does not load (the cells made before stay).
    bool AddItem(const std::string& layout_name, const std::string& track_name);
    // Advances every track by the step, a list the cells share once.
    void AdvanceTracks(double step);
    // The cursor's entries and links from the items.
    bool BuildCursorLinks() { return cursor.BuildLinks(*this); }
};

// The one state, null while none.
inline CTitleState* g_title_state = nullptr;
// The title's help balloon (none or one), made by the drawing of a hovered item.
inline std::unique_ptr<CBalloon> g_title_help_balloon;
// The balloon text table, indexed like the extras items.
std::vector<std::string>& TitleBalloonTexts();

// LoadTitleBalloonData: true and nothing changed when the file is absent; the texts
// replaced when it holds at least one record; else false (logged).
bool LoadTitleBalloonData(const std::string& name);
// NextTitlePage / BackTitlePage: the current page of the current mode moved by the
// delta, wrapping from the last page to 1 and from 1 (or none) to the last.
void StepTitlePage(int32_t delta);
// The current page of the current mode, -1 when none.
int32_t CurrentTitlePage();

// The pictures of the title live in "bmp\title\"; the script "title" runs items
// whose record names "*".
inline constexpr const char* kTitleScript = "title";

}  // namespace quenlow::system::title
