#include "battle/actors/figure.h"

#include <algorithm>

namespace quenlow::Interface {

namespace {
template <class T>
void prune(std::vector<std::weak_ptr<T>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }),
               list.end());
}
}  // namespace

std::shared_ptr<double> figure_t::add_alpha_modifier(double value) {
    prune(alpha_mods_);
    auto modifier = std::make_shared<double>(value);
    alpha_mods_.push_back(modifier);
    return modifier;
}

double figure_t::alpha() {
    double a = 1.0;
    for (const auto& w : alpha_mods_)
        if (auto m = w.lock()) a *= *m;
    return a;
}

std::shared_ptr<bool> figure_t::add_invert_token(bool value) {
    prune(invert_tokens_);
    auto token = std::make_shared<bool>(value);
    invert_tokens_.push_back(token);
    return token;
}

bool figure_t::inverted() {
    for (auto it = invert_tokens_.rbegin(); it != invert_tokens_.rend(); ++it)
        if (auto t = it->lock()) return *t;
    return false;
}

double figure_t::anime_length(const std::string& name) const {
    auto it = lengths.find(name);
    return it == lengths.end() ? 0.0 : it->second;
}

bool figure_t::play_once(const std::string& name, double seconds) {
    if (anime_length(name) <= 0.0) return false;
    once_name = name;
    once_seconds = seconds;
    return true;
}

std::shared_ptr<void> figure_t::request_passive(const std::string& name, int32_t, int32_t) {
    prune(passives_);
    for (const auto& w : passives_)
        if (auto p = w.lock(); p && p->name == name) return p;
    auto p = std::make_shared<passive_t>(passive_t{name});
    passives_.push_back(p);
    return p;
}

std::string figure_t::current_passive() {
    for (auto it = passives_.rbegin(); it != passives_.rend(); ++it)
        if (auto p = it->lock()) return p->name;
    return {};
}

figure_maker_t& figure_maker() {
    static figure_maker_t maker;
    return maker;
}

std::shared_ptr<figure_t> make_figure(const figure_request_t& request) {
    std::shared_ptr<figure_t> figure;
    if (figure_maker()) figure = figure_maker()(request);
    if (!figure) figure = std::make_shared<figure_t>();
    figure->kind = request.kind;
    figure->path = request.path;
    figure->model_number = request.model_number;
    return figure;
}

}  // namespace quenlow::Interface
