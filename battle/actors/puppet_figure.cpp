/*
 * Connects the actors' figure interface to a puppet that does the drawing and animation. make
 * creates the puppet in the requested scene, apply and refresh push the figure's fields into it,
 * and the animation calls are passed on with their names converted. Modifiers are created by the
 * base class and then shared with the puppet, so one object serves both. Most methods first check
 * the puppet handle and fall back to the base result or a neutral value when it is empty.
 */
#include "battle/actors/puppet_figure.h"

#include <cmath>

namespace quenlow::Interface {

namespace {

counted_string_t counted(const std::string& text) {
    return counted_string_t::from_cstr(text.c_str());
}

}  // namespace

// Returns a null pointer both when the scene has expired and when no puppet could be created, so
// callers must test the result.
std::shared_ptr<puppet_figure_t> puppet_figure_t::make(const figure_request_t& request) {
    auto scene = request.scene.lock();
    if (!scene) return nullptr;
    // The figure has to exist first, because the address of its puppet handle is passed to the
    // creation call.
    auto figure = std::make_shared<puppet_figure_t>();
    if (request.kind == 'E') {
        // Numbered models are world effects unless the request keeps them in the
        // interface's pause group.
        figure->puppet_ = puppet::implement_t::create_effect(&figure->puppet_, scene, request.model_number,
                                                             !request.pause_group, 0, request.size,
                                                             request.model_a, request.model_b, false);
    } else {
        figure->puppet_ = puppet::implement_t::create(&figure->puppet_, scene, request.kind,
                                                      counted(request.path), request.size, false, false);
    }
    if (!figure->puppet_) return nullptr;
    // The figure's hook (set and moved by the actor) runs around the puppet's drawing.
    std::weak_ptr<puppet_figure_t> weak = figure;
    // Captures the figure weakly: the figure holds the puppet and the puppet holds this hook, so a
    // strong pointer would close a cycle. draw_hook is read at every call, so it can be set or
    // replaced later; without one the answer is false.
    figure->puppet_->set_draw_hook([weak](int32_t phase) {
        const auto f = weak.lock();
        return f && f->draw_hook && f->draw_hook(phase);
    });
    return figure;
}

void puppet_figure_t::apply() {
    if (!puppet_) return;
    puppet::implement_t& p = *puppet_.pointer;
    p.base_position = position;
    p.local_offset = pivot;
    p.horizontal_scale = horizontal;
    p.vertical_scale = vertical;
    p.ground_height = floor_clip;
    p.on_floor = lies_on_floor;
    p.part().facing = facing;
    p.set_front_offset(camera_pull, std::numeric_limits<float>::quiet_NaN());
    // The shadow is created once, on the first apply with a positive size. Later changes to the
    // shadow fields are not passed on from here.
    if (!shadow_made_ && shadow_size > 0.0f) {
        shadow_made_ = true;
        p.set_shadow(shadow_size, shadow_offset, shadow_value);
    }
}

// Pushes only the facing and resets the puppet's turn; position and scales wait for apply.
void puppet_figure_t::refresh() {
    figure_t::refresh();
    if (!puppet_) return;
    puppet_->part().facing = facing;
    puppet_->part().reset_turn();
}

std::unique_ptr<puppet::locater_t> puppet_figure_t::make_locater(const char* point_name) {
    return puppet_ ? puppet_->make_locater(point_name) : nullptr;
}

std::shared_ptr<double> puppet_figure_t::add_alpha_modifier(double value) {
    // The puppet receives the same shared object that is returned, so a caller changes the
    // puppet's alpha by writing through the pointer.
    auto modifier = figure_t::add_alpha_modifier(value);
    if (puppet_) puppet_->add_alpha_modifier(modifier);
    return modifier;
}

std::shared_ptr<std::array<float, 4>> puppet_figure_t::add_colour_modifier(const std::array<float, 4>& rgba) {
    auto modifier = figure_t::add_colour_modifier(rgba);
    if (puppet_) puppet_->add_colour_modifier(modifier);
    return modifier;
}

std::shared_ptr<float> puppet_figure_t::add_pull_request(float value) {
    auto request = figure_t::add_pull_request(value);
    if (puppet_) puppet_->add_front_offset_override(request);
    return request;
}

std::shared_ptr<figure_t> puppet_figure_t::copy() const {
    if (!puppet_) return nullptr;
    auto image = std::make_shared<puppet_figure_t>();
    // Copies the base part only. The puppet handle and the shadow flag keep their initial values
    // and are set separately below.
    static_cast<figure_t&>(*image) = static_cast<const figure_t&>(*this);
    image->draw_hook = nullptr;  // what the original draws around itself stays its own
    image->puppet_ = puppet_->duplicate(&image->puppet_);
    if (!image->puppet_) return nullptr;
    image->shadow_made_ = true;  // the puppet's copy made its own shadow
    return image;
}

std::shared_ptr<bool> puppet_figure_t::add_invert_token(bool value) {
    auto token = figure_t::add_invert_token(value);
    if (puppet_) puppet_->add_invert_flag(token);
    return token;
}

double puppet_figure_t::anime_length(const std::string& name) const {
    // The 0.0 given without a puppet also makes play_once refuse, since it needs a positive
    // length.
    return puppet_ ? puppet_->get_anime_length(counted(name)) : 0.0;
}

anime_record_t puppet_figure_t::anime_record(const std::string& name) const {
    if (!puppet_) return {};
    // The puppet's group of lead, loop start, loop end and length, then its loop flag.
    const puppet::anime_inf_t::record_t& r = puppet_->find_anime(counted(name), false).record;
    anime_record_t record;
    record.marks = {r.lead, r.loop_start, r.loop_end, r.length};
    record.tail[0] = r.loop;
    return record;
}

bool puppet_figure_t::play_once(const std::string& name, double seconds) {
    // An animation without length is refused before once_name is touched. Callers such as run_t
    // use the false result to choose a passive animation instead.
    if (!puppet_ || anime_length(name) <= 0.0) return false;
    once_name = name;
    once_seconds = seconds;
    return puppet_->play(counted(name), false, seconds).first;
}

bool puppet_figure_t::playing_once() const {
    return puppet_ && puppet_->active_playing();
}

void puppet_figure_t::stop_once() {
    once_name.clear();
    if (puppet_) puppet_->stop_current();
}

std::shared_ptr<void> puppet_figure_t::request_passive(const std::string& name, int32_t option_a,
                                                       int32_t option_b) {
    if (!puppet_) return figure_t::request_passive(name, option_a, option_b);
    // Any non-zero option_b becomes true.
    return puppet_->request_passive(counted(name), option_a, option_b != 0);
}

void puppet_figure_t::share_alpha_modifier(const std::shared_ptr<double>& modifier) {
    figure_t::share_alpha_modifier(modifier);
    // A null modifier still reaches the base class but is kept from the puppet.
    if (puppet_ && modifier) puppet_->add_alpha_modifier(modifier);
}

void puppet_figure_t::share_colour_modifier(const std::shared_ptr<std::array<float, 4>>& modifier) {
    figure_t::share_colour_modifier(modifier);
    if (puppet_ && modifier) puppet_->add_colour_modifier(modifier);
}

bool puppet_figure_t::play(const std::string& name, bool flag, double time) {
    figure_t::play(name, flag, time);
    if (!puppet_) return false;
    // A NaN time means no time was given and reaches the puppet as 0, while the base class above
    // gets it unchanged. The result is the puppet's alone.
    return puppet_->play(counted(name), flag, std::isnan(time) ? 0.0 : time).first;
}

bool puppet_figure_t::anime_finished() const {
    // Without a puppet this is false, so code waiting for the end of an animation will not see
    // one.
    return puppet_ && puppet_->active_finished();
}

void puppet_figure_t::stop_anime() {
    figure_t::stop_anime();
    if (puppet_) puppet_->stop_current();
}

std::shared_ptr<figure_t> make_puppet_figure(const figure_request_t& request) {
    return puppet_figure_t::make(request);
}

void install_puppet_figures() {
    // Replaces whichever maker was set before, so calling this again does no harm; figures already
    // made are unaffected.
    figure_maker() = make_puppet_figure;
}

}  // namespace quenlow::Interface
