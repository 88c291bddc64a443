// Model parts: animation sets switched with cross-fades from a switch history,
// counted plays, smooth turning, and locaters on named frames.
#include "puppet/model.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "graphics/d3d_texture.h"
#include "graphics/settings.h"
#include "olib/file_ids.h"
#include "puppet/puppet.h"

namespace quenlow::puppet {

namespace d3d = platform::d3d;

std::function<std::shared_ptr<model_i>(const char*, bool)> model_loader;

namespace {

constexpr double kTurnSnap = 0.0017453292;  // a tenth of a degree

// Wraps an angle difference into [−π, π).
double WrapSigned(double d) {
    // For 3π/2 the sum 5π/2 leaves π/2 and the result is −π/2, the short way round. fmod keeps the
    // sign of its input, hence the correction of negative remainders.
    d = std::fmod(d + std::numbers::pi, 2 * std::numbers::pi);
    if (d < 0) d += 2 * std::numbers::pi;
    return d - std::numbers::pi;
}

}  // namespace

// ---- locaters -------------------------------------------------------------------------------

bool locater_t::decompose(d3d::Vector3* s, d3d::Quaternion* r, d3d::Vector3* t) {
    *s = {1, 1, 1};
    *r = {};
    *t = {};
    return false;
}

model_locater_t::model_locater_t(std::weak_ptr<implement_t> puppet, std::weak_ptr<model_i> model,
                                 std::string frame)
    : puppet_(std::move(puppet)), model_(std::move(model)), frame_(std::move(frame)) {}

// Both weak handles must still lock. Once either is gone the identity comes back, so position()
// falls to the origin instead of keeping its last value.
d3d::Matrix model_locater_t::matrix() {
    const auto puppet = puppet_.lock();
    const auto model = model_.lock();
    if (!puppet || !model) return d3d::Matrix::Identity();
    return model->frame_matrix(frame_.c_str());
}

d3d::Vector3 model_locater_t::position() {
    d3d::Vec3TransformCoord(&position_, {0, 0, 0}, matrix());
    return position_;
}

// Transformed as a normal, so the frame's translation has no part in it; nothing here normalises
// the result, so a scaled frame changes its length.
d3d::Vector3 model_locater_t::direction() {
    d3d::Vec3TransformNormal(&direction_, {0, 0, -1}, matrix());
    return direction_;
}

bool model_locater_t::decompose(d3d::Vector3* s, d3d::Quaternion* r, d3d::Vector3* t) {
    // Out of a gone puppet or a matrix without scale: the identity's parts.
    d3d::Vector3 scale{1, 1, 1}, translation;
    d3d::Quaternion rotation;
    const bool ok = puppet_.lock() && d3d::MatrixDecompose(&scale, &rotation, &translation, matrix());
    if (!ok) scale = {1, 1, 1}, rotation = {}, translation = {};
    *s = scale, *r = rotation, *t = translation;
    return ok;
}

d3d::Vector3 model_locater_t::scale() {
    decompose(&scale_, &rotation_, &translation_);
    return scale_;
}
d3d::Quaternion model_locater_t::rotation() {
    decompose(&scale_, &rotation_, &translation_);
    return rotation_;
}
d3d::Vector3 model_locater_t::translation() {
    decompose(&scale_, &rotation_, &translation_);
    return translation_;
}

// ---- the part -------------------------------------------------------------------------------------

model_t::model_t(bool fast_turn, uint32_t load_flag)
    : load_flag_(load_flag), turn_rate_(fast_turn ? 10.0f : 5.0f) {}

// The model is shared and may outlive this part, while its callbacks hold raw pointers to the part
// and the puppet, so both are cleared here.
model_t::~model_t() {
    if (model_) {
        model_->set_end_callback(nullptr);
        model_->set_mesh_callback(nullptr);
    }
}

void model_t::load(const counted_string_t& name, implement_t* puppet) {
    if (!model_loader) return;
    if (!g_data_file_table) return;
    const std::string path = GetDataPathA(g_data_file_table, 21, name.c_str());
    // File textures of the model load with the mip levels of the settings.
    const uint32_t saved = texture_mip_levels;
    // The level count is a global, so the old value is put back as soon as the loader returns;
    // otherwise later texture loads would inherit it.
    texture_mip_levels = graphic::settings::mip_map ? 3 : 1;
    std::shared_ptr<model_i> model = model_loader(path.c_str(), load_flag_ == 1);
    texture_mip_levels = saved;
    attach(std::move(model), puppet);
}

void model_t::attach(std::shared_ptr<model_i> model, implement_t* puppet) {
    model_ = std::move(model);
    if (model_ && puppet)
        model_->set_mesh_callback([puppet](bool flag, int32_t kind, int32_t a, int32_t b) {
            return puppet->model_render_hook(flag, kind, a, b);
        });
}

std::unique_ptr<locater_t> model_t::make_locater(const std::weak_ptr<implement_t>& puppet, const char* name) {
    if (!model_ || !name || !model_->has_frame(name)) return nullptr;
    return std::make_unique<model_locater_t>(puppet, model_, name);
}

double model_t::variant_length(const counted_string_t& name) {
    if (!model_) return 0;
    return model_->animation_length(model_->find_animation(name.c_str()));
}

// Works on the outgoing set, so it must run before switch_to adds the new entry. It stores the
// time reached in the last history entry, then limits the fade to 0.25 and to 90 % of the shorter
// of the new length and that time. With 0.2 played and a new length of 1 the fade is 0.18; with 3
// played it is 0.25.
double model_t::cross_fade(double length) {
    double p = model_->track_time();
    const double period = model_->track_period();
    if (period > 0) p = std::fmod(p, period);
    if (!history_.empty()) history_.back().position = p;
    if (p < 0.1) {
        // A set played for a moment is no base for a fade: go back to the oldest set
        // that had run long enough.
        for (const switch_t& entry : history_) {
            if (entry.position < 0.25) continue;
            model_->set_end_callback(nullptr);
            model_->set_flags(entry.flags & 0xF0000000u);
            if (!model_->set_animation(entry.index, 0)) continue;
            model_->advance(entry.position);
            // The older set resumes where it was left, so its remaining time also limits the fade:
            // a set of length 1 left at 0.8 gives at most 0.9 × 0.2 = 0.18. The outer max keeps a
            // position past the end from giving a negative fade.
            return std::max(0.0, std::min(0.25, 0.9 * std::min(length, entry.length - entry.position)));
        }
    }
    return std::min(0.25, 0.9 * std::min(length, p));
}

bool model_t::switch_to(int32_t index, double length, uint32_t flags, model_i::end_callback_t callback,
                        double fade, double start) {
    playing = true;
    // The callback goes in before the first advance below, so an end reported during that advance
    // already reaches it.
    model_->set_end_callback(std::move(callback));
    model_->set_flags(flags & 0xF0000000u);
    if (!model_->set_animation(index, fade)) {
        // Also takes out the callback just installed and clears the playing flag set above.
        stop();
        return false;
    }
    // Dropping the oldest entry first keeps the history at kHistory entries at most. The new
    // entry's position stays 0 until the next cross_fade fills it in.
    if (history_.size() >= kHistory) history_.pop_front();
    history_.push_back({index, length, flags, 0});
    current_index_ = index;
    model_->advance(std::max(start, DBL_MIN));
    return true;
}

bool model_t::play(const counted_string_t& name, bool) {
    if (!model_) return false;
    const int32_t index = model_->find_animation(name.c_str());
    if (index < 0) return false;
    const double length = model_->animation_length(index);
    return switch_to(index, length, 0, nullptr, cross_fade(length), 0);
}

bool model_t::play_from(const counted_string_t& name, double start) {
    if (!model_) return false;
    const int32_t index = model_->find_animation(name.c_str());
    if (index < 0) {
        // Unlike in play and play_count, a missing name here ends whatever is running.
        model_->set_end_callback(nullptr);
        model_->set_flags(kPlayOnce);
        playing = false;
        return false;
    }
    const double length = model_->animation_length(index);
    double at = 0;
    // A start of 5 in a set of length 2 begins at 1, and DBL_MAX asks for the end. A zero or
    // non-finite length skips this and begins at 0.
    if (length > 0 && std::isfinite(length)) at = start >= DBL_MAX ? length : std::fmod(start, length);
    return switch_to(index, length, 0, nullptr, cross_fade(length), at);
}

bool model_t::play_count(const counted_string_t& name, double start, int32_t count) {
    if (!model_) return false;
    const int32_t index = model_->find_animation(name.c_str());
    if (index < 0) return false;
    const double length = model_->animation_length(index);
    normalise_count(length, &start, &count);
    if (count > 0 && start < length) {
        remaining = count;
        return switch_to(
            index, length, 0,
            [this] {
                // Runs at each reported end: with a count of 2 the first end leaves 1 and the
                // second stops the part.
                if (--remaining <= 0) stop();
            },
            cross_fade(length), start);
    }
    // Nothing is left to play, so the set is switched in with a start just past its length and
    // with stop as its end callback.
    return switch_to(
        index, length, kPlayOnce, [this] { stop(); }, cross_fade(length), std::nextafter(length, DBL_MAX));
}

void model_t::stop() {
    if (model_) {
        model_->set_end_callback(nullptr);
        model_->set_flags(kPlayOnce);
    }
    playing = false;
}

void model_t::update(double dt) {
    if (!model_) return;
    // A stopped part still advances, but by zero, so its animation time stands still while the
    // turning below goes on.
    model_->advance(playing && dt > 0 ? dt : 0.0);
    if (std::isnan(displayed_angle_)) {
        displayed_angle_ = facing;
        return;
    }
    if (displayed_angle_ == facing) return;
    const double d = WrapSigned(static_cast<double>(facing) - displayed_angle_);
    // Closes the share dt × turn_rate_ of the gap: 90° off at rate 5 with dt 1/60 turns by 7.5°.
    displayed_angle_ = static_cast<float>(displayed_angle_ + dt * d * turn_rate_);
    // Each step removes only a share of the gap, so without the snap a small rest would linger.
    // Taking over the facing value also drops whole turns that the wrapped difference ignores.
    if (std::fabs(WrapSigned(static_cast<double>(facing) - displayed_angle_)) < kTurnSnap)
        displayed_angle_ = facing;
}

void model_t::draw(const render::draw_context_t*, const d3d::Vector3& p, float h, float v, int32_t, int32_t,
                   float, uint32_t colour) {
    if (!model_) return;
    if (std::isnan(displayed_angle_)) displayed_angle_ = facing;
    // The cached values start with NaN, which equals nothing, so the first draw sets the matrix;
    // later draws set it only after a change.
    if (p.x != last_position_.x || p.y != last_position_.y || p.z != last_position_.z || h != last_h_ ||
        v != last_v_ || displayed_angle_ != last_angle_) {
        last_position_ = p, last_h_ = h, last_v_ = v, last_angle_ = displayed_angle_;
        d3d::Matrix s, r, t;
        d3d::MatrixScaling(&s, h, v, h);
        d3d::MatrixRotationY(&r, displayed_angle_ + static_cast<float>(std::numbers::pi));
        d3d::MatrixTranslation(&t, p.x, p.y, p.z);
        // With row vectors this scales first, then turns, then moves; putting the translation
        // earlier would scale and turn the position as well.
        model_->set_matrix(s * r * t);
    }
    const int32_t alpha = static_cast<int32_t>(colour >> 24);
    // The alpha lies between 0 and 255 and the cached value starts at −1, so the first draw passes
    // it on even when it is 0.
    if (alpha != last_alpha_) {
        last_alpha_ = alpha;
        model_->set_frame_alpha(alpha);
    }
    // Drawing adds no animation time; the time step comes from update.
    model_->advance(0);
}

void model_t::draw_pass(const render::pass_t&, int32_t drawn_alpha, render_param_t*) {
    // Only switches the model's draw flag, whatever the pass: a drawn alpha of 0 turns it off,
    // other values turn it on.
    if (model_) model_->set_draw_flag(drawn_alpha != 0);
}

}  // namespace quenlow::puppet
