// The staff roll at the story's end: credit lines and pictures scroll up the screen in
// time with the ending music over a plain black or white background, then the screen
// fades to that colour and the last frame stays behind as the scene's "BG" layer.
//
// A roll file ("data\<name>.dat") is a bare array of 265-byte records: type (u32),
// value (i32), an alignment letter ('C', 'L', 'R') and a 256-byte text or picture
// name (Shift-JIS, NUL-terminated when shorter). Times are milliseconds of the music's
// play position, or of the game's clock while no music plays (no sound device);
// heights are design units. The roll runs as the process "Staffroll" above the
// scenario, which goes on once the process has gone. The credits can be skipped
// (Escape or the right mouse button) and sped up (Control) from their second showing
// on: the registry value "StaffSkip" remembers the first. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/process.h"
#include "graphics/d3d_texture.h"

class D3DFont;

namespace quenlow::system {

inline constexpr size_t kStaffRecordSize = 265;
inline constexpr double kStaffNever = std::numeric_limits<double>::infinity();
// The fade timer before any fade has begun.
inline constexpr double kStaffNoFade = std::numeric_limits<double>::max();
inline constexpr double kStaffFadeSeconds = 4.0;

// The music's play position in ms (0 without music); tests replace it.
inline uint32_t (*staff_music_clock)() = nullptr;
// Rolls begun so far (a stand-in for the music clock counts from the latest).
inline uint32_t staff_roll_count = 0;
uint32_t StaffMusicPosition();
// Whether the music's position moves; without it the roll keeps the game's time.
bool StaffMusicPlays();

struct staff_line_t {
    double start = 0, end = 0;
    int32_t font = 0;
    int32_t x = 0;
    std::string text;
};

struct staff_picture_t {
    double start = 0, end = 0;
    double fade_in = 0, fade_out = 0;
    uint32_t type = 0;
    int32_t x = 0;
    int32_t width = 0, height = 0;  // scaled
    std::string path;               // what the name resolved to
    TextureRef texture;
};

class CStaffRoll {
public:
    // Remembers the music position and makes the five fonts.
    CStaffRoll();
    ~CStaffRoll();
    CStaffRoll(const CStaffRoll&) = delete;
    CStaffRoll& operator=(const CStaffRoll&) = delete;

    // Reads the roll file of that name; false when it is missing, empty or not whole
    // records (logged with its size).
    bool Load(const std::string& name);
    // The same over the file's bytes.
    bool LoadRecords(const uint8_t* data, size_t size);
    // The roll's time now (ms).
    double Now() const;
    // Draws what shows now; true once the roll has reached its end.
    bool Draw();

    std::list<staff_line_t> pending_lines, lines;
    std::list<staff_picture_t> pending_pictures, pictures;
    uint32_t start_music = 0;
    double end_time = kStaffNever;
    double extra = 0;         // added by fast-forward
    int32_t lines_drawn = 0;  // by the last Draw
    struct font_slot_t {
        std::shared_ptr<D3DFont> font;
        int32_t line_height = 0;
    };
    font_slot_t fonts[5];
};

class CStaffProcess : public CProcess {
public:
    CStaffProcess();
    ~CStaffProcess() override;
    int32_t Update(double step) override;
    int32_t Draw() override;
};

struct staff_state_t {
    std::unique_ptr<CStaffProcess> process;
    std::vector<std::unique_ptr<CStaffRoll>> rolls;
    bool black = true;  // the background: black, else white
    bool skip_allowed = false;
    bool finished = false;
    double fade = kStaffNoFade;
};
staff_state_t& StaffState();

// Starts the roll (replacing a running one): true when its file loaded. The process
// runs either way; without a roll it fades out and ends at once.
bool BeginStaffroll(const std::string& name, bool black);
// Ends a running roll at once (shut-down, tests).
void EndStaffroll();
// Gives the scripts' `_BeginStaffroll` this roll.
void InstallStaffrollService();

}  // namespace quenlow::system
