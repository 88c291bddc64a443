/*
 * Plays battle effects from table records, split into a preparing and a playing stage. The two
 * make_ functions look up a record, work out world positions and parameters straight away, and
 * return a closure that does the playing later. Playing goes through small wrappers that raise
 * InterfaceEffectFlag for the call, except for two special ids, which become objects that the core
 * advances step by step: a white screen flash and a flying item. When several effects start
 * together, a scope lowers the volume levels around some of them and restores them at its end.
 */
#include "battle/actors/actor_effects.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "battle/actors/actor.h"
#include "battle/actors/figure.h"
#include "battle/actors/implement.h"
#include "battle/actors/motions.h"
#include "battle/stratum/area_geometry.h"
#include "battle/stratum/grid.h"
#include "battle/system/battle_system.h"
#include "battle/unit/unit.h"
#include "data/record_tables.h"
#include "effects/basic/effect_light.h"
#include "effects/dispatch/effect_dispatch.h"
#include "effects/runtime/effect_view.h"
#include "engine/core.h"
#include "menu/widget/shapes.h"
#include "olib/float_utils.h"
#include "olib/xorshift.h"
#include "sound/sound_cache.h"
#include "sound/voices.h"
#include "sound/volume_settings.h"

namespace quenlow::Interface {

namespace {}

// ---- records ---------------------------------------------------------------------------

std::optional<singlyinf_t> find_singly(int32_t id) {
    const singlyinf_t* r = btSingly.find(id);
    if (r == nullptr) return std::nullopt;
    return *r;
}

// An unknown id gives nullopt, which the callers below turn into zero offsets or an empty
// function.
std::optional<effectinf_t> find_effect_order(int32_t id) {
    const effectinf_t* r = btEffect.find(id);
    if (r == nullptr) return std::nullopt;
    return *r;
}

// ---- requests ----------------------------------------------------------------------------

interface_effect_scope::interface_effect_scope(bool value) : saved_(InterfaceEffectFlag) {
    // The earlier value is kept in saved_, so scopes can nest and an inner one ending does not
    // clear the flag for an outer one.
    InterfaceEffectFlag = value;
}
interface_effect_scope::~interface_effect_scope() {
    InterfaceEffectFlag = saved_;
}

std::shared_ptr<CEffect> play_interface_effect(const EffectRequest& request) {
    interface_effect_scope scope;
    return PlayEffect(request);
}
void play_interface_effect_at(int32_t id, const vec3& position) {
    interface_effect_scope scope;
    PlayEffectAt(id, position);
}
void play_interface_effect_toward(int32_t id, const vec3& position, float power) {
    interface_effect_scope scope;
    PlayEffectToward(id, position, nullptr, power);
}

muted_start_t::muted_start_t(double factor) {
    // The levels a fraction of the configured loudness plays at, as the settings make them.
    const sound::saved_levels_t saved = sound::scale_volume_levels(static_cast<float>(factor));
    // Kept for the destructor to write back, so objects of this type must end in reverse order of
    // their creation, as scoped locals do.
    sound_level_ = saved.sound_effect_level;
    voice_level_ = saved.voice_level;
}

// The refresh and the zero-length update run before the levels are restored, so whatever they
// start still happens at the lowered loudness. Restoring first would let it through at the normal
// level.
muted_start_t::~muted_start_t() {
    EffectView::Refresh();
    efEffect::CLight::ApplyAll();
    update_effects(0.0);
    sound::volume_settings_t& v = sound::volume_settings();
    v.sound_effect_level = sound_level_;
    v.voice_level = voice_level_;
}

// Puffs go up in two overlapping rows of four. With size 2, x strays by up to 2 either way, the
// first row lies at y 0 to 4 above the ground point and the second at 2 to 6, further along
// negative z. The sound plays once for the whole group.
void spawn_erase_puffs(const vec3& ground, int32_t size) {
    interface_effect_scope scope;
    const float s = static_cast<float>(size);
    const auto draw = [s] {
        // Equal bounds give the bound without a draw.
        const float lo = std::min(-s, s), hi = std::max(-s, s);
        return lo == hi ? lo : random_float_between({lo, hi});
    };
    for (int ring = 1; ring <= 2; ++ring) {
        const float depth = ring == 1 ? -3.3f : -6.65f;
        for (int i = 0; i < 4; ++i) {
            // Both draws happen even when no smoke_puff handler is set, so the random sequence
            // advances equally either way.
            const float ry = draw();
            const float rx = draw();
            const vec3 p{ground.x + rx, ground.y + static_cast<float>(ring) * s + ry, ground.z + depth};
            if (smoke_puff()) smoke_puff()(p, 10.0f * s);
        }
    }
    sound::play("sc113", 1.0f, 0.0f);
}

// ---- helpers -------------------------------------------------------------------------------

vec3 orbit_offset(float yaw, float pitch, float distance) {
    // Translation (0, 0, d), then pitch about x, then yaw about y, row-vector order.
    vec3 p{0.0f, 0.0f, distance};
    // A pitch of a quarter turn takes (0, 0, 2) to (0, -2, 0), and a yaw of a quarter turn alone
    // takes it to (2, 0, 0). Zero angles skip the arithmetic and add no rounding.
    if (pitch != 0.0f) {
        const float c = std::cos(pitch), s = std::sin(pitch);
        p = {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
    }
    if (yaw != 0.0f) {
        const float c = std::cos(yaw), s = std::sin(yaw);
        p = {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
    }
    return p;
}

// t is not clamped, so values outside 0 to 1 extrapolate. Equal ends return a exactly, whatever t
// is.
vec3 lerp3(float t, const vec3& a, const vec3& b) {
    if (a.x == b.x && a.y == b.y && a.z == b.z) return a;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

bool area_differs(const stratum::both_edge_t& a, const stratum::both_edge_t& b) {
    return !(a == b);
}

// Moves the point d nearer to the eye and shrinks scale by the same ratio, so that the apparent
// size stays the same. At length 20 with d 0.5, t is 19.5 and both are multiplied by 0.975. A
// false result leaves point and scale untouched.
bool pull_toward_camera(const vec3& eye, vec3& point, float& scale, float d) {
    if (d == 0.0f) return false;
    const vec3 v{point.x - eye.x, point.y - eye.y, point.z - eye.z};
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated comparison so that a NaN length is rejected along with zero, before the
    // division below.
    if (!(length > 0.0f)) return false;
    // The pull stops 5 units from the eye: length 5.2 with d 0.5 gives 5, not 4.7. A point already
    // within 5 keeps its distance, so k is 1 and the result is still true.
    const float t = std::max(std::min(length, 5.0f), length - d);
    if (!(t > 0.0f)) return false;
    const float k = t / length;
    point = {eye.x + v.x * k, eye.y + v.y * k, eye.z + v.z * k};
    scale *= k;
    return true;
}

int32_t popup_number(double number) {
    // A huge or NaN amount would be undefined as an int: float_to_i32 clamps it.
    const int32_t n = float_to_i32(number);
    // The lowest int32 has no positive counterpart and std::abs on it would overflow, so it
    // becomes the highest value instead.
    return n == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(n);
}

// ---- the white flash -------------------------------------------------------------------------

white_t::white_t(core::core_t* core, bool long_flag) : long_flash(long_flag) {
    // Starts fully transparent; advance() raises the alpha. The rectangle is fixed at 1280 by 720.
    box =
        std::make_shared<widget::solid_box_t>(widget::rect_t{0.0f, 0.0f, 1280.0f, 720.0f}, 0xffffffffu, 0.0);
    box->set_priority(static_cast<draw::priority_id>(0x7ffffffc), 1.0f);
    if (core) core->draw_nodes.add(box);
}

white_t::~white_t() = default;

// Runs the flash through fade-in, hold and fade-out, then ends the object. The short form takes
// 0.1 + 0.1 + 0.3 = 0.5, the long one 0.1 + 0.3 + 0.8 = 1.2. Time does not pass while s.running is
// false.
void white_t::advance(const inputter::state_t& s) {
    if (!s.running) return;
    elapsed += s.step;
    // A zero duration counts as complete, which avoids dividing by zero.
    const auto ratio = [this] { return duration == 0.0 ? 1.0 : std::clamp(elapsed / duration, 0.0, 1.0); };
    switch (state) {
        case 0:
            // The first running step only sets up the fade-in. Its own length is dropped, so a
            // long first frame cannot skip part of the flash.
            state = 1;
            elapsed = 0.0;
            duration = 0.1;
            return;
        case 1:
            box->set_alpha(ratio());
            if (elapsed < duration) return;
            // Time beyond the end of a phase is discarded here, not carried over. The fallthrough
            // then meets elapsed 0 and returns from the hold at once, with the box at full alpha.
            elapsed = 0.0;
            duration = long_flash ? 0.3 : 0.1;
            state = 2;
            [[fallthrough]];
        case 2:
            if (elapsed < duration) return;
            elapsed = 0.0;
            duration = long_flash ? 0.8 : 0.3;
            state = 3;
            [[fallthrough]];
        case 3:
            // On falling in from the hold, elapsed is 0 and the alpha is still 1, so the fade
            // begins without a jump.
            box->set_alpha(1.0 - ratio());
            if (elapsed < duration) return;
            state = 4;
            elapsed = 0.0;
            suicide();
            return;
        default:
            suicide();
    }
}

void play_bomb_remove(core::core_t* core, bool long_flash) {
    // With no core there is nothing to advance the flash, so none is made.
    if (!core) return;
    auto white = std::make_shared<white_t>(core, long_flash);
    core->advancers.add(white);
    core->adopt(white);
}

// ---- the flying item ---------------------------------------------------------------------------

fly_appearance_t::fly_appearance_t(core::core_t*, const std::shared_ptr<puppet::scene_i>& scene,
                                   const EffectRequest& request, const char* animation)
    : from(request.position), to(request.target), yaw(request.angle()) {
    // The floor keeps the duration above zero when param1 is zero or negative, so elapsed /
    // duration stays defined.
    duration = std::max(static_cast<double>(request.param1), static_cast<double>(FLT_MIN));
    // The top of the arc is the middle of the two heights plus param2: from 0 to 4 with param2 3
    // gives 5. A level flight takes its height directly.
    float apex = from.y == to.y ? from.y : from.y + (to.y - from.y) * 0.5f;
    apex += request.param2;
    // Both curves run over progress 0 to 1 with their middle at 0.5. The item swells to 1.25 times
    // its size halfway and is back to 1 on landing.
    height_curve = quadratic_through(0.0f, from.y, 0.5f, apex, 1.0f, to.y);
    scale_curve = quadratic_through(0.0f, 1.0f, 0.5f, 1.25f, 1.0f, 1.0f);
    figure_request_t figure_request;
    figure_request.kind = 'S';
    figure_request.path = "BATTLE\\ITEM";
    figure_request.size = request.power;
    figure_request.scene = scene;
    puppet = make_figure(figure_request);
    // make_figure may give nothing. The object then still runs for its duration, but place() does
    // nothing.
    if (puppet) {
        passive = puppet->request_passive(animation, 0, 0);
        puppet->facing = yaw;
        place(0.0);
    }
}

// The passive was requested from the puppet, so it is let go first.
fly_appearance_t::~fly_appearance_t() {
    passive.reset();
    puppet.reset();
}

void fly_appearance_t::place(double k) {
    if (!puppet) return;
    const auto kf = static_cast<float>(k);
    // At the end the target itself is used, so the item lands exactly there with no rounding from
    // the interpolation or the height curve.
    vec3 p = k >= 1.0 ? to : lerp3(kf, from, to);
    if (k < 1.0) p.y = quadratic_at(height_curve, kf);
    puppet->position = p;
    puppet->horizontal = puppet->vertical = quadratic_at(scale_curve, kf);
    // apply() comes after position and scale are set, so one call covers both.
    puppet->apply();
}

void fly_appearance_t::advance(const inputter::state_t& s) {
    if (!s.running) return;
    elapsed += s.step;
    if (elapsed < duration) {
        place(duration == 0.0 ? 1.0 : elapsed / duration);
        return;
    }
    // Elapsed time will usually overshoot the duration, so the last placement is forced to 1.0
    // before the object ends itself.
    place(1.0);
    suicide();
}

void make_fly_appearance(core::core_t* core, const std::shared_ptr<puppet::scene_i>& scene,
                         const EffectRequest& request, const char* animation) {
    if (!core) return;
    auto item = std::make_shared<fly_appearance_t>(core, scene, request, animation);
    core->advancers.add(item);
    core->adopt(item);
}

// ---- single effects ---------------------------------------------------------------------------

namespace {

// The orbit placement's own generator: one xorshift word seeded from a fresh seed.
uint32_t orbit_draw() {
    static uint32_t x = [] {
        random_seed_t seed;
        SeedRandomGenerator(seed);
        // A xorshift word of zero stays zero for good, so a zero seed is replaced by 1.
        return seed[0] != 0 ? seed[0] : 1u;
    }();
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Dropping one bit leaves 31, which matches the divisor 2147483648 in orbit_uniform.
    return x >> 1;
}
float orbit_uniform(float lo, float hi) {
    // The largest draws round up to 2147483648 when converted to float, so u can be exactly 1 and
    // hi is a possible result.
    const float u = static_cast<float>(orbit_draw()) / 2147483648.0f;
    return lo + (hi - lo) * u;
}

struct singly_point_t {
    float x, y, z, power;
};

void play_singly_points(core::core_t* core, int32_t effect_id, bool toward,
                        const std::vector<singly_point_t>& points) {
    for (const singly_point_t& p : points) {
        if (effect_id == kBombRemoveEffect) {
            // The flying item id plays nothing here: a point holds one position, while a flight
            // needs a start and an end. The flash ignores the point, so each point with that id
            // starts its own flash.
            play_bomb_remove(core, false);
        } else if (effect_id != kFlyingItemEffect) {
            if (toward)
                play_interface_effect_toward(effect_id, {p.x, p.y, p.z}, p.power);
            else
                play_interface_effect_at(effect_id, {p.x, p.y, p.z});
        }
    }
}

}  // namespace

// Gives the unit's width and height as base times scale times a per-axis factor, where a NaN
// factor counts as 1. Base 2, scale 1.5 and factor NaN give 3. On false, out is left unwritten.
bool actor_volume(implement_t& implement, rs_volume_t& out, int32_t unit) {
    const action_informer_t* informer = implement.find_informer(unit);
    if (informer == nullptr || informer->record() == nullptr) return false;
    const actorinf_t& r = *informer->record();
    const float* scale = informer->scale();
    const float base = r.read_f32(56);
    float wf = r.read_f32(76), hf = r.read_f32(80);
    if (std::isnan(wf)) wf = 1.0f;
    if (std::isnan(hf)) hf = 1.0f;
    out.width = base * scale[0] * wf;
    out.height = base * scale[1] * hf;
    return true;
}

std::function<void()> make_singly_work(core::core_t* core, int32_t id, const stratum::both_edge_t& source,
                                       const std::vector<singly_target_t>& targets,
                                       const size_function_t& size) {
    // No targets or no record yields an empty std::function. Calling that throws, so the caller
    // has to test it first.
    const std::optional<singlyinf_t> record = targets.empty() ? std::nullopt : find_singly(id);
    if (!record) return {};
    // NaN marks a field as unset. A factor, which scales with the unit's volume, takes precedence
    // over a fixed value.
    const bool height_factor = !std::isnan(record->height_factor());
    const bool height_fixed = !height_factor && !std::isnan(record->height());
    const bool power_factor = !std::isnan(record->power_factor());
    const bool power_fixed = !power_factor && !std::isnan(record->power());
    std::vector<singly_point_t> points;
    points.reserve(targets.size());
    for (const singly_target_t& target : targets) {
        rs_volume_t volume;
        rs_volume_t asked;
        // size may be empty or return false, and volume then keeps its defaults. If it succeeds
        // but leaves a dimension NaN, 2.5 or 7.5 stands in for that dimension.
        if (size && size(asked, target.unit)) {
            volume.width = std::isnan(asked.width) ? 2.5f : asked.width;
            volume.height = std::isnan(asked.height) ? 7.5f : asked.height;
        }
        vec3 p = stratum::grid_area_center_world(target.area);
        p.y = 0.0f;
        if (height_factor) {
            p.y += volume.height * record->height_factor();
        } else if (height_fixed) {
            p.y += record->height();
        } else {
            // With neither height set, the point goes 1.75 from the target's centre on the side
            // facing the source. A source 10 units towards negative x gives dx 10, an angle of
            // three quarter turns, and an x offset of -1.75 before jitter. Identical areas or
            // centres use half a turn.
            float facing = std::numbers::pi_v<float>;
            if (area_differs(source, target.area)) {
                const vec3 s = stratum::grid_area_center_world(source);
                const float dx = p.x - s.x, dz = p.z - s.z;
                if (dx != 0.0f || dz != 0.0f) facing = std::atan2(dx, dz) + std::numbers::pi_v<float>;
            }
            // The jitter is up to about 95 degrees either way, and the height below falls between
            // 1 and 6. Both are drawn while the work is built, so running the work again reuses
            // the same points.
            const float jitter = orbit_uniform(-1.6580628f, 1.6580628f);
            const vec3 offset = orbit_offset(facing + jitter, 0.0f, 1.75f);
            p.x += offset.x;
            p.z += offset.z;
            p.y = 10.0f * orbit_uniform(0.1f, 0.6f) + offset.y + p.y;
        }
        const float power = power_factor  ? volume.width * record->power_factor()
                            : power_fixed ? record->power()
                                          : 1.0f;
        points.push_back({p.x, p.y, p.z, power});
    }
    const bool toward = power_factor || power_fixed;
    const int32_t effect_id = record->effect_id();
    const uint8_t flags = record->flags();
    // core is captured as a bare pointer and must still be alive when the work runs.
    return [core, points = std::move(points), toward, effect_id, flags] {
        // Bit 1 is tested first, so a record with both bits set starts silent, not at half
        // loudness.
        if (flags & 1) {
            muted_start_t muted(0.0);
            play_singly_points(core, effect_id, toward, points);
        } else if (flags & 2) {
            muted_start_t half(0.5);
            play_singly_points(core, effect_id, toward, points);
        } else {
            play_singly_points(core, effect_id, toward, points);
        }
    };
}

// ---- effect orders ------------------------------------------------------------------------------

namespace {

// Bits of effectinf_t::flags(). Some exclude each other by test order: kAtSource beats
// kCellTargets, which beats kSecondTargets; kValue1Zero beats the race bits, which beat
// kValue1FromTiming.
constexpr uint32_t kGrowWithDistance = 0x1, kSwap = 0x2, kPowerByWidth = 0x4, kValue1FromTiming = 0x8,
                   kAtSource = 0x10, kValue1Int = 0x40, kValue2Int = 0x80, kYawFlip = 0x100, kRaceA = 0x200,
                   kValue1Zero = 0x400, kSquareEdge = 0x800, kCellTargets = 0x1000, kSecondTargets = 0x2000,
                   kLastFirst = 0x4000, kMirror1 = 0x8000, kMirror2 = 0x10000, kRaceB = 0x20000;

// World positions. When played, end becomes the request's position and start its target.
struct placement_t {
    vec3 start, end;
};

// Directions are eighths of a turn, shifted back by a quarter: 0 gives -π/2, 2 gives 0 and 4 gives
// π/2. Anything outside 0 to 7 gives NaN.
float direction_facing(int32_t direction) {
    if (direction < 0 || direction > 7) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(direction) * 2.0f * std::numbers::pi_v<float> * 0.125f -
           std::numbers::pi_v<float> / 2.0f;
}

// Builds one placement from f to g, both in grid coordinates, moving each end out by its own
// radius and angle relative to the heading.
void add_effect_placement(const effectinf_t& r, std::vector<placement_t>& out, stratum::float2_t f,
                          stratum::float2_t g, bool by_direction, int32_t direction) {
    const auto angle = [&] {
        const float dx = g.x - f.x, dy = g.z - f.z;
        const auto [heading, length] = stratum::vector_polar(dx, dy);
        // Points closer than 0.1 have no dependable heading, so the direction is used for them as
        // well.
        if (!by_direction && length > 0.1f) return heading;
        return direction_facing(direction);
    };
    float a = 0.0f;
    // The angle is needed only when a radius is set, so otherwise it stays 0 and is never looked
    // up.
    if (r.start_radius() != 0.0f || r.end_radius() != 0.0f) a = angle();
    stratum::float2_t start = f, end = g;
    if (r.start_radius() != 0.0f) {
        start.x += r.start_radius() * std::cos(a + r.start_angle());
        start.z += r.start_radius() * std::sin(a + r.start_angle());
    }
    if (r.end_radius() != 0.0f) {
        end.x += r.end_radius() * std::cos(a + r.end_angle());
        end.z += r.end_radius() * std::sin(a + r.end_angle());
    }
    placement_t p{stratum::grid_to_world3(start, 5.0f * r.start_height()),
                  stratum::grid_to_world3(end, 5.0f * r.end_height())};
    // Recomputes the end from the start so that the radius reaches the edge of a square, not a
    // circle. With end angle 0 and a heading of 45 degrees, radius 1 is divided by 0.707 and
    // becomes 1.414, the corner. The end height is then counted from the start's height, not from
    // the ground.
    if (r.flags() & kSquareEdge) {
        a = angle();
        const float w = static_cast<float>(stratum::grid_width), h = static_cast<float>(stratum::grid_height);
        const stratum::float2_t c{p.start.x / 5.0f + w / 2.0f, (h - 1.0f) - (p.start.z / 5.0f + h / 2.0f)};
        const float k = r.end_radius() / std::max(std::fabs(std::cos(a)), std::fabs(std::sin(a)));
        const stratum::float2_t e{c.x + k * std::cos(a + r.end_angle()),
                                  c.z + k * std::sin(a + r.end_angle())};
        p.end = stratum::grid_to_world3(e, 0.0f);
        p.end.y = p.start.y + 5.0f * r.end_height();
    }
    // Swapping comes last, so the radii, angles and heights above apply to the unswapped ends.
    if (r.flags() & kSwap) std::swap(p.start, p.end);
    out.push_back(p);
}

// With as_int, the float carries the bit pattern of an integer: 3.0 becomes the bits of int 3.
// Whoever reads it must cast the bits back, and ordinary float arithmetic on it is meaningless.
float bits_or_float(float value, bool as_int) {
    return as_int ? std::bit_cast<float>(float_to_i32(value)) : value;
}

}  // namespace

// Returns a reference, so the source of the race can be replaced. The default answers 0 without a
// battle system or an active player.
std::function<int32_t()>& active_player_race() {
    static std::function<int32_t()> race = [] {
        const battle::battle_system_t* system = battle::battle_system();
        if (system == nullptr) return 0;
        const auto player = system->get_active_player();
        return player ? player->race_id() : 0;
    };
    return race;
}

std::array<double, 4> effect_offsets(int32_t id, const stratum::both_edge_t& source, stratum::float2_t aim) {
    const std::optional<effectinf_t> r = find_effect_order(id);
    if (!r) return {};
    std::array<double, 4> t{r->timing(0), r->timing(1), r->timing(2), r->timing(3)};
    // Here timing 0 is a time per cell of distance, and the product delays the other three.
    // Timings 0.1, 0.2, 0.3, 0.4 at 3 cells become 0.3, 0.5, 0.6, 0.7.
    if (r->flags() & kGrowWithDistance) {
        const vec3 s = stratum::grid_area_center_world(source);
        const vec3 a = stratum::grid_to_world3(aim, 0.0f);
        const double dx = (a.x - s.x) / 5.0, dz = (a.z - s.z) / 5.0;
        const double d = std::sqrt(dx * dx + dz * dz);
        const double t0 = d * t[0];
        t = {t0, t[1] + t0, t[2] + t0, t[3] + t0};
    }
    return t;
}

std::function<void()> make_effect_order_work(std::weak_ptr<implement_t> implement, int32_t id,
                                             const stratum::both_edge_t& source, int32_t direction,
                                             const effect_order_targets_t& targets,
                                             source_adjuster_t adjuster) {
    const stratum::float2_t centre = stratum::grid_area_center(source);
    // With no targets the aim stays at the source, so the distance is 0. On a tie the earlier
    // target wins.
    stratum::float2_t nearest = centre;
    float best = std::numeric_limits<float>::infinity();
    for (const stratum::float2_t& t : targets.targets) {
        const float dx = t.x - centre.x, dz = t.z - centre.z, d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            nearest = t;
        }
    }
    const std::array<double, 4> timings = effect_offsets(id, source, nearest);
    const std::optional<effectinf_t> found = find_effect_order(id);
    if (!found) return {};
    const effectinf_t r = *found;
    const uint32_t flags = r.flags();

    std::vector<placement_t> placements;
    if (flags & kAtSource) {
        // Both ends are the source centre, so the direction supplies the angle. This gives one
        // placement however many targets there are.
        add_effect_placement(r, placements, centre, centre, true, direction);
    } else if (flags & kCellTargets) {
        for (const stratum::cell_t& c : targets.cells)
            add_effect_placement(r, placements, centre, stratum::cell_to_float2(c), false, direction);
    } else {
        for (const stratum::float2_t& t : (flags & kSecondTargets) ? targets.second_targets : targets.targets)
            add_effect_placement(r, placements, centre, t, false, direction);
    }

    EffectRequest request;
    request.id = r.effect_id();
    request.power = 0.0f;
    const bool v1_int = (flags & kValue1Int) != 0;
    if (flags & kValue1Zero) {
        request.param1 = 0.0f;
    } else if (flags & (kRaceA | kRaceB)) {
        const int32_t race = active_player_race() ? active_player_race()() : 0;
        request.param1 = v1_int ? std::bit_cast<float>(race) : static_cast<float>(race);
    } else if (flags & kValue1FromTiming) {
        // Uses the timing after any growth with distance. For the flying item param1 is the flight
        // time, so a farther target can make a longer flight.
        request.param1 =
            v1_int ? std::bit_cast<float>(float_to_i32(timings[0])) : static_cast<float>(timings[0]);
    } else {
        request.param1 = bits_or_float(r.value1(), v1_int);
    }
    request.param2 = bits_or_float(r.value2(), (flags & kValue2Int) != 0);
    float power = r.power();
    // A source running from x 3 to x 5 doubles the power.
    if (flags & kPowerByWidth) power *= static_cast<float>(source.end.x - source.begin.x);
    const float yaw_offset = (flags & kYawFlip) ? std::numbers::pi_v<float> : 0.0f;
    const float default_yaw = stratum::offset_angle(stratum::direction_offset(direction));
    const bool mirror = (flags & (kMirror1 | kMirror2)) != 0;

    return [implement = std::move(implement), r, flags, request, power, yaw_offset, default_yaw, mirror,
            placements = std::move(placements), adjuster = std::move(adjuster), used = false]() mutable {
        if (used && !adjuster) return;  // the list was handed out once
        std::vector<placement_t> list = placements;
        // With an adjuster the work can run repeatedly, each time adjusting a fresh copy. Without
        // one the placements are moved out, and later calls do nothing.
        if (!adjuster) {
            list = std::move(placements);
            used = true;
        } else {
            // The adjuster is meant for the source end, which kSwap has put into end.
            for (placement_t& p : list) adjuster((flags & kSwap) ? p.end : p.start);
        }
        // The indexing of list[0] and list[n - 1] below relies on this return.
        if (list.empty()) return;
        // If the implement is gone, core is null and there is no camera pull. Flashes and flying
        // items are then skipped, while ordinary effects still play.
        auto owner = implement.lock();
        core::core_t* core = owner ? owner->core : nullptr;
        vec3 eye{0, 0, 0};
        bool has_eye = false;
        if (owner && owner->layer_3d()) {
            eye = core::camera_eye(owner->layer_3d()->second_camera);
            has_eye = true;
        }
        const auto play_one = [&](const placement_t& p) {
            EffectRequest q = request;
            // The flying item travels from position to target, so it goes from end to start unless
            // kSwap reversed them.
            q.position = p.end;
            q.target = p.start;
            q.position.z += r.depth_offset();
            q.target.z += r.depth_offset();
            q.power = power;
            // The yaw comes from the placement itself, so the camera pull below cannot change it.
            const float dx = p.end.x - p.start.x, dz = p.end.z - p.start.z;
            float yaw = (dx == 0.0f && dz == 0.0f) ? default_yaw : std::atan2(dx, dz);
            yaw += yaw_offset;
            q.rotation[0] = yaw;
            if (has_eye) {
                // Only the pull on position may shrink the power. The target's scale goes to a
                // throwaway, or the power would be reduced twice.
                float scratch = 1.0f;
                pull_toward_camera(eye, q.target, scratch, 0.5f);
                pull_toward_camera(eye, q.position, q.power, 0.5f);
            }
            if (mirror) {
                const float two_pi = 2.0f * std::numbers::pi_v<float>;
                // Wraps the yaw into -π up to π, so its sign tells the side: three quarter turns
                // becomes -π/2 and counts as negative. Only negative yaws have their parameters
                // negated.
                float w = std::fmod(yaw + std::numbers::pi_v<float>, two_pi);
                if (w < 0.0f) w += two_pi;
                w -= std::numbers::pi_v<float>;
                if (w < 0.0f) {
                    // An integer parameter is negated as an integer, since flipping the float's
                    // sign would corrupt its bits. Going through unsigned avoids overflow at the
                    // lowest value.
                    if (flags & kMirror1)
                        q.param1 =
                            (flags & kValue1Int)
                                ? std::bit_cast<float>(static_cast<int32_t>(
                                      0u - static_cast<uint32_t>(std::bit_cast<int32_t>(request.param1))))
                                : -request.param1;
                    if (flags & kMirror2)
                        q.param2 =
                            (flags & kValue2Int)
                                ? std::bit_cast<float>(static_cast<int32_t>(
                                      0u - static_cast<uint32_t>(std::bit_cast<int32_t>(request.param2))))
                                : -request.param2;
                }
            }
            if (q.id == kBombRemoveEffect) {
                play_bomb_remove(core, q.param1 > 0.1f);
            } else if (q.id == kFlyingItemEffect) {
                make_fly_appearance(core, owner ? owner->puppet_scene : nullptr, q, "ITEM005");
            } else {
                play_interface_effect(q);
            }
        };
        const size_t n = list.size();
        // One effect plays at normal levels and the rest start muted, so a group does not stack
        // its sounds. For three placements this branch plays 2, 1, 0 and the other plays 1, 2, 0,
        // with the first in this branch and the last in the other audible.
        if (flags & kLastFirst) {
            play_one(list[n - 1]);
            if (n >= 2) {
                muted_start_t muted(0.0);
                for (size_t i = n - 1; i-- > 0;) play_one(list[i]);
            }
        } else {
            // The inner block ends the muted scope, restoring the levels before list[0] is played.
            if (n >= 2) {
                muted_start_t muted(0.0);
                for (size_t i = 1; i < n; ++i) play_one(list[i]);
            }
            play_one(list[0]);
        }
    };
}

}  // namespace quenlow::Interface
