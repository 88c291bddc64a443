// The per-sub-step digest of the input object that every scene core owns: a
// direction from the arrow keys or the keypad (or the keys the screen in front has
// chosen), one from the pad's merged stick, one from the right stick of an XInput
// pad, and a combined one that follows the device used last; each with a press or
// repeat event, so that menus and the dungeon move one step on a press and then at
// the keyboard's repeat rate while the input is held. Also the triggers, the wheel
// in notches and the cursor position.
//
// Directions: dir8 0 up, 1 up-right, 2 right ... 7 up-left, -1 none; dir4 0, 2, 4, 6
// or -1; angles in radians clockwise from up. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "graphics/input_info.h"

struct DIApplicationState;

namespace input_info {

inline constexpr int32_t kSourceNone = -1;
inline constexpr int32_t kSourceKeys = 1;
inline constexpr int32_t kSourceStick = 2;

inline constexpr int32_t kEventNone = 0;     // nothing held
inline constexpr int32_t kEventPressed = 2;  // pressed on this update
inline constexpr int32_t kEventRepeat = 1;   // a repeat fell due on this update
inline constexpr int32_t kEventHeld = -1;    // held, nothing due

struct tracker_t {
    int32_t source = kSourceNone;
    int32_t dir8 = -1;
    int32_t dir4 = -1;
    int32_t event = kEventNone;
    float angle = std::numeric_limits<float>::quiet_NaN();
    float magnitude = 0.0f;                                        // 1 for keys, the deflection for sticks
    double next_repeat = std::numeric_limits<double>::infinity();  // program-clock seconds
};

// Sixteen bytes, non-zero = down: 0..7 the arrow group by dir8 (0, 2, 4, 6 used),
// 8..15 the keypad group by dir8 + 8.
using key_record_t = std::array<uint8_t, 16>;

// ---- direction-key overrides ------------------------------------------------------------------
// A screen that wants other direction keys inserts its codes under its owner id; the
// entry with the highest id is in force. The orthogonal map holds {left, up, right,
// down}, the diagonal map {up-left, up-right, down-right, down-left}. The map keeps a
// weak reference: an owner that goes away without removing its entry stops counting.
using direction_keys_t = std::array<uint32_t, 4>;
enum class direction_map_t { orthogonal = 1, diagonal = 2 };

void InsertDirectionKeys(direction_map_t map, uint32_t owner, std::weak_ptr<const direction_keys_t> keys);
// True when the owner had an entry.
bool RemoveDirectionKeys(direction_map_t map, uint32_t owner);

// "WheelEnable": the wheel turns into notches. The settings reader writes it.
inline int32_t wheel_enable = 1;

// ---- the rules, one update each ------------------------------------------------------------------
key_record_t MakeKeyRecord(const std::array<uint8_t, 256>& keys);
// Updates the tracker from the key records; false (and the tracker released) when
// no key is down.
bool ApplyKeyRule(tracker_t& tracker, const key_record_t& current, const key_record_t& previous, double now,
                  double repeat_delay, double repeat_interval);
// Updates the tracker from a stick (-1..1, y up) and its previous reading; false
// (and the tracker released) inside the dead zone.
bool ApplyStickRule(tracker_t& tracker, float x, float y, float previous_x, float previous_y, double now,
                    double repeat_delay, double repeat_interval);

class input_direction_t final : public input_inf_t {
public:
    // `clock` gives the program clock in seconds; empty takes GetTimeSeconds.
    explicit input_direction_t(std::function<double()> clock = {});

    void update() override;
    // Reads the cursor from the shell; a move raises `cursor_changes`.
    void update_cursor();

    tracker_t combined, keys, stick, right_stick;
    int32_t trigger_state = -1;  // 2 beyond the dead zone, -1 inside or without a pad
    float trigger_value = 0.0f;  // -1..1, left trigger positive
    int64_t wheel_total = 0;
    int32_t wheel_position = std::numeric_limits<int32_t>::max();  // max: not started
    int32_t wheel_notches = 0;
    // Count up on every update (skipping 0); the cursor count on every cursor move.
    int32_t update_starts = 1;
    int32_t cursor_changes = 1;
    int32_t update_ends = 1;

private:
    void update_wheel(const DIApplicationState& state);

    std::function<double()> clock_;
    uint32_t wheel_poll_ = 0;  // the input object's poll count the wheel was taken at
};

// Makes every new scene core own an input_direction_t.
void InstallInputDirection();

}  // namespace input_info
