// A recording presentation facade over the engine's real driver: every command is a
// driver node that logs "time name args" when it starts, waits run on a virtual
// clock, barriers and joins are the driver's own. The scenario layer is idle at once;
// a queued scenario request runs its first callback when its command runs.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/base/interface.h"
#include "engine/driver.h"

namespace quenlow::battle_testing {

// Turns presentation calls into fake_command_t nodes whose text spells out the call, so a test can
// compare what started, and when, as plain strings. Building a command logs nothing: only when the
// driver starts it does on_start write the line through Log and run on_run, after which drives ask
// done whether it has ended. Timed commands put their end into deadlines, and RunAll reads that
// set to choose its frame lengths. Barriers recognise commands by their units list, not by their
// text. A test therefore emits first, calls RunAll next and reads log, or StartOf, last.
class FakeFacade;

// A command of the fake: concerns some units; logs its start; ends at once unless
// it is a wait.
class fake_command_t : public driver::node_t, public driver::has_on_drive_t {
public:
    // The facade is held by reference, so it has to outlive the start of each command built for
    // it.
    fake_command_t(FakeFacade& facade, std::string text, std::vector<int32_t> unit_ids)
        : units(std::move(unit_ids)), facade_(facade), text_(std::move(text)) {}
    bool on_drive() override {
        // done is asked again on each drive, so a wait or a watch stays in its chain until its
        // condition turns true, while a plain command ends at its first drive.
        if (done()) finish();
        return true;
    }

    std::function<void()> on_run;                      // runs at the start
    std::function<bool()> done = [] { return true; };  // ends at the first drive when true
    // What is_actors matches against. A command that only prints a unit number in its text, with
    // this list empty, holds back no unit barrier.
    std::vector<int32_t> units;

protected:
    // Defined below the facade, because it calls Log and needs the complete class.
    void on_start() override;

private:
    FakeFacade& facade_;
    std::string text_;
};

inline std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
// Order is begin x, begin z, end x, end z, so {{1, 2}, {3, 4}} gives [1,2,3,4].
inline std::string Area(const stratum::both_edge_t& a) {
    return "[" + std::to_string(a.begin.x) + "," + std::to_string(a.begin.z) + "," + std::to_string(a.end.x) +
           "," + std::to_string(a.end.z) + "]";
}

// The overridden methods are const, yet their commands must write to the log and the deadlines.
// Hence the const_cast where commands are built and the mutable members below.
class FakeFacade : public Interface::interface_t {
public:
    FakeFacade()
        : main(driver::make_driver_container(advancers, 1)),
          sub(driver::make_driver_container(advancers, 2)) {}

    // One frame of `dt` seconds: the clock moves, then both containers drive.
    void Step(double dt) {
        // The clock moves before the drive, so a command started in this frame logs the time at
        // the frame's end.
        now += dt;
        inputter::state_t state;
        state.step = dt;
        advancers.for_each(state);
    }
    // Runs until both containers are idle: frames of at most 1/64 s that land on every
    // wait's end exactly, each followed by a few frames of 0 s, so that watches which
    // see their object die late in a drive pass still start their followers at once.
    void RunAll(double limit = 30.0) {
        // Starts what was pushed before the call, at the current time, and lets its waits register
        // their deadlines before the first real frame is sized.
        Settle();
        // The limit is compared with the absolute clock, not with the time spent in this call: a
        // second run begun at 29 s has 1 s left by default. Reaching it just ends the loop, so
        // commands that never finish show up only as lines missing from the log.
        while (now < limit && !(main->detail->empty() && sub->detail->empty())) {
            double dt = 1.0 / 64.0;
            while (!deadlines.empty() && *deadlines.begin() <= now + 1e-9) deadlines.erase(deadlines.begin());
            // Shortens the frame to hit the next end. With a deadline at 0.1 s, six full frames
            // reach 0.09375 and the seventh lasts only 0.00625 s.
            if (!deadlines.empty()) dt = std::min(dt, *deadlines.begin() - now);
            Step(dt);
            Settle();
        }
    }
    void Settle() {
        // Zero-length frames leave the clock alone, so followers released one after another still
        // log the same time. Four passes bound how long such a sequence may be before its rest
        // slips into the next timed frame.
        for (int i = 0; i < 4; ++i) Step(0.0);
    }

    Interface::node_ptr cmd(std::string text, std::vector<int32_t> units = {}) const {
        return make_pre_shared<fake_command_t>(const_cast<FakeFacade&>(*this), std::move(text),
                                               std::move(units));
    }
    // Returns the concrete type, so a caller can still alter on_run or done before pushing the
    // node.
    std::shared_ptr<fake_command_t> wait(std::string text, double seconds,
                                         std::vector<int32_t> units = {}) const {
        auto node = make_pre_shared<fake_command_t>(const_cast<FakeFacade&>(*this), std::move(text),
                                                    std::move(units));
        // A raw pointer, because the node owns on_run: a shared pointer captured there would keep
        // the node alive through itself, and watches on it would never expire.
        auto* self = node.get();
        auto* facade = this;
        node->on_run = [self, facade, seconds] {
            // The end is counted from the start of the command, not from its construction: a 0.25
            // s wait that starts at 1 s ends at 1.25 s however early it was built. NaN counts as
            // zero, since a NaN end would never compare as reached and would break the ordering of
            // the deadline set.
            const double end = facade->now + (std::isnan(seconds) ? 0.0 : seconds);
            facade->deadlines.insert(end);
            // Replaces the default done, which would end the wait at its first drive. The
            // tolerance absorbs the rounding of now, which is a sum of many frame lengths.
            self->done = [facade, end] { return facade->now + 1e-9 >= end; };
        };
        return node;
    }

    // ---- containers and barriers ----
    std::shared_ptr<driver::container_t> get_main_container() const override { return main; }
    std::shared_ptr<driver::container_t> get_sub_container() const override { return sub; }
    // The plain variants put their barrier on main, and the _sub ones below on sub, so a unit busy
    // in one container does not delay a node taken from the other.
    Interface::node_ptr push_after_actor(int32_t unit) const override {
        return main->after_all_if(is_actors({unit}));
    }
    Interface::node_ptr push_after_actors(const std::vector<int32_t>& units) const override {
        return main->after_all_if(is_actors(units));
    }
    Interface::node_ptr push_after_actor_sub(int32_t unit) const override {
        return sub->after_all_if(is_actors({unit}));
    }
    Interface::node_ptr push_after_actors_sub(int32_t unit, int32_t other) const override {
        return sub->after_all_if(is_actors({unit, other}));
    }
    // Takes two units like push_after_actors_sub, but its barrier is on main.
    Interface::node_ptr push_after_actors_sub2(int32_t unit, int32_t other) const override {
        return main->after_all_if(is_actors({unit, other}));
    }
    // True for a command that shares at least one unit with the list: {5, 2} matches a command of
    // unit 2. An empty list matches nothing, and neither does a node that isn't a fake_command_t.
    // The list is copied into the predicate, so it may be used after this call has returned.
    driver::predicate_t is_actors(std::vector<int32_t> units) const override {
        return [units](driver::node_t& node) {
            auto* command = dynamic_cast<fake_command_t*>(&node);
            if (command == nullptr) return false;
            for (int32_t u : command->units)
                for (int32_t v : units)
                    if (u == v) return true;
            return false;
        };
    }

    // ---- waits and release points ----
    Interface::node_ptr wait_time(double seconds) const override {
        // The flag is read when the wait is built, so a test must set waits_logged before it
        // emits. With empty text on_start writes no line, but the wait still takes its time.
        return waits_logged ? wait("wait " + Num(seconds), seconds) : wait("", seconds);
    }
    // Holds the object only weakly, so watching does not prolong its life. A pointer that is
    // already empty or expired ends the watch at its first drive.
    Interface::node_ptr make_wait_watch(std::weak_ptr<void> watched) const override {
        auto node =
            make_pre_shared<fake_command_t>(const_cast<FakeFacade&>(*this), "", std::vector<int32_t>{});
        node->done = [watched] { return watched.expired(); };
        return node;
    }
    // Ends when the watched node is destroyed, not when it finishes. A caller that keeps its own
    // node_ptr keeps the watch waiting, so it has to drop that pointer before running.
    Interface::node_ptr wait_watch(const Interface::node_ptr& watched) const override {
        return make_wait_watch(std::weak_ptr<driver::node_t>(watched));
    }
    Interface::node_ptr discard(std::shared_ptr<void> held) const override {
        auto node = std::static_pointer_cast<fake_command_t>(cmd(""));
        // The reference is released at the start of the command, which is when watches on the
        // object can expire. Until then the node itself keeps the object alive.
        node->on_run = [held]() mutable { held.reset(); };
        return node;
    }
    Interface::node_ptr discard2(const std::shared_ptr<void>& held) const override {
        auto node = std::static_pointer_cast<fake_command_t>(cmd("discard2"));
        // The init capture gives a non-const copy. Capturing held directly would copy it as const,
        // since the parameter is a const reference, and reset would not compile even in a mutable
        // lambda.
        node->on_run = [kept = held]() mutable { kept.reset(); };
        return node;
    }
    Interface::node_ptr make_wait_adv() const override { return cmd("wait_adv"); }
    Interface::node_ptr push_order(counted_string_t name, std::function<void()> first,
                                   std::function<void()> second) const override {
        // The cast back is sound because cmd builds a fake_command_t; it is needed to reach
        // on_run. The second callback is never called here, only its presence is logged: a request
        // named x with both gives "push_order x +second".
        auto node = std::static_pointer_cast<fake_command_t>(
            cmd(std::string("push_order ") + name.c_str() + (second ? " +second" : "")));
        node->on_run = [first] {
            // Calling an empty std::function throws, so a request without a first callback is
            // skipped.
            if (first) first();
        };
        return node;
    }

    // ---- camera and warp ----
    Interface::node_ptr end_regard() const override { return cmd("end_regard"); }
    Interface::node_ptr look_at2(int32_t arg, const stratum::both_edge_t& area, float height) const override {
        // Only whether a height was given reaches the log: NaN prints nan, any number prints h. A
        // test can't tell two heights apart by this line.
        return cmd("look_at2 " + std::to_string(arg) + " " + Area(area) +
                   (std::isnan(height) ? " nan" : " h"));
    }
    Interface::node_ptr warp_execute(int32_t unit, std::shared_ptr<Interface::warp_t>,
                                     std::shared_ptr<int> token) const override {
        // Recorded when the command is built, and only weakly. The fake keeps no reference of its
        // own, so a test can see whether the code under test has released the token.
        warp_tokens.push_back(token);
        return cmd("warp_execute " + std::to_string(unit), {unit});
    }

    // ---- gauges, panels and pop-ups ----
    Interface::node_ptr set_pc_hp(double hp, double max_hp, bool at_once) const override {
        return cmd("set_pc_hp " + Num(hp) + " " + Num(max_hp) + (at_once ? " at_once" : ""));
    }
    Interface::node_ptr set_valet_hp(int32_t unit, double hp, double max_hp) const override {
        return cmd("set_valet_hp " + std::to_string(unit) + " " + Num(hp) + " " + Num(max_hp));
    }
    // Carries its unit, unlike set_valet_hp above, so unit barriers wait for this one.
    Interface::node_ptr set_footer_hp(int32_t unit, double hp, double max_hp, int32_t kind) const override {
        return cmd("set_footer_hp " + std::to_string(unit) + " " + Num(hp) + " " + Num(max_hp) + " " +
                       std::to_string(kind),
                   {unit});
    }
    // The two areas are printed back to back with no space between them, as in
    // "[1,2,3,4][5,6,7,8]".
    Interface::node_ptr pop_hp2(const stratum::both_edge_t& area, const stratum::both_edge_t& area2,
                                int32_t unit, double amount, int32_t style) const override {
        return cmd("pop_hp2 " + std::to_string(unit) + " " + Area(area) + Area(area2) + " " + Num(amount) +
                   " " + std::to_string(style));
    }
    Interface::node_ptr pop_subject_mark(const stratum::both_edge_t& area, int32_t unit) const override {
        return cmd("pop_subject_mark " + std::to_string(unit) + " " + Area(area));
    }
    Interface::node_ptr set_mp(int32_t mp, int32_t max_mp, bool flag) const override {
        return cmd("set_mp " + std::to_string(mp) + " " + std::to_string(max_mp) + (flag ? " missed" : ""));
    }
    Interface::node_ptr set_tp(int32_t tp, int32_t limit, int32_t unit) const override {
        return cmd("set_tp " + std::to_string(tp) + " " + std::to_string(limit) + " " + std::to_string(unit));
    }
    Interface::node_ptr set_dp(int32_t dp, bool) const override {
        return cmd("set_dp " + std::to_string(dp));
    }

    // ---- actors ----
    Interface::node_ptr speak_subject(const std::vector<Interface::voice_entry>& voices,
                                      const std::set<Interface::voice_entry>&) const override {
        std::string text = "speak_subject";
        for (const auto& v : voices)
            text +=
                " {" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "}";
        return cmd(text);
    }
    Interface::node_ptr play_anime_state_tracked(int32_t unit, int32_t state, std::weak_ptr<void> slot,
                                                 std::shared_ptr<void>) const override {
        // The slot is checked while the command is being built. One that expires between then and
        // the start is not marked.
        return cmd("play_anime " + std::to_string(unit) + " " + std::to_string(state) +
                       (slot.expired() ? " expired" : ""),
                   {unit});
    }
    Interface::node_ptr keep_with_actor(int32_t unit, std::shared_ptr<void> object) const override {
        auto node =
            std::static_pointer_cast<fake_command_t>(cmd("keep_with_actor " + std::to_string(unit), {unit}));
        // From its start on, the object lives as long as the facade, so a watch on it can't expire
        // while the test runs. Before that the command holds it.
        node->on_run = [this, object] { kept.push_back(object); };
        return node;
    }
    Interface::node_ptr dead(int32_t unit, bool no_animation) const override {
        return cmd("dead " + std::to_string(unit) + (no_animation ? " true" : " false"), {unit});
    }
    Interface::node_ptr play_singly(int32_t id, const stratum::both_edge_t& source, int32_t unit,
                                    const stratum::both_edge_t&) const override {
        return cmd("play_singly " + std::to_string(id) + " " + std::to_string(unit) + " " + Area(source));
    }
    // Only the name DEAD has a length, and only for units the test put into anime_lengths; other
    // lookups give 0. With {3: 1.5} set, unit 3 gives 1.5 for DEAD and 0 for another name.
    double get_anime_length(int32_t unit, const counted_string_t& name) const override {
        const auto it = anime_lengths.find(unit);
        return it != anime_lengths.end() && std::string(name.c_str()) == "DEAD" ? it->second : 0.0;
    }

    // ---- motion commands ----
    Interface::node_ptr step(int32_t unit, const stratum::both_edge_t& area, int32_t direction,
                             float go_height, double go_time, double hold, double back_time,
                             std::shared_ptr<Interface::warp_t> warp, float length,
                             float back_height) const override {
        // Heights print as go/back and times as go/hold/back. A step with heights 0.5 and 0 and
        // times 0.1, 0.2 and 0.3 contains "h0.5/0 t0.1/0.2/0.3".
        return cmd("step " + std::to_string(unit) + " " + Area(area) + " d" + std::to_string(direction) +
                       " h" + Num(go_height) + "/" + Num(back_height) + " t" + Num(go_time) + "/" +
                       Num(hold) + "/" + Num(back_time) + " L" + Num(length) + (warp ? " warp" : ""),
                   {unit});
    }
    // The area, the go and back times and the warp are left out of the text, so a test can't check
    // them through this line.
    Interface::node_ptr step_toward(int32_t unit, const stratum::both_edge_t&, int32_t direction,
                                    float go_height, double, double hold, double,
                                    std::shared_ptr<Interface::warp_t>, stratum::float2_t point,
                                    float back_height) const override {
        return cmd("step_toward " + std::to_string(unit) + " d" + std::to_string(direction) + " h" +
                       Num(go_height) + "/" + Num(back_height) + " hold" + Num(hold) + " P" + Num(point.x) +
                       "," + Num(point.z),
                   {unit});
    }
    Interface::node_ptr step_blow(int32_t unit, stratum::cell_t cell, int32_t direction, float height,
                                  double land, double end, double back, float factor) const override {
        return cmd("step_blow " + std::to_string(unit) + " (" + std::to_string(cell.x) + "," +
                       std::to_string(cell.z) + ") d" + std::to_string(direction) + " h" + Num(height) + " " +
                       Num(land) + "/" + Num(end) + "/" + Num(back) + " f" + Num(factor),
                   {unit});
    }
    Interface::node_ptr move2(int32_t unit, bool run, const stratum::both_edge_t& area, int32_t direction,
                              double seconds, bool) const override {
        return cmd("move2 " + std::to_string(unit) + " " + Area(area) + " d" + std::to_string(direction) +
                       " " + Num(seconds) + (run ? " run" : ""),
                   {unit});
    }
    Interface::node_ptr set_direction(int32_t unit, int32_t direction, bool, int32_t) const override {
        return cmd("set_direction " + std::to_string(unit) + " " + std::to_string(direction), {unit});
    }
    Interface::node_ptr play_anime_state(int32_t unit, int32_t state, double length) const override {
        return cmd(
            "play_anime_state " + std::to_string(unit) + " " + std::to_string(state) + " " + Num(length),
            {unit});
    }
    Interface::node_ptr stop_anime(int32_t unit) const override {
        return cmd("stop_anime " + std::to_string(unit), {unit});
    }
    Interface::node_ptr make_show_actor_command(int32_t unit,
                                                Interface::show_hide_request request) const override {
        // Noted at build time, before the command starts, and weakly, so this list doesn't extend
        // the owner's life.
        shown_owners.push_back(request.owner);
        return cmd("show_actor " + std::to_string(unit) + (request.at_once ? " at_once" : ""), {unit});
    }
    Interface::node_ptr recipro(int32_t unit, const stratum::both_edge_t&, stratum::float2_t point, double go,
                                double hold, double back) const override {
        return cmd("recipro " + std::to_string(unit) + " P" + Num(point.x) + "," + Num(point.z) + " " +
                       Num(go) + "/" + Num(hold) + "/" + Num(back),
                   {unit});
    }
    Interface::node_ptr make_place_at_cell_command(int32_t unit, stratum::cell_t cell) const override {
        return cmd("place " + std::to_string(unit) + " (" + std::to_string(cell.x) + "," +
                       std::to_string(cell.z) + ")",
                   {unit});
    }
    Interface::node_ptr launch(int32_t unit) const override {
        return cmd("launch " + std::to_string(unit), {unit});
    }
    Interface::node_ptr subside(int32_t unit, double factor) const override {
        return cmd("subside " + std::to_string(unit) + " " + Num(factor), {unit});
    }
    Interface::node_ptr set_alpha(int32_t unit, double alpha, double total, double in,
                                  double back) const override {
        return cmd("set_alpha " + std::to_string(unit) + " " + Num(alpha) + " " + Num(total) + " " + Num(in) +
                       " " + Num(back),
                   {unit});
    }
    Interface::node_ptr scale_actor(int32_t unit, float scale, double seconds) const override {
        return cmd("scale " + std::to_string(unit) + " " + Num(scale) + " " + Num(seconds), {unit});
    }
    // Has no units, so barriers on this unit pass it by even though its number is logged.
    Interface::node_ptr flash_unit(int32_t record, int32_t unit) const override {
        return cmd("flash_unit " + std::to_string(record) + " " + std::to_string(unit));
    }
    Interface::node_ptr play_se(counted_string_t name, float volume) const override {
        return cmd(std::string("play_se ") + (name.empty() ? "(default)" : name.c_str()) + " " + Num(volume));
    }
    Interface::node_ptr play_se_cstr(const char* name, float volume) const override {
        return cmd(std::string("play_se ") + name + " " + Num(volume));
    }
    Interface::node_ptr play_se2(counted_string_t name, float volume) const override {
        return cmd(std::string("play_se2 ") + name.c_str() + " " + Num(volume));
    }
    Interface::node_ptr make_voice_command(int32_t race, int32_t voice,
                                           std::set<Interface::voice_entry>) const override {
        return cmd("voice " + std::to_string(race) + " " + std::to_string(voice));
    }
    Interface::node_ptr music_control(int32_t mode) const override {
        return cmd("music_control " + std::to_string(mode));
    }
    Interface::node_ptr make_singly_command(int32_t id, const stratum::both_edge_t&,
                                            std::vector<Interface::singly_entry> entries) const override {
        std::string text = "singly " + std::to_string(id);
        // Each entry is its unit directly followed by its area, such as " 4[1,2,3,4]". An empty
        // list leaves just the id.
        for (const auto& e : entries) text += " " + std::to_string(e.unit) + Area(e.area);
        return cmd(text);
    }
    // Ignores its arguments and returns what the test stored in offsets, zeros until then.
    std::array<double, 4> effect_offsets(int32_t, const stratum::both_edge_t&,
                                         stratum::float2_t) const override {
        return offsets;
    }
    Interface::node_ptr play_effect(int32_t id, const stratum::both_edge_t&, int32_t direction,
                                    std::vector<stratum::float2_t> aims, std::vector<stratum::float2_t> hits,
                                    std::vector<stratum::cell_t>,
                                    std::shared_ptr<puppet::locater_t>) const override {
        // Each point brings its own leading space, so an empty list adds nothing: no aims and one
        // hit at 1,2 read "aims hits 1,2".
        const auto points = [](const std::vector<stratum::float2_t>& list) {
            std::string text;
            for (const auto& p : list) text += " " + Num(p.x) + "," + Num(p.z);
            return text;
        };
        return cmd("play_effect " + std::to_string(id) + " d" + std::to_string(direction) + " aims" +
                   points(aims) + " hits" + points(hits));
    }
    Interface::node_ptr regard(int32_t unit) const override { return cmd("regard " + std::to_string(unit)); }
    Interface::node_ptr look_at(int32_t unit, stratum::float2_t p, float height) const override {
        return cmd("look_at " + std::to_string(unit) + " " + Num(p.x) + "," + Num(p.z) +
                   (std::isnan(height) ? " nan" : " h"));
    }
    Interface::node_ptr shake(float power, double duration) const override {
        return cmd("shake " + Num(power) + " " + Num(duration));
    }
    Interface::node_ptr show_dark(float level, int32_t) const override {
        return cmd("show_dark " + Num(level));
    }

    // The time and the text are split by the first space, and StartOf parses lines on that
    // assumption.
    void Log(const std::string& text) { log.push_back(Num(now) + " " + text); }

    // Must stay declared before main and sub: members are initialised in declaration order, and
    // both containers are made from it in the constructor.
    advancer::container_t advancers;
    std::shared_ptr<driver::container_t> main;
    std::shared_ptr<driver::container_t> sub;
    double now = 0.0;
    // Equal ends collapse into one entry, which is enough because RunAll needs only the moments,
    // not who waits for them.
    mutable std::set<double> deadlines;
    bool waits_logged = false;
    std::vector<std::string> log;
    std::map<int32_t, double> anime_lengths;
    mutable std::vector<std::shared_ptr<void>> kept;  // what the actors keep
    mutable std::vector<std::weak_ptr<int>> warp_tokens;
    mutable std::vector<std::weak_ptr<void>> shown_owners;  // owners of show requests
    std::array<double, 4> offsets{};                        // what effect_offsets answers
};

// The start time of the first logged command named `text` (-1: none). The fake's
// watches see a released token at their next drive, so a start can lag a frame.
inline double StartOf(const std::vector<std::string>& log, const std::string& text) {
    for (const auto& line : log) {
        const auto space = line.find(' ');
        // The whole rest of the line has to match, so "act" doesn't find "1.25 act a". A command
        // with arguments must be asked for with its full text.
        if (line.compare(space + 1, std::string::npos, text) == 0) return std::stod(line.substr(0, space));
    }
    return -1.0;
}
// A tolerance for comparing starts, a little over three full frames of RunAll (3/64 s is about
// 0.047).
inline constexpr double kFrame = 0.05;

inline void fake_command_t::on_start() {
    // The line is written before on_run, so whatever the callback logs comes after the command
    // that caused it.
    if (!text_.empty()) facade_.Log(text_);
    if (on_run) on_run();
}

}  // namespace quenlow::battle_testing
