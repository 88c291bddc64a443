/*
 * Keeps the state of a plain figure and works out the values in effect from modifiers that other
 * code owns. Adding a modifier, pull request, inversion token or passive animation returns a
 * shared handle, while the figure stores only a weak reference; letting go of the last handle
 * withdraws the effect without a removal call. Readers skip expired entries, and the lists are
 * cleaned when something is next added to them. Animation calls only record what was asked and
 * answer from the length and record tables. New figures come from an installable maker, with the
 * plain figure as the fallback.
 */
#include "battle/actors/figure.h"

#include <algorithm>
#include <cmath>

namespace quenlow::Interface {

namespace {
template <class T>
void prune(std::vector<std::weak_ptr<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }),
               list.end());
}

// A new shared value the list refers to weakly (expired entries are dropped first).
template <class T>
std::shared_ptr<T> add_weak(std::vector<std::weak_ptr<T>>& list, const T& value) {
    prune(list);
    // The returned pointer is the only owner. A caller that ignores the result loses the entry at
    // once.
    auto shared = std::make_shared<T>(value);
    list.push_back(shared);
    return shared;
}
}  // namespace

std::shared_ptr<double> figure_t::add_alpha_modifier(double value) {
    return add_weak(alpha_mods_, value);
}

// Live modifiers of 0.5 and 0.5 give 0.25; with none the result is 1. The product is not clamped.
double figure_t::alpha() {
    double a = 1.0;
    for (const auto& w : alpha_mods_)
        if (auto m = w.lock()) a *= *m;
    return a;
}

std::shared_ptr<std::array<float, 4>> figure_t::add_colour_modifier(const std::array<float, 4>& rgba) {
    return add_weak(colour_mods_, rgba);
}

std::shared_ptr<float> figure_t::add_pull_request(float value) {
    return add_weak(pull_requests_, value);
}

float figure_t::effective_pull() {
    // The flag is needed because 0 is not a safe starting maximum: with a camera_pull of 5 and a
    // single request of -2, the answer must be -2. NaN requests are passed over.
    bool any = false;
    float best = 0.0f;
    for (const auto& w : pull_requests_)
        if (auto r = w.lock(); r && !std::isnan(*r) && (!any || *r > best)) {
            best = *r;
            any = true;
        }
    return any ? best : camera_pull;
}

std::shared_ptr<figure_t> figure_t::copy() const {
    // The weak lists are copied too, so both figures answer to the modifiers held now, while later
    // additions reach only one of them. The result is always a plain figure_t, so a derived figure
    // must override this to keep its own part.
    auto image = std::make_shared<figure_t>(*this);
    image->draw_hook = nullptr;  // what the original draws around itself stays its own
    return image;
}

std::shared_ptr<bool> figure_t::add_invert_token(bool value) {
    return add_weak(invert_tokens_, value);
}

std::vector<std::shared_ptr<double>> figure_t::alpha_modifiers() const {
    std::vector<std::shared_ptr<double>> live;
    for (const auto& w : alpha_mods_)
        if (auto m = w.lock()) live.push_back(std::move(m));
    return live;
}

std::vector<std::shared_ptr<std::array<float, 4>>> figure_t::colour_modifiers() const {
    std::vector<std::shared_ptr<std::array<float, 4>>> live;
    for (const auto& w : colour_mods_)
        if (auto m = w.lock()) live.push_back(std::move(m));
    return live;
}

void figure_t::share_alpha_modifier(const std::shared_ptr<double>& modifier) {
    prune(alpha_mods_);
    // Duplicates are not filtered: sharing the same 0.5 modifier twice makes it count twice,
    // giving 0.25. Null is ignored.
    if (modifier) alpha_mods_.push_back(modifier);
}

void figure_t::share_colour_modifier(const std::shared_ptr<std::array<float, 4>>& modifier) {
    prune(colour_mods_);
    if (modifier) colour_mods_.push_back(modifier);
}

bool figure_t::play(const std::string& name, bool flag, double time) {
    played_name = name;
    played_flag = flag;
    played_time = time;
    anime_active = true;
    anime_at_end = false;
    // The request is recorded even for an unknown name; the result only tells whether a positive
    // length is known.
    return anime_length(name) > 0.0;
}

double figure_t::anime_length(const std::string& name) const {
    auto it = lengths.find(name);
    return it == lengths.end() ? 0.0 : it->second;
}

anime_record_t figure_t::anime_record(const std::string& name) const {
    auto it = records.find(name);
    return it == records.end() ? anime_record_t{} : it->second;
}

bool figure_t::play_once(const std::string& name, double seconds) {
    // Unlike play, a refusal comes before any change, so a one-shot already recorded stays as it
    // was.
    if (anime_length(name) <= 0.0) return false;
    once_name = name;
    once_seconds = seconds;
    return true;
}

std::shared_ptr<void> figure_t::request_passive(const std::string& name, int32_t, int32_t) {
    prune(passives_);
    // Requests for one name share a handle, so the passive lasts until its last holder lets go.
    for (const auto& w : passives_)
        if (auto p = w.lock(); p && p->name == name) return p;
    auto p = std::make_shared<passive_t>(passive_t{name});
    passives_.push_back(p);
    return p;
}

figure_maker_t& figure_maker() {
    // Built on first use; assigning through the returned reference installs a maker.
    static figure_maker_t maker;
    return maker;
}

std::shared_ptr<figure_t> make_figure(const figure_request_t& request) {
    std::shared_ptr<figure_t> figure;
    if (figure_maker()) figure = figure_maker()(request);
    // Also covers an installed maker that returns null, so callers always get a figure.
    if (!figure) figure = std::make_shared<figure_t>();
    figure->kind = request.kind;
    figure->path = request.path;
    figure->model_number = request.model_number;
    return figure;
}

}  // namespace quenlow::Interface
