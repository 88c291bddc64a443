/*
 * Turns the polled input state into directions with press and repeat events, wheel notches, a
 * trigger value and a cursor position. On each update the key states become two sixteen-byte
 * records, current and previous, and the sticks become unit vectors; the key rule and the stick
 * rule then write these into trackers. A rule reports whether its device is in use, which lets the
 * combined tracker fall back from one device to the other. The key overrides live in two maps
 * shared by all records, so inserting or removing one affects the next update of every record.
 */
#include "graphics/input_direction.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "graphics/di_application.h"
#include "graphics/input_state.h"
#include "graphics/shell_services.h"
#include "olib/time_utils.h"

namespace input_info {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDeadZone = 0.4f;
constexpr float kTriggerDeadZone = 0.1f;
// Sectors start 23 degrees (46 for the four-way ones) before their direction.
constexpr double kSector8Offset = 0.40142572;
constexpr double kSector4Offset = 0.80285144;

// Arrow keys and the keypad, in the order the records use.
constexpr uint32_t kArrowUp = 200, kArrowLeft = 203, kArrowDown = 208, kArrowRight = 205;
constexpr uint32_t kPad8 = 72, kPad9 = 73, kPad6 = 77, kPad3 = 81, kPad2 = 80, kPad1 = 79, kPad4 = 75,
                   kPad7 = 71;

// dir8 -> dir4 for the keypad group.
constexpr int32_t kDir4Of8[8] = {0, 2, 2, 4, 4, 6, 6, 0};

using override_map_t = std::map<uint32_t, std::weak_ptr<const direction_keys_t>>;

override_map_t& override_map(direction_map_t map) {
    static override_map_t orthogonal, diagonal;
    return map == direction_map_t::orthogonal ? orthogonal : diagonal;
}

// The codes of the highest live entry, null when none.
std::shared_ptr<const direction_keys_t> top_override(direction_map_t map) {
    const override_map_t& entries = override_map(map);
    // The map is ordered by owner id, so walking it backwards meets the highest first. Expired
    // entries are skipped, not erased, and the next lower live one takes over. The returned
    // pointer keeps the codes alive while the caller reads them.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (auto keys = it->second.lock()) return keys;
    return nullptr;
}

bool down(const std::array<uint8_t, 256>& keys, uint32_t code) {
    // A code of 256 or more reads as up instead of indexing past the array.
    return code < 256 && (keys[code] & 0x80) != 0;
}

// Direction, angle and next_repeat keep their last values, so a reader has to check source or
// event before using the direction.
void release(tracker_t& t) {
    t.source = kSourceNone;
    t.event = kEventNone;
    t.magnitude = 0.0f;
}

// With a delay of 0.25 and an interval of 0.03, a press at 10.00 sets the next repeat to 10.25; an
// update at 10.26 fires it and sets 10.29. The next time counts from now and not from the time
// that was due, so a late update gives one repeat rather than a burst.
void set_event(tracker_t& t, bool was_released, double now, double delay, double interval) {
    if (was_released) {
        t.event = kEventPressed;
        t.next_repeat = now + delay;
    } else if (now > t.next_repeat) {
        t.event = kEventRepeat;
        t.next_repeat = now + interval;
    } else {
        t.event = kEventHeld;
    }
}

int32_t floor_mod(double value, int32_t period) {
    const auto n = static_cast<int64_t>(std::floor(value));
    // The remainder takes the sign of n: -1 % 8 is -1, which becomes 7.
    const int64_t m = n % period;
    return static_cast<int32_t>(m < 0 ? m + period : m);
}

// A merged-stick reading in the pad range, y down, as -1..1 with y up.
float unit_axis(int32_t value, int32_t pad_min, int32_t pad_max) {
    // Each side is scaled by its own limit. While the range is still 0 the axis reads as centred,
    // which avoids a division by zero.
    const float range = value < 0 ? -static_cast<float>(pad_min) : static_cast<float>(pad_max);
    if (!(range > 0.0f)) return 0.0f;
    return static_cast<float>(value) / range;
}

void bump(int32_t& counter) {
    if (++counter == 0) counter = 1;
}

const DIApplicationState& empty_state() {
    static const DIApplicationState none;
    return none;
}

}  // namespace

// ---- overrides -------------------------------------------------------------------------------------

void InsertDirectionKeys(direction_map_t map, uint32_t owner, std::weak_ptr<const direction_keys_t> keys) {
    // A second insert by the same owner replaces its entry. The caller has to keep the codes
    // alive, since the map alone does not.
    override_map(map)[owner] = std::move(keys);
}

bool RemoveDirectionKeys(direction_map_t map, uint32_t owner) {
    return override_map(map).erase(owner) != 0;
}

// ---- rules --------------------------------------------------------------------------------------------

key_record_t MakeKeyRecord(const std::array<uint8_t, 256>& keys) {
    key_record_t r{};
    const auto orthogonal = top_override(direction_map_t::orthogonal);
    const auto diagonal = top_override(direction_map_t::diagonal);

    // Group A: {left, up, right, down} of the override, else the arrows.
    const direction_keys_t arrows =
        orthogonal ? *orthogonal : direction_keys_t{kArrowLeft, kArrowUp, kArrowRight, kArrowDown};
    r[6] = down(keys, arrows[0]);
    r[0] = down(keys, arrows[1]);
    r[2] = down(keys, arrows[2]);
    r[4] = down(keys, arrows[3]);
    // Opposite keys cancel out. This has to come before the test of group A below, so that left
    // and right held together still let a keypad key count.
    if (r[6] && r[2]) r[6] = r[2] = 0;
    if (r[0] && r[4]) r[0] = r[4] = 0;

    // Group B: diagonals of the override, else the keypad; orthogonals of the
    // orthogonal override only when both maps have one.
    const direction_keys_t diagonals = diagonal ? *diagonal : direction_keys_t{kPad7, kPad9, kPad3, kPad1};
    r[8 + 7] = down(keys, diagonals[0]);
    r[8 + 1] = down(keys, diagonals[1]);
    r[8 + 3] = down(keys, diagonals[2]);
    r[8 + 5] = down(keys, diagonals[3]);
    // With both overrides in force an orthogonal key sets both groups; group A then wins and group
    // B is cleared.
    const direction_keys_t straights =
        (orthogonal && diagonal) ? *orthogonal : direction_keys_t{kPad4, kPad8, kPad6, kPad2};
    r[8 + 6] = down(keys, straights[0]);
    r[8 + 0] = down(keys, straights[1]);
    r[8 + 2] = down(keys, straights[2]);
    r[8 + 4] = down(keys, straights[3]);

    // The keypad counts only alone and one key at a time.
    const int group_b =
        static_cast<int>(std::count_if(r.begin() + 8, r.end(), [](uint8_t b) { return b != 0; }));
    const bool group_a = std::any_of(r.begin(), r.begin() + 8, [](uint8_t b) { return b != 0; });
    if (group_b > 1 || group_a) std::fill(r.begin() + 8, r.end(), 0);
    return r;
}

bool ApplyKeyRule(tracker_t& t, const key_record_t& cur, const key_record_t& prev, double now, double delay,
                  double interval) {
    int32_t dir8 = -1, dir4 = -1;
    bool was_released = false;
    for (int32_t d = 0; d < 8; ++d) {
        if (cur[8 + d]) {
            dir8 = d;
            // The table sends a diagonal to the next straight direction clockwise, so keypad 9
            // (dir8 1) gives dir4 2, while the up and right arrows together give dir4 0.
            dir4 = kDir4Of8[d];
            // A press needs the whole group to have been up. Rolling from one arrow to another
            // therefore changes the direction but goes on with the running repeat time.
            was_released = std::none_of(prev.begin() + 8, prev.end(), [](uint8_t b) { return b != 0; });
            break;
        }
    }
    if (dir8 < 0) {
        const bool up = cur[0], right = cur[2], dn = cur[4], left = cur[6];
        if (!(up || right || dn || left)) {
            release(t);
            return false;
        }
        if (up)
            dir8 = left ? 7 : right ? 1 : 0;
        else if (dn)
            dir8 = right ? 3 : left ? 5 : 4;
        else
            dir8 = right ? 2 : 6;
        // Up and down win over the sides. MakeKeyRecord has removed opposite pairs, so the order
        // within a pair does not matter.
        dir4 = up ? 0 : dn ? 4 : right ? 2 : 6;
        was_released = std::none_of(prev.begin(), prev.begin() + 8, [](uint8_t b) { return b != 0; });
    }
    t.dir8 = dir8;
    t.dir4 = dir4;
    t.angle = static_cast<float>(dir8) * (kPi / 4.0f);
    set_event(t, was_released, now, delay, interval);
    t.source = kSourceKeys;
    t.magnitude = 1.0f;
    return true;
}

bool ApplyStickRule(tracker_t& t, float x, float y, float px, float py, double now, double delay,
                    double interval) {
    const float magnitude = std::sqrt(x * x + y * y);
    // With x as the first argument the angle runs clockwise from up: (0, 1) gives 0 and (1, 0)
    // gives a quarter turn.
    float angle = std::atan2(x, y);
    // NaN readings fail both tests and count as the dead zone.
    if (!(magnitude > kDeadZone) || std::isnan(angle)) {
        release(t);
        return false;
    }
    if (angle < 0.0f) angle += 2.0f * kPi;
    // A tiny negative angle plus a full turn can round to exactly 2 pi, which would leave the
    // range.
    if (angle >= 2.0f * kPi) angle = 0.0f;
    const double a = angle;
    // At 40 degrees (40 + 23) / 45 is 1.4, so dir8 is 1, while (40 + 46) / 90 is 0.96, so dir4 is
    // still 0. At 340 degrees 363 / 45 is 8.07, which wraps to 0, up.
    t.dir8 = floor_mod((a + kSector8Offset) / (std::numbers::pi / 4.0), 8);
    t.dir4 = 2 * floor_mod((a + kSector4Offset) / (std::numbers::pi / 2.0), 4);
    t.angle = angle;
    const float previous = std::sqrt(px * px + py * py);
    set_event(t, !(previous > kDeadZone), now, delay, interval);
    t.source = kSourceStick;
    t.magnitude = magnitude;
    return true;
}

// ---- the record -----------------------------------------------------------------------------------------

input_direction_t::input_direction_t(std::function<double()> clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return GetTimeSeconds(); };
}

void input_direction_t::update() {
    bump(update_starts);
    const DIApplication* input = DIApplication::current;
    const DIApplicationState* found = input ? input->DeviceState() : nullptr;
    // Without an input object the default state stands in: no key down, a zero range and no pad,
    // so the trackers are released.
    const DIApplicationState& s = found ? *found : empty_state();
    const double now = clock_();
    const double delay = s.repeat_delay, interval = s.repeat_interval;

    if (s.has_xinput) {
        const auto& g = s.xinput.gamepad;
        const auto& p = s.xinput.previous_gamepad;
        ApplyStickRule(right_stick, g.thumb_rx / 32767.0f, g.thumb_ry / 32767.0f, p.thumb_rx / 32767.0f,
                       p.thumb_ry / 32767.0f, now, delay, interval);
        // The triggers work against each other: both fully pulled give 0, left 255 with right 51
        // gives 0.8.
        const float t = (static_cast<float>(g.left_trigger) - static_cast<float>(g.right_trigger)) / 255.0f;
        if (std::fabs(t) > kTriggerDeadZone) {
            trigger_value = std::clamp(t, -1.0f, 1.0f);
            trigger_state = 2;
        } else {
            trigger_value = t;
            trigger_state = -1;
        }
    } else {
        // Unlike a release, this also clears the direction and the repeat time.
        right_stick = tracker_t{};
        trigger_state = -1;
        trigger_value = 0.0f;
    }

    const float sx = unit_axis(s.pad.stick_x, s.pad_min, s.pad_max);
    const float sy = -unit_axis(s.pad.stick_y, s.pad_min, s.pad_max);
    const float px = unit_axis(s.previous_pad.stick_x, s.pad_min, s.pad_max);
    const float py = -unit_axis(s.previous_pad.stick_y, s.pad_min, s.pad_max);
    ApplyStickRule(stick, sx, sy, px, py, now, delay, interval);

    // Both records use the overrides in force now, so a key held while an override changes does
    // not look newly pressed.
    const key_record_t current = MakeKeyRecord(s.keys);
    const key_record_t previous = MakeKeyRecord(s.previous_keys);
    ApplyKeyRule(keys, current, previous, now, delay, interval);

    // The combined direction tries the device used last first.
    if (combined.source == kSourceKeys) {
        // A failed rule releases the tracker but leaves next_repeat alone, so when a stick already
        // held takes over from the keys, the repeats carry on without a new press.
        if (!ApplyKeyRule(combined, current, previous, now, delay, interval))
            ApplyStickRule(combined, sx, sy, px, py, now, delay, interval);
    } else {
        if (!ApplyStickRule(combined, sx, sy, px, py, now, delay, interval))
            ApplyKeyRule(combined, current, previous, now, delay, interval);
    }

    // The wheel movement of a poll counts once, however often the record updates.
    const uint32_t poll = input ? input->change_counter : 0;
    if (poll != wheel_poll_) {
        // The poll is marked as taken before the wheel is read, so movement made while the wheel
        // is disabled is dropped, not saved up.
        wheel_poll_ = poll;
        update_wheel(s);
    }
    update_cursor();
    bump(update_ends);
}

void input_direction_t::update_wheel(const DIApplicationState& s) {
    const int32_t notch = s.wheel_notch;
    const int32_t d = s.mouse.wheel;
    if (!wheel_enable || notch <= 0 || d == 0) return;
    // Movement of several clicks within one poll counts click by click, so that no
    // notch is lost when the wheel spins fast.
    const int64_t step = 2 * static_cast<int64_t>(notch);
    int64_t remaining = d;
    while (remaining != 0) {
        // With notch 60 and start 59 a piece is at most 120. Starting at -59, a movement of 300
        // splits into 120, 120 and 60: the first two reach 61, each counting a notch and going
        // back to -59, and the last leaves the position at 1. Added in one go it would count a
        // single notch.
        const int64_t piece = std::clamp(remaining, -step, step);
        remaining -= piece;
        // The first movement starts on the far side, so it takes a full click of 120 to pass the
        // threshold.
        if (wheel_position == std::numeric_limits<int32_t>::max())
            wheel_position = piece >= 0 ? -s.wheel_start : s.wheel_start;
        wheel_total += piece;
        wheel_position += static_cast<int32_t>(piece);
        if (wheel_position < -notch) {
            --wheel_notches;
            wheel_position = s.wheel_start;
        } else if (wheel_position > notch) {
            ++wheel_notches;
            wheel_position = -s.wheel_start;
        }
    }
}

void input_direction_t::update_cursor() {
    quenlow::app::shell_services_i* shell = quenlow::app::shell_services;
    if (!shell) return;
    float x = std::numeric_limits<float>::quiet_NaN(), y = x;
    bool inside = false;
    shell->GetClientCursor(&x, &y, &inside);
    // The centre of the pixel under the cursor.
    x = std::floor(x) + 0.5f;
    y = std::floor(y) + 0.5f;
    // NaN differs from itself, so a plain comparison would report a move on every update while
    // there is no position.
    auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    if (same(x, cursor.x) && same(y, cursor.y)) return;
    cursor.x = x;
    cursor.y = y;
    cursor.inside = inside;
    bump(cursor_changes);
}

// Has to run before the first scene core is made, because a core gets its record from this maker.
void InstallInputDirection() {
    input_inf_t::make = [] { return std::make_unique<input_direction_t>(); };
}

}  // namespace input_info
