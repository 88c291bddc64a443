// The sprite, articulated and effect parts: direction variants and their selection,
// plays with random phase, start offsets and counts, and drawing in the passes.
#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

#include "graphics/render_scopes.h"
#include "graphics/sprite.h"
#include "olib/float_utils.h"
#include "olib/xorshift.h"
#include "puppet/holder.h"
#include "puppet/model.h"
#include "sound/sound_cache.h"

namespace quenlow::puppet {

namespace d3d = platform::d3d;

// A replaceable hook. The puppet's fire tests it before calling, so an empty function makes sound
// events silent instead of throwing.
std::function<void(const char*, float)> play_event_sound = [](const char* name, float volume) {
    sound::play(name, volume, 0);  // the handle is released at once
};

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Brings an angle into [0, 2π). The last test is needed because of rounding: a tiny negative x,
// say -1e-20, plus 2π comes out as exactly 2π, which would put the sector arithmetic in
// select_direction one sector too far.
double Wrap(double x) {
    x = std::fmod(x, (2.0 * std::numbers::pi));
    if (x < 0) x += (2.0 * std::numbers::pi);
    if (x >= (2.0 * std::numbers::pi)) x = 0;
    return x;
}

// A length can divide or wrap a time only when it is positive and finite. Zero, negative, NaN and
// infinite lengths all fail here, which keeps them away from the fmod calls and from the
// subtraction loop in normalise_count.
bool Usable(double length) {
    return length > 0 && std::isfinite(length);
}

// The generator of the random phases of sprite and articulated parts.
Xorshift::xorshift_t<64>& PhaseRandom() {
    // Built on first use and shared by the parts, so the phase a part gets depends on how many
    // were drawn before it.
    static Xorshift::xorshift_t<64> engine;
    return engine;
}

// The order in which variant_length probes the digits; 0 comes last, so its length counts only
// when none of 1 to 4 exists.
constexpr int kVariantOrder[5] = {1, 2, 3, 4, 0};

}  // namespace

// ---- shared rules --------------------------------------------------------------------------

void normalise_count(double length, double* start, int32_t* count) {
    // Trades whole cycles of the start offset for plays. With length 2, start 5 and count 3 the
    // loop gives start 1 and count 1: two plays are already over and the third begins one second
    // in. With count 2 it ends at start 1 and count 0, which play_count takes as finished.
    if (Usable(length)) {
        // DBL_MAX or more asks for the very end, and is caught here because subtracting a length
        // from so large a number would not change it.
        if (*start >= DBL_MAX) {
            *start = length;
            *count = 0;
        } else {
            while (*start >= length && *count > 0) {
                *start -= length;
                *count -= 1;
            }
        }
    } else {
        *start = 0;
    }
    *count = std::max(*count, 0);
}

// The uncounted counterpart of normalise_count: the start wraps without using up plays. Length 2
// and start 5 give 1, while a start of DBL_MAX gives the length itself, the end of the animation.
double wrap_start(double length, double start) {
    if (!Usable(length)) return 0;
    if (start >= DBL_MAX) return length;
    return std::fmod(start, length);
}

// Scaling by 0.75 leaves the last quarter of the animation out of the possible starts. An unusable
// length gives 0 without drawing a number, so the generator does not move.
double random_phase_start(double length) {
    if (!Usable(length)) return 0;
    const double u = Xorshift::canonical_double(PhaseRandom());
    return length * u * 0.75;
}

// ---- direction selection ----------------------------------------------------------------------

counted_string_t holder_t::variant(const counted_string_t& name, int digit) const {
    // Formats the name with a zero suffix, then overwrites the last character with the digit. For
    // "WALK" and digit 3 this gives "WALK_03" when suffix_style is set and "WALK_3" otherwise. The
    // digit must be 0 to 9, as it fills a single character.
    counted_string_t out;
    out.format(suffix_style ? "%s_00" : "%s_0", name.c_str());
    std::string text = out.to_std_string();
    text.back() = static_cast<char>('0' + digit);
    return counted_string_t::from_std_string(text);
}

// Mode 0 means that no usable set of variants was found, so the plain name is played. Otherwise
// the index picked by select_direction becomes the suffix.
counted_string_t holder_t::resolved(const counted_string_t& name) const {
    if (direction_mode == 0 || direction_index < 0) return name;
    return variant(name, direction_index);
}

// Compares the inputs exactly, with no tolerance, so the smallest turn makes a new selection due.
bool holder_t::selection_due() const {
    return last_inputs[0] != reference_angle || last_inputs[1] != angle_offset || last_inputs[2] != facing;
}

// Must list the same three inputs as selection_due. An input compared there but not stored here
// would make every draw select again.
void holder_t::note_selection_inputs() {
    last_inputs[0] = reference_angle;
    last_inputs[1] = angle_offset;
    last_inputs[2] = facing;
}

// Works in two stages: the variants that exist decide the mode, then the relative angle decides
// the index and the mirroring. Variants 0 to 4 cover half a turn, and the other half is drawn by
// mirroring them.
void holder_t::select_direction(const std::function<bool(const counted_string_t&)>& exists,
                                const counted_string_t& name) {
    // Noted first, whatever the outcome, so that reselect does not probe all the variants again
    // until an input changes.
    note_selection_inputs();
    bool has[5];
    for (int d = 0; d < 5; ++d) has[d] = !name.empty() && exists(variant(name, d));
    int32_t mode = 0;
    // The order of the tests matters. A full set of five also meets the later conditions, so it is
    // tested first; a set with 1 and 3 is taken as mode 2 even when some of 0, 2 and 4 exist.
    if (has[0] && has[1] && has[2] && has[3] && has[4])
        mode = 4;
    else if (has[1] && has[3])
        mode = 2;
    else if (has[0] && has[2] && has[4])
        mode = 3;
    else if (has[0])
        mode = 1;
    if (mode != direction_mode) {
        direction_mode = mode;
        direction_index = -1;
    }
    // Half a sector is added so that sectors are centred on their directions instead of starting
    // there: 22.5 degrees for the 45 degree sectors of modes 2 and 4, 45 degrees for the 90 degree
    // sectors of mode 3. The single-variant case tests the bare angle.
    const double h = (mode == 2 || mode == 4) ? std::numbers::pi / 8 : mode == 3 ? std::numbers::pi / 4 : 0.0;
    const double x = Wrap(static_cast<double>(facing) - reference_angle + angle_offset + h);
    if (mode >= 2) {
        // c numbers eight directions, with 4 at relative angle 0. In mode 4 an angle of 90 degrees
        // becomes 112.5, which is sector 2, so c is 6. In mode 3 it becomes 135, sector 1, and c
        // is 2 * 3 = 6 as well; mode 3 yields even values only.
        int32_t c = 0;
        if (mode == 3)
            c = 2 * ((2 + float_to_i32(std::floor(x / (std::numbers::pi / 2)))) % 4);
        else
            c = (4 + float_to_i32(std::floor(x / (std::numbers::pi / 4)))) % 8;
        // Mode 2 has only the diagonals, so the four straight directions must be moved to a
        // neighbour. For c of 0 and 4 the side already shown is kept, which stops the figure
        // flipping as it turns through that direction.
        bool done = false;
        if (mode == 2) {
            if (c == 0)
                c = selection_mirror ? 7 : 1;
            else if (c == 4)
                c = selection_mirror ? 5 : 3;
            else if (c == 2 || c == 6) {
                // The sideways directions both use variant 1, and the side follows from c alone.
                // The index is final here, so the folding below is skipped.
                direction_index = 1;
                selection_mirror = c == 6;
                done = true;
            }
        }
        if (!done) {
            // Folds 5, 6 and 7 onto 3, 2 and 1 with mirroring. For example c = 6 shows variant 2
            // mirrored, and c = 2 shows variant 2 as it is; 0 and 4 are never mirrored here.
            selection_mirror = c > 4;
            direction_index = selection_mirror ? 8 - c : c;
        }
    } else {
        // One variant, or none, leaves only the side to choose, and the two ranges overlap by 15
        // degrees at each end. Turning from 10 to 20 degrees mirrors the figure; turning back to
        // 350 keeps it mirrored, and it flips back only below 345, for instance at 340.
        direction_index = 0;
        // Hysteresis: a figure facing near straight ahead or back keeps its side.
        if (!selection_mirror)
            selection_mirror = x >= 15 * kDegree && x < 165 * kDegree;
        else
            selection_mirror = x >= 345 * kDegree || x < 195 * kDegree;
    }
    // An exclusive or: art whose base is already mirrored turns the selection round.
    // selection_mirror itself stays free of mirror_base, because the next selection reads it as
    // its previous side.
    final_mirror = selection_mirror != mirror_base;
}

// ---- parts with direction variants --------------------------------------------------------------

double variant_part_t::variant_length(const counted_string_t& name) {
    // The first variant found speaks for them all. The bare name is not tried, so a name without
    // variants gives 0.
    for (int d : kVariantOrder)
        if (const counted_string_t v = variant(name, d); has(v)) return length_of(v);
    return 0;
}

// The common first step of the three ways to play. It remembers the requested name, not the
// variant, so that reselect can resolve it again after a turn. An empty result means that nothing
// can be played; current has been changed even then.
counted_string_t variant_part_t::choose(const counted_string_t& name) {
    current = name;
    select_direction([this](const counted_string_t& n) { return has(n); }, name);
    counted_string_t target = resolved(name);
    return has(target) ? target : counted_string_t();
}

bool variant_part_t::play(const counted_string_t& name, bool random_phase) {
    const counted_string_t target = choose(name);
    if (target.empty()) return false;
    // Zero marks an uncounted run, which begin starts without an end callback. A count left over
    // from an earlier play_count is dropped here.
    remaining = 0;
    return begin(target, random_phase ? random_phase_start(length_of(target)) : 0.0, true, false);
}

bool variant_part_t::play_from(const counted_string_t& name, double at) {
    const counted_string_t target = choose(name);
    if (target.empty()) return false;
    remaining = 0;
    return begin(target, wrap_start(length_of(target), at), true, false);
}

// Plays the animation a limited number of times, from an offset that may already lie several
// cycles in. When the offset has used up the count, only the final frame is left to show.
bool variant_part_t::play_count(const counted_string_t& name, double at, int32_t count) {
    const counted_string_t target = choose(name);
    if (target.empty()) return false;
    const double length = length_of(target);
    normalise_count(length, &at, &count);
    if (count > 0 && at < length) {
        // Set before begin, because the end callback that begin installs counts this field down.
        remaining = count;
        return begin(target, at, true, true);
    }
    // The last frame shows and the part stops at once.
    remaining = 0;
    // The next double above the length puts the start just past the end. With remaining at 0, the
    // end callback goes straight to stop instead of asking for another cycle.
    return begin(target, std::nextafter(length, DBL_MAX), false, true);
}

// Returns true when a playing part must switch to another variant; the draw methods then do the
// switch. A turn that changes only the mirroring returns false, yet final_mirror is already
// updated. A stopped part also selects anew but starts nothing.
bool variant_part_t::reselect() {
    if (!selection_due() || current.empty()) return false;
    const int32_t before = direction_index;
    select_direction([this](const counted_string_t& n) { return has(n); }, current);
    return direction_index != before && playing;
}

namespace {

// Sets the sprite's own visible bit while it lives.
class visible_for_t {
public:
    // Keeps only the visible bit in was_, so other flags changed while the scope lives survive its
    // end. make_part creates sprites with this bit cleared, hence the need to set it around
    // drawing.
    explicit visible_for_t(ISprite* s) : s_(s), was_(s->flags & sprite_flag::kVisible) {
        s_->flags |= sprite_flag::kVisible;
    }
    ~visible_for_t() { s_->flags = (s_->flags & ~sprite_flag::kVisible) | was_; }
    visible_for_t(const visible_for_t&) = delete;
    visible_for_t& operator=(const visible_for_t&) = delete;

private:
    ISprite* s_;
    uint32_t was_;
};

// A scope that applies the default extended blend state and puts back the previous.
class default_blend_scope_t {
public:
    // Captures before applying, or the default state itself would be saved. When nothing was
    // captured, the destructor puts nothing back.
    default_blend_scope_t() {
        captured_ = graphic::raw_blend_ex_t::capture(saved_);
        graphic::default_blend_ex()->apply();
    }
    ~default_blend_scope_t() {
        if (captured_ && saved_) saved_->apply();
    }
    default_blend_scope_t(const default_blend_scope_t&) = delete;
    default_blend_scope_t& operator=(const default_blend_scope_t&) = delete;

private:
    std::shared_ptr<const graphic::raw_blend_ex_t> saved_;
    bool captured_ = false;
};

// Draws with the instance's current placement, visible and without fog, for the passes that need
// none of the alpha rounds of main_draw.
void SpriteMode(ISprite* sprite, int32_t mode) {
    visible_for_t visible(sprite);
    graphic::scoped_render_state_t fog(d3d::rs::kFogEnable, 0);
    sprite->DrawInWorld(mode);
}

}  // namespace

// ---- sprite part ---------------------------------------------------------------------------------

sprite_t::sprite_t(std::shared_ptr<ISprite> sprite, int32_t style) : sprite_(std::move(sprite)) {
    suffix_style = style;
}

// The sprite is shared and may outlive the part, while its end_user is a raw pointer to the part.
// Without this reset a later end of cycle would call into a destroyed object.
sprite_t::~sprite_t() {
    if (sprite_) sprite_->end_callback = nullptr;
}

void sprite_t::collect(std::vector<std::shared_ptr<void>>& list) {
    if (!sprite_) return;
    // The copy only keeps the data loaded: it must not call back into this part.
    std::shared_ptr<ISprite> copy = sprite_->Copy();
    copy->end_callback = nullptr;
    copy->flags &= ~(sprite_flag::kPlaying | sprite_flag::kVisible);
    list.push_back(std::move(copy));
}

// Copies the playing state together with the sprite, so the copy goes on from the same point. The
// invert pointer is left out: the constructor of the puppet that takes the copy sets it.
std::unique_ptr<holder_t> sprite_t::clone() const {
    auto copy = std::make_unique<sprite_t>(sprite_ ? sprite_->Copy() : nullptr, suffix_style);
    copy->playing = playing;
    copy->direction_mode = direction_mode;
    copy->reference_angle = reference_angle;
    copy->direction_index = direction_index;
    copy->selection_mirror = selection_mirror;
    copy->current = current;
    copy->facing = facing;
    copy->angle_offset = angle_offset;
    copy->mirror_base = mirror_base;
    copy->final_mirror = final_mirror;
    copy->remaining = remaining;
    copy->late_pass_ = late_pass_;
    // The copied sprite carries an end_user that still points to the original part. It is
    // redirected here, as otherwise the copy's cycles would count down and stop the original.
    if (copy->sprite_ && copy->sprite_->end_callback) {
        copy->sprite_->end_callback = &sprite_t::on_end;
        copy->sprite_->end_user = reinterpret_cast<uintptr_t>(copy.get());
    }
    return copy;
}

bool sprite_t::has(const counted_string_t& name) {
    return sprite_ && sprite_->FindAnimation(name.c_str()) >= 0;
}

double sprite_t::length_of(const counted_string_t& name) {
    const SpriteAnimation* a = sprite_ ? sprite_->FindAnimationRecord(name.c_str()) : nullptr;
    // The record holds milliseconds and the parts work in seconds: 1500 becomes 1.5. A missing
    // sprite or animation gives 0, which Usable rejects.
    return a ? a->total_ms * 0.001 : 0;
}

// Called at the end of a cycle; 1 lets the sprite loop on and 0 ends it. With remaining at 3, the
// first two ends leave 2 and 1 and go on, and the third reaches 0 and stops, so three cycles are
// shown.
int sprite_t::on_end(ISprite*, double, uintptr_t user) {
    auto* self = reinterpret_cast<sprite_t*>(user);
    if (self->remaining > 0 && --self->remaining > 0) return 1;  // loops again
    self->stop();
    return 0;
}

// Expects a sprite to be there, which choose ensures: without one, has is false and the play
// methods return before they get here.
bool sprite_t::begin(const counted_string_t& name, double at, bool loop, bool counted) {
    playing = true;
    // Cleared first, so that an uncounted run does not inherit the callback of an earlier counted
    // one.
    sprite_->end_callback = nullptr;
    uint32_t flags =
        (sprite_->flags & ~(sprite_flag::kPlaying | sprite_flag::kLooping)) | sprite_flag::kPlaying;
    if (loop) flags |= sprite_flag::kLooping;
    if (counted) {
        sprite_->end_callback = &sprite_t::on_end;
        sprite_->end_user = reinterpret_cast<uintptr_t>(this);
    }
    // The callback and the flags must be in place by now, since the animation starts with this
    // call. On failure stop undoes both, along with playing.
    if (!sprite_->SetAnimation(name.c_str(), flags, at)) {
        stop();
        return false;
    }
    return true;
}

// Leaves the animation and its position alone, so the frame reached stays available to draw.
// current is kept too, but reselect returns false while playing is false.
void sprite_t::stop() {
    if (sprite_) {
        sprite_->end_callback = nullptr;
        sprite_->flags &= ~(sprite_flag::kPlaying | sprite_flag::kLooping);
    }
    playing = false;
}

void sprite_t::update(double dt) {
    if (sprite_) sprite_->Advance(dt);
}

// Draws nothing itself: it writes placement, colour and mirroring into the sprite, and draw_pass
// uses them later, possibly in several passes.
void sprite_t::draw(const render::draw_context_t*, const d3d::Vector3& p, float h, float v, int32_t, int32_t,
                    float ground_height, uint32_t colour) {
    if (!sprite_) return;
    if (reselect()) {
        // The new variant takes over at the same time position, callbacks kept.
        const counted_string_t target = resolved(current);
        const double length = length_of(target);
        // Variants may differ in length, so the old time is wrapped into the new one: at 2.5
        // seconds, a variant of 1 second goes on from 0.5.
        const double at = Usable(length) ? std::fmod(sprite_->total_time, length) : 0.0;
        const SpriteEndCallback callback = sprite_->end_callback;
        const uintptr_t user = sprite_->end_user;
        if (sprite_->SetAnimation(target.c_str(), sprite_->flags, at)) sprite_->Advance(0);
        sprite_->end_callback = callback;
        sprite_->end_user = user;
    }
    if (std::isnan(ground_height))
        sprite_->flags &= ~sprite_flag::kGroundClip;
    else
        sprite_->flags |= sprite_flag::kGroundClip;
    sprite_->colour = colour;
    sprite_->x = p.x, sprite_->y = p.y, sprite_->z = p.z;
    sprite_->scale_x = h, sprite_->scale_y = v;
    sprite_->depth_step = 1.0f;
    if (final_mirror)
        sprite_->flags |= sprite_flag::kMirrorX;
    else
        sprite_->flags &= ~sprite_flag::kMirrorX;
}

void sprite_t::main_draw() {
    std::unique_ptr<graphic::negative_scope_t> negative;
    if (invert && invert->is_inverted()) negative = std::make_unique<graphic::negative_scope_t>();
    const uint32_t alpha = sprite_->colour >> 24;
    // With an opaque colour, pixels above alpha 128 go into the first round; with a translucent
    // one, only those above 247. A pixel tested at alpha 200 therefore writes depth in the first
    // case and is left to the second round, without depth, in the other.
    graphic::scoped_render_state_t ref(d3d::rs::kAlphaRef, alpha < 255 ? 0xF7u : 0x80u);
    graphic::scoped_render_state_t blend(d3d::rs::kAlphaBlendEnable, 1);
    graphic::scoped_render_state_t test(d3d::rs::kAlphaTestEnable, 1);
    graphic::scoped_render_state_t fog(d3d::rs::kFogEnable, 0);
    graphic::scoped_render_state_t func(d3d::rs::kAlphaFunc, d3d::cmp::kGreater);
    graphic::scoped_render_state_t z_write(d3d::rs::kZWriteEnable, 1);
    visible_for_t visible(sprite_.get());
    sprite_->DrawInWorld(0);
    sprite_->DrawInWorld(1);
    // The second round fills in the soft edges that the first left out, without depth.
    if (d3d::Device* device = D3DDevice()) {
        // LessEqual is the exact complement of Greater at the same reference, so no pixel is drawn
        // in both rounds. These two states are set directly, within the life of the func and
        // z_write scopes that cover them.
        device->SetRenderState(d3d::rs::kAlphaFunc, d3d::cmp::kLessEqual);
        device->SetRenderState(d3d::rs::kZWriteEnable, 0);
    }
    sprite_->DrawInWorld(0);
    sprite_->DrawInWorld(1);
}

// The kind of pass decides what is drawn. late_pass_ moves the main drawing from kind 1 to kind 5,
// where it comes before the mode 2 drawing and under the default blend state.
void sprite_t::draw_pass(const render::pass_t& pass, int32_t drawn_alpha, render_param_t* param) {
    if (drawn_alpha == 0 || !sprite_) return;
    switch (pass.kind) {
        case 1:
            if (!late_pass_) main_draw();
            return;
        case 3:
            SpriteMode(sprite_.get(), 3);
            return;
        case 5: {
            if (late_pass_) {
                default_blend_scope_t scope;
                main_draw();
            }
            if (param && param->has_override()) {
                placement_t alt;
                param->get_override(&alt);
                // The override applies to this single drawing. The sprite's own placement was
                // written once by draw and serves the other passes too, so it has to be put back.
                const float sx = sprite_->x, sy = sprite_->y, sz = sprite_->z;
                const float hx = sprite_->scale_x, hy = sprite_->scale_y;
                sprite_->x = alt.position.x, sprite_->y = alt.position.y, sprite_->z = alt.position.z;
                sprite_->scale_x = alt.horizontal, sprite_->scale_y = alt.vertical;
                SpriteMode(sprite_.get(), 2);
                sprite_->x = sx, sprite_->y = sy, sprite_->z = sz;
                sprite_->scale_x = hx, sprite_->scale_y = hy;
            } else {
                SpriteMode(sprite_.get(), 2);
            }
            return;
        }
        case 6:
            SpriteMode(sprite_.get(), 4);
            return;
        default:
            return;
    }
}

// ---- articulated part ---------------------------------------------------------------------------

articulated_t::articulated_t(std::shared_ptr<articulated::CArticulated> instance, int32_t style)
    : instance_(std::move(instance)) {
    suffix_style = style;
}

// The end callback captures this part by raw pointer, and the instance may live on elsewhere, for
// example in a list filled by collect.
articulated_t::~articulated_t() {
    if (instance_) instance_->end_callback = nullptr;
}

void articulated_t::collect(std::vector<std::shared_ptr<void>>& list) {
    if (instance_) list.push_back(instance_);
}

bool articulated_t::has(const counted_string_t& name) {
    return instance_ && !instance_->FindAnimation(name.to_std_string()).empty();
}

// A missing instance or an unknown name gives 0, which the callers treat as a length that cannot
// be wrapped.
double articulated_t::length_of(const counted_string_t& name) {
    if (!instance_) return 0;
    const articulated::AnimationRef ref = instance_->FindAnimation(name.to_std_string());
    return ref.empty() ? 0 : articulated::CArticulated::AnimationLength(ref);
}

bool articulated_t::begin(const counted_string_t& name, double at, bool loop, bool counted) {
    playing = true;
    instance_->end_callback = nullptr;
    // Kept as a member because the end callback needs it for the next cycle, long after name is
    // gone.
    reference_ = instance_->FindAnimation(name.to_std_string());
    if (counted) {
        // Counts as sprite_t::on_end does, but has to restart the animation itself: with remaining
        // at 2, the first end leaves 1 and plays again, and the second leaves 0 and stops.
        instance_->end_callback = [this](const std::shared_ptr<articulated::CArticulated>&, double) {
            if (remaining > 0 && --remaining > 0) {
                instance_->Play(reference_, false, 0);  // runs again from its beginning
                return;
            }
            stop();
        };
    }
    // A counted run does not loop: its end calls back, and the callback plays it again.
    if (!instance_->Play(reference_, loop && !counted, at)) {
        stop();
        return false;
    }
    // Started at its end, the run is over before any step could call back: the last
    // frame shows and the part stops at once.
    if (counted && !instance_->playing()) stop();
    return true;
}

void articulated_t::stop() {
    if (instance_) {
        instance_->end_callback = nullptr;
        instance_->Stop();
    }
    playing = false;
}

void articulated_t::update(double dt) {
    if (!instance_) return;
    const auto keep = instance_;  // an end callback may not drop it under us
    keep->Update(dt);
}

// Prepares the instance for the passes. A reselected variant comes first and the placement next,
// so that the bounds are measured on what this frame shows.
void articulated_t::draw(const render::draw_context_t* context, const d3d::Vector3& p, float h, float v,
                         int32_t, int32_t, float ground_height, uint32_t colour) {
    if (!instance_) return;
    if (reselect()) {
        const articulated::AnimationRef ref = instance_->FindAnimation(resolved(current).to_std_string());
        if (!ref.empty()) {
            const double length = articulated::CArticulated::AnimationLength(ref);
            const double at = Usable(length) ? std::fmod(instance_->time(), length) : 0.0;
            auto callback = instance_->end_callback;  // survives the switch with the loop flag
            instance_->Play(ref, instance_->loop(), at);
            instance_->end_callback = std::move(callback);
            // A counted run must repeat the new variant: the end callback plays reference_, and
            // the old value would turn the figure back at the next cycle.
            reference_ = ref;
        }
    }
    instance_->SetGroundHeight(ground_height);
    instance_->SetColor(colour);
    instance_->SetWorldAnchor(p);
    instance_->SetWorldExtent(h, v);
    instance_->SetFlipX(final_mirror);
    if (context) {
        if (context->view)
            view_ = *context->view;
        else
            view_.Capture();
        // The instance is kept hidden between draws, so it is shown for the measurement unless its
        // alpha is 0, and then returned to its earlier state. Without a context, view_ and bounds_
        // keep their last values.
        const bool was = instance_->visible();
        instance_->SetVisible((colour >> 24) > 0);
        bounds_ = instance_->GetBounds(view_, {});
        instance_->SetVisible(was);
    }
}

void articulated_t::main_draw(const articulated::DrawFilter& filter) {
    std::unique_ptr<graphic::negative_scope_t> negative;
    if (invert && invert->is_inverted()) negative = std::make_unique<graphic::negative_scope_t>();
    graphic::scoped_render_state_t fog(d3d::rs::kFogEnable, 0);
    // The same two alpha references as for sprites, so both kinds of part treat translucent
    // colours alike.
    const uint32_t ref = (instance_->color() >> 24) < 255 ? 0xF7u : 0x80u;
    articulated::CExternalTransformRenderPreprocess3D context(&view_, ref);
    context.SetScreenRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    // The part turns the instance on only around its own drawing.
    instance_->SetVisible(true);
    instance_->Draw(context, filter);
    instance_->SetVisible(false);
}

// Sends filtered drawings to the passes: 1 and 4 for the main drawing, 3 for pass kind 3, and 2
// for pass kind 5. force_main brings the main drawing into kind 1 even for a late part.
void articulated_t::draw_pass(const render::pass_t& pass, int32_t drawn_alpha, render_param_t* param) {
    if (drawn_alpha == 0 || !instance_) return;
    switch (pass.kind) {
        case 1:
            if (!late_pass_ || pass.force_main) main_draw({1, 4});
            return;
        case 3:
            main_draw({3});
            return;
        case 5: {
            if (late_pass_) {
                default_blend_scope_t scope;
                main_draw({1, 4});
            }
            if (param && param->has_override()) {
                placement_t alt;
                param->get_override(&alt);
                // The alternative placement holds for this one call only.
                const d3d::Vector3 anchor = instance_->world_anchor();
                const float ex = instance_->world_extent_x(), ey = instance_->world_extent_y();
                instance_->SetWorldAnchor(alt.position);
                instance_->SetWorldExtent(alt.horizontal, alt.vertical);
                main_draw({2});
                instance_->SetWorldAnchor(anchor);
                instance_->SetWorldExtent(ex, ey);
            } else {
                main_draw({2});
            }
            return;
        }
        default:
            return;
    }
}

// ---- effect part -----------------------------------------------------------------------------------

effect_t::effect_t(int32_t number, bool world, int32_t element, float param1, float param2) : world_(world) {
    request_.number = number;
    request_.element = element;
    request_.param1 = param1;
    request_.param2 = param2;
}

effect_t::~effect_t() = default;  // the held effect ends with its handle

// Uses the colour's alpha as a switch: above 16 the effect runs and follows the figure, at 16 or
// below it ends. Alpha 0x11 therefore shows it and 0x10 does not.
void effect_t::draw(const render::draw_context_t*, const d3d::Vector3& p, float, float v, int32_t, int32_t,
                    float, uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    if (alpha > 16 && effect_) {
        // The handle is called only when something has moved. The scale test is written as a
        // negated equality, so a NaN also counts as a change.
        if (p.x != position_.x || p.y != position_.y || p.z != position_.z) {
            position_ = p;
            effect_->set_position(p);
        }
        if (!(v == scale_)) {
            scale_ = v;
            effect_->set_scale(v);
        }
        return;
    }
    if (alpha > 16) {
        // Without a service the number stays in request_, so a later draw tries again once one is
        // installed.
        if (request_.number == 0 || !effect_service) return;
        number_ = request_.number;
        request_.position = p;
        request_.power = v;
        // The facing is taken at the start alone; later draws update position and scale but not
        // the rotation.
        request_.rotation[0] = facing;
        effect_.reset();
        effect_ = effect_service->play(request_, world_);
        // Marks the start as done, so one appearance plays the effect once. number_ keeps the
        // value for the next appearance.
        request_.number = 0;
        position_ = p;
        scale_ = v;
        if (effect_) {
            effect_->set_position(p);
            effect_->set_scale(v);
        }
        return;
    }
    // Nearly invisible: the effect ends and starts again when the figure shows.
    effect_.reset();
    // Puts the number back into the request, which is what lets the effect start again. An effect
    // that never started has number_ 0, and its request is still waiting unchanged.
    if (number_ != 0) request_.number = number_;
}

}  // namespace quenlow::puppet

namespace quenlow::puppet {

// Always returns a part, even when loading fails or the letter is unknown: the articulated and
// sprite parts accept a null instance and then play and draw nothing. Callers need not test the
// result.
std::unique_ptr<holder_t> make_part(char letter, const counted_string_t& name, bool fast_turn,
                                    uint32_t model_flag, uint32_t style, implement_t* puppet) {
    switch (letter) {
        case 'A': {
            auto instance = articulated::CArticulated::Create(name.c_str());
            if (instance) instance->SetVisible(false);  // the part shows it only around its own drawing
            return std::make_unique<articulated_t>(std::move(instance), static_cast<int32_t>(style));
        }
        case 'S': {
            auto sprite = ISprite::CreateFromFile(name.c_str(), 3);
            if (sprite) sprite->flags &= ~sprite_flag::kVisible;  // only the puppet's passes draw it
            return std::make_unique<sprite_t>(std::move(sprite), static_cast<int32_t>(style));
        }
        case 'M': {
            auto model = std::make_unique<model_t>(fast_turn, model_flag);
            // Loading follows construction, as a separate step that is given the puppet. When
            // implement_t's constructor is the caller, that puppet is not finished yet and has no
            // part.
            model->load(name, puppet);
            return model;
        }
        default:
            return std::make_unique<sprite_t>(nullptr, 0);
    }
}

}  // namespace quenlow::puppet
