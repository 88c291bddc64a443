// Fakes for the puppet tests: a part that records what it is asked to play, a scene
// that holds what joins it, a recording effect service and a scripted model.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/has_3d.h"
#include "puppet/model_service.h"
#include "puppet/puppet.h"

namespace puppet_test {

using quenlow::counted_string_t;
namespace d3d = platform::d3d;

inline counted_string_t N(const char* text) {
    return counted_string_t::from_cstr(text);
}

// A part whose animations are a name → length table; every call is written down.
class FakePart : public quenlow::puppet::holder_t {
public:
    // The field order matters: the play methods fill this from brace lists and leave out the tail,
    // so {"from", name, s} gets count 0 and random false.
    struct call_t {
        std::string what, name;
        double start = 0;
        int count = 0;
        bool random = false;
    };
    // The table alone decides which names exist; a name with length 0 is still playable.
    explicit FakePart(std::map<std::string, double> animations, bool three_d = false)
        : animations_(std::move(animations)), three_d_(three_d) {}

    void collect(std::vector<std::shared_ptr<void>>&) override {}
    // No suffix is tried here, so a test has to list each name exactly as the puppet asks for it.
    double variant_length(const counted_string_t& n) override { return exact_length(n); }
    // An unknown name reads as length 0, the same as a listed name of zero length; only the play
    // methods tell the two apart.
    double exact_length(const counted_string_t& n) override {
        const auto it = animations_.find(n.to_std_string());
        return it == animations_.end() ? 0 : it->second;
    }
    bool play(const counted_string_t& n, bool random) override {
        return note({"play", n.to_std_string(), 0, 0, random});
    }
    bool play_from(const counted_string_t& n, double s) override {
        return note({"from", n.to_std_string(), s});
    }
    bool play_count(const counted_string_t& n, double s, int32_t c) override {
        return note({"count", n.to_std_string(), s, c});
    }
    // Recorded even when nothing is playing.
    void stop() override {
        calls->push_back({"stop", ""});
        playing = false;
    }
    bool is_3d() const override { return three_d_; }
    // Only the step is noted. Time passing does not end a play here, whatever length the table
    // gives.
    void update(double dt) override { steps->push_back(dt); }
    // Keeps the arguments of the latest call only, so tests compare the draws count before and
    // after to see whether a draw happened at all.
    void draw(const quenlow::render::draw_context_t*, const d3d::Vector3& p, float h, float v, int32_t,
              int32_t, float, uint32_t c) override {
        drawn_at = p, drawn_h = h, drawn_v = v, drawn_colour = c;
        ++draws;
    }
    void draw_pass(const quenlow::render::pass_t&, int32_t, quenlow::puppet::render_param_t*) override {}

    // Shared so that a test can read them after the puppet owns the part.
    std::shared_ptr<std::vector<call_t>> calls = std::make_shared<std::vector<call_t>>();
    std::shared_ptr<std::vector<double>> steps = std::make_shared<std::vector<double>>();
    d3d::Vector3 drawn_at;
    float drawn_h = 0, drawn_v = 0;
    uint32_t drawn_colour = 0;
    int draws = 0;

private:
    // A play of an unknown name is recorded with "!" appended, such as "play!", and returns false.
    // It leaves the playing flag as it was, so a failed request does not stop a running play.
    bool note(call_t call) {
        const bool known = animations_.count(call.name) != 0;
        call.what += known ? "" : "!";
        calls->push_back(call);
        if (known) playing = true;
        return known;
    }
    std::map<std::string, double> animations_;
    bool three_d_;
};

// The lists hold shared pointers, so whatever joins stays alive as long as the scene does. A
// derived scene that overrides add_render or count_resort leaves renders empty or resorts at 0.
class FakeScene : public quenlow::puppet::scene_i {
public:
    void add_step(const std::shared_ptr<quenlow::advancer::node_t>& n) override { steps.push_back(n); }
    void add_render(const std::shared_ptr<quenlow::render::node_t>& n) override { renders.push_back(n); }
    void count_resort() override { ++resorts; }
    void add_shadow_batch(const std::shared_ptr<quenlow::core::ROUND_SHADOW::shadow_t>& b) override {
        batches.push_back(b);
    }
    std::vector<std::shared_ptr<quenlow::advancer::node_t>> steps;
    std::vector<std::shared_ptr<quenlow::render::node_t>> renders;
    std::vector<std::shared_ptr<quenlow::core::ROUND_SHADOW::shadow_t>> batches;
    int resorts = 0;
};

// Records effect starts, moves and ends, and smoke.
class FakeEffects : public quenlow::puppet::effect_service_i {
public:
    // Shared between the service and its effects, so an effect that outlives the service can still
    // write its "end" line.
    struct log_t {
        std::vector<std::string> lines;
    };
    class effect : public quenlow::puppet::effect_i {
    public:
        explicit effect(std::shared_ptr<log_t> l) : log_(std::move(l)) {}
        // Ending has no call of its own: releasing the effect is what writes the line.
        ~effect() override { log_->lines.push_back("end"); }
        // Only x is written, cut to a whole number: 7.9 reads "pos 7", and a move along y or z
        // repeats the same line.
        void set_position(const d3d::Vector3& p) override {
            log_->lines.push_back("pos " + std::to_string(static_cast<int>(p.x)));
        }
        void set_scale(float s) override {
            log_->lines.push_back("scale " + std::to_string(static_cast<int>(s)));
        }

    private:
        std::shared_ptr<log_t> log_;
    };

    // Installs itself as the global service and clears it on destruction. Two at once would clash:
    // the later one takes over, and the first to be destroyed leaves none installed.
    FakeEffects() { quenlow::puppet::effect_service = this; }
    ~FakeEffects() override { quenlow::puppet::effect_service = nullptr; }
    std::unique_ptr<quenlow::puppet::effect_i> play(const quenlow::puppet::effect_request_t& r,
                                                    bool world) override {
        requests.push_back(r);
        log->lines.push_back("play " + std::to_string(r.number) + (world ? " world" : " interface"));
        return std::make_unique<effect>(log);
    }
    // The flag is stored as 1 or 0 so that the entry fits one float array; y and z of the place
    // are dropped.
    void spawn_grey_smoke(const d3d::Vector3& at, float size, bool cloud) override {
        smoke.push_back({at.x, size, cloud ? 1.0f : 0.0f});
    }
    std::shared_ptr<log_t> log = std::make_shared<log_t>();
    std::vector<quenlow::puppet::effect_request_t> requests;
    std::vector<std::array<float, 3>> smoke;  // x, size, cloud
};

// A model with named sets (length each) and frames (a translation each). The track
// time is the time advanced since the last set_animation.
class FakeModel : public quenlow::puppet::model_i {
public:
    // An animation's index is its position in this vector, so reordering it after set_animation
    // changes what current refers to.
    std::vector<std::pair<std::string, double>> sets;
    std::map<std::string, d3d::Vector3> frames;
    int32_t current = -1;
    double time = 0;
    uint32_t flag_word = 0;
    end_callback_t end;
    mesh_callback_t mesh;
    d3d::Matrix matrix = d3d::Matrix::Identity();
    // Stays at -1 until set_frame_alpha is called, which lets a test tell "not set" from an alpha
    // of 0.
    int32_t alpha = -1;
    bool draw_flag = false;
    std::vector<double> fades;
    std::vector<std::string> log;

    // With duplicate names the first entry wins.
    int32_t find_animation(const char* name) const override {
        for (size_t i = 0; i < sets.size(); ++i)
            if (sets[i].first == name) return static_cast<int32_t>(i);
        return -1;
    }
    // A negative index asks for the current animation, and gives 0 if none is set. Other indices
    // are not range checked, so they must come from find_animation or be known to exist.
    double animation_length(int32_t index) const override {
        if (index < 0) index = current;
        return index < 0 ? 0 : sets[static_cast<size_t>(index)].second;
    }
    // A bad index returns false and changes nothing, not even the log. A good one restarts the
    // time at 0, even when the same animation is set again.
    bool set_animation(int32_t index, double fade) override {
        if (index < 0 || static_cast<size_t>(index) >= sets.size()) return false;
        current = index;
        time = 0;
        fades.push_back(fade);
        log.push_back("set " + sets[static_cast<size_t>(index)].first);
        return true;
    }
    double track_time() const override { return time; }
    double track_period() const override {
        return current < 0 ? 0 : sets[static_cast<size_t>(current)].second;
    }
    void set_flags(uint32_t f) override { flag_word = f; }
    uint32_t flags() const override { return flag_word; }
    // The callback is only stored. Advancing past the end does not fire it, so a test invokes end
    // itself.
    void set_end_callback(end_callback_t c) override { end = std::move(c); }
    // Time is neither wrapped nor clamped: a set of length 1 advanced by 2.5 reports a track time
    // of 2.5.
    void advance(double dt) override { time += dt; }
    void set_matrix(const d3d::Matrix& m) override { matrix = m; }
    void set_frame_alpha(int32_t a) override { alpha = a; }
    void set_draw_flag(bool on) override { draw_flag = on; }
    void set_mesh_callback(mesh_callback_t c) override { mesh = std::move(c); }
    bool has_frame(const char* name) const override { return frames.count(name) != 0; }
    // The name must be in frames, as at() throws otherwise; has_frame tells beforehand. With
    // Direct3D's row vectors the frame's offset applies first and the model matrix after it, so a
    // model scaled by 2 moves a frame at x 1 to x 2.
    d3d::Matrix frame_matrix(const char* name) const override {
        d3d::Matrix m;
        const d3d::Vector3 t = frames.at(name);
        d3d::MatrixTranslation(&m, t.x, t.y, t.z);
        return m * matrix;
    }
};

}  // namespace puppet_test
