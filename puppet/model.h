// The 3D model part and locaters. A model part plays the animation sets of a model
// (model_service.h) with short cross-fades chosen from a switch history, turns the
// model smoothly towards the puppet's facing, and hands out locaters: points that
// follow named frames of the model for as long as the puppet lives.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>

#include "puppet/holder.h"
#include "puppet/model_service.h"

namespace quenlow::puppet {

class locater_t {
public:
    virtual ~locater_t() = default;
    virtual platform::d3d::Matrix matrix() { return platform::d3d::Matrix::Identity(); }
    virtual platform::d3d::Vector3 position() { return {}; }
    virtual platform::d3d::Vector3 direction() { return {0, 0, -1}; }
    virtual platform::d3d::Vector3 scale() { return {1, 1, 1}; }
    virtual platform::d3d::Quaternion rotation() { return {}; }
    virtual platform::d3d::Vector3 translation() { return {}; }
    virtual bool decompose(platform::d3d::Vector3* s, platform::d3d::Quaternion* r,
                           platform::d3d::Vector3* t);
};

class model_locater_t : public locater_t {
public:
    model_locater_t(std::weak_ptr<implement_t> puppet, std::weak_ptr<model_i> model, std::string frame);
    platform::d3d::Matrix matrix() override;
    platform::d3d::Vector3 position() override;
    platform::d3d::Vector3 direction() override;
    platform::d3d::Vector3 scale() override;
    platform::d3d::Quaternion rotation() override;
    platform::d3d::Vector3 translation() override;
    bool decompose(platform::d3d::Vector3* s, platform::d3d::Quaternion* r,
                   platform::d3d::Vector3* t) override;

private:
    std::weak_ptr<implement_t> puppet_;
    std::weak_ptr<model_i> model_;
    std::string frame_;
    platform::d3d::Vector3 position_, direction_, scale_, translation_;
    platform::d3d::Quaternion rotation_;
};

class model_t : public holder_t {
public:
    struct switch_t {
        int32_t index = -1;
        double length = 0;
        uint32_t flags = 0;
        double position = 0;
    };
    static constexpr size_t kHistory = 10;
    static constexpr uint32_t kPlayOnce = 0x10000000u;

    model_t(bool fast_turn, uint32_t load_flag);
    ~model_t() override;
    // Loads the model of a definition (data kind 21); no model on failure.
    void load(const counted_string_t& name, implement_t* puppet);
    // Takes a model directly (what load does after loading).
    void attach(std::shared_ptr<model_i> model, implement_t* puppet);

    void collect(std::vector<std::shared_ptr<void>>&) override {}
    void reset_turn() override { displayed_angle_ = std::numeric_limits<float>::quiet_NaN(); }
    std::unique_ptr<locater_t> make_locater(const std::weak_ptr<implement_t>& puppet,
                                            const char* name) override;
    double variant_length(const counted_string_t& name) override;
    double exact_length(const counted_string_t& name) override { return variant_length(name); }
    bool play(const counted_string_t& name, bool random_phase) override;
    bool play_from(const counted_string_t& name, double start) override;
    bool play_count(const counted_string_t& name, double start, int32_t count) override;
    void stop() override;
    bool is_3d() const override { return true; }
    void update(double dt) override;
    void draw(const render::draw_context_t* context, const platform::d3d::Vector3& position, float h, float v,
              int32_t, int32_t, float ground_height, uint32_t colour) override;
    void draw_pass(const render::pass_t& pass, int32_t drawn_alpha, render_param_t* param) override;

    // The cross-fade before switching to a set of length L (may first return to an
    // older set of the history).
    double cross_fade(double length);
    bool switch_to(int32_t index, double length, uint32_t flags, model_i::end_callback_t callback,
                   double fade, double start);

    model_i* model() const { return model_.get(); }
    const std::deque<switch_t>& history() const { return history_; }
    float displayed_angle() const { return displayed_angle_; }
    int32_t remaining = 0;

private:
    std::shared_ptr<model_i> model_;
    uint32_t load_flag_ = 0;
    int32_t current_index_ = -1;
    platform::d3d::Vector3 last_position_{std::numeric_limits<float>::quiet_NaN(), 0, 0};
    float last_h_ = std::numeric_limits<float>::quiet_NaN(), last_v_ = 0;
    float last_angle_ = std::numeric_limits<float>::quiet_NaN();
    int32_t last_alpha_ = -1;
    float displayed_angle_ = std::numeric_limits<float>::quiet_NaN();
    float turn_rate_ = 5.0f;
    std::deque<switch_t> history_;
};

}  // namespace quenlow::puppet
