// The figure over the real puppet object: what the actors write into their figure is
// handed to a puppet (placement, scales, facing, floor clip, camera pull, shadow), and
// animation lengths, one-shot plays, passives, modifiers and locaters are the puppet's.
//
// `install_puppet_figures` puts the maker in place at start-up; from then on every
// actor whose creation request names a scene is drawn by a puppet in that scene.
// Requests without a scene (and every test that installs nothing) keep the plain
// figure. Main thread only.
#pragma once

#include <memory>

#include "battle/actors/figure.h"
#include "puppet/puppet.h"

namespace quenlow::Interface {

class puppet_figure_t : public figure_t {
public:
    // Empty puppet handle when the request's scene is gone.
    static std::shared_ptr<puppet_figure_t> make(const figure_request_t& request);

    void apply() override;
    void refresh() override;
    std::unique_ptr<puppet::locater_t> make_locater(const char* point_name) override;
    std::shared_ptr<double> add_alpha_modifier(double value) override;
    std::shared_ptr<std::array<float, 4>> add_colour_modifier(const std::array<float, 4>& rgba) override;
    std::shared_ptr<float> add_pull_request(float value) override;
    std::shared_ptr<figure_t> copy() const override;
    std::shared_ptr<bool> add_invert_token(bool value) override;
    double anime_length(const std::string& name) const override;
    anime_record_t anime_record(const std::string& name) const override;
    bool play_once(const std::string& name, double seconds) override;
    bool playing_once() const override;
    void stop_once() override;
    std::shared_ptr<void> request_passive(const std::string& name, int32_t option_a,
                                          int32_t option_b) override;
    void share_alpha_modifier(const std::shared_ptr<double>& modifier) override;
    void share_colour_modifier(const std::shared_ptr<std::array<float, 4>>& modifier) override;
    bool play(const std::string& name, bool flag, double time) override;
    bool anime_finished() const override;
    void stop_anime() override;

    const puppet::puppet_t& puppet() const { return puppet_; }

private:
    puppet::puppet_t puppet_;
    bool shadow_made_ = false;
};

// The maker the game installs; tests install it around their own cases.
std::shared_ptr<figure_t> make_puppet_figure(const figure_request_t& request);
void install_puppet_figures();

}  // namespace quenlow::Interface
