// The recording facade of the motion tests, grown by what the action order, walks
// and combined attacks push: animation marks by name, log lines, busy and hold
// waits, walks, flights, throws and placing.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/battle/act_fixture.h"

namespace quenlow::battle_testing {

// Each override turns its arguments into one line of text and returns a recorded command. The unit
// list passed to cmd ties the command to its unit; a command without a list, such as a log line,
// belongs to none.
class ActionFacade : public FakeFacade {
public:
    Interface::anime_record_t find_anime(int32_t unit, const counted_string_t& name) const override {
        // The lookup is noted before the search, so names without marks are recorded too. An empty
        // name is written as an empty text instead of going through c_str.
        asked.push_back(std::to_string(unit) + " " + (name.empty() ? "" : name.c_str()));
        const auto it = marks.find(name.empty() ? std::string{} : std::string(name.c_str()));
        Interface::anime_record_t record;
        // Marks are found by name alone, whatever the unit. An unknown name returns the record
        // with its default marks.
        if (it != marks.end()) record.marks = it->second;
        return record;
    }
    std::array<float, 2> get_actor_size(int32_t) const override { return {5.0f, 2.0f}; }
    Interface::node_ptr push_core_weak(std::weak_ptr<void> blocker) const override {
        // Only a weak pointer is kept, so a test can see when the blocker dies without keeping it
        // alive itself.
        core_weak.push_back(blocker);
        return cmd("push_core_weak");
    }
    Interface::node_ptr unit_wait(int32_t unit, std::weak_ptr<void> token) const override {
        // The cast relies on cmd building a fake_command_t; it gives access to done, which decides
        // when the command ends. The empty name keeps the wait out of the log.
        auto node = std::static_pointer_cast<fake_command_t>(cmd("", {unit}));
        // The wait ends when the last owner of the token lets go. The capture has to stay weak: a
        // shared pointer would keep the token alive and the wait would never end.
        node->done = [token] { return token.expired(); };
        return node;
    }
    Interface::node_ptr wait_watch_odd(std::weak_ptr<void> watched) const override {
        auto node = std::static_pointer_cast<fake_command_t>(cmd("odd_wait"));
        node->done = [watched] { return watched.expired(); };
        return node;
    }
    // This member hides the base's list of the same name, which is why that list is reached
    // through lines().
    Interface::node_ptr log(uint64_t serial, counted_string_t text) const override {
        return cmd("log " + std::to_string(serial) + " " + (text.empty() ? "" : text.c_str()));
    }
    Interface::node_ptr run(int32_t unit, stratum::cell_t cell, double seconds) const override {
        return cmd("run " + std::to_string(unit) + " (" + std::to_string(cell.x) + "," + std::to_string(cell.z) +
                       ") " + Num(seconds),
                   {unit});
    }
    Interface::node_ptr fly(int32_t unit, stratum::cell_t cell, double seconds) const override {
        return cmd("fly " + std::to_string(unit) + " (" + std::to_string(cell.x) + "," + std::to_string(cell.z) +
                       ") " + Num(seconds),
                   {unit});
    }
    Interface::node_ptr place_at(int32_t unit, float x, float y, float height) const override {
        return cmd("place_at " + std::to_string(unit) + " " + Num(x) + "," + Num(y) + " h" + Num(height), {unit});
    }
    Interface::node_ptr place_at_cell_height(int32_t unit, int32_t x, int32_t y, float height) const override {
        return cmd("place_h " + std::to_string(unit) + " (" + std::to_string(x) + "," + std::to_string(y) +
                       ") h" + Num(height),
                   {unit});
    }
    // The object to hold is not stored, so the command does not prolong its life. The same goes
    // for blur and hiscale.
    Interface::node_ptr hold_actor_parts(int32_t unit, std::shared_ptr<void>) const override {
        return cmd("hold_parts " + std::to_string(unit), {unit});
    }
    Interface::node_ptr toss(int32_t unit, float height, float landing, double duration, double param,
                             float start) const override {
        return cmd("toss " + std::to_string(unit) + " h" + Num(height) + " l" + Num(landing) + " d" +
                       Num(duration) + " p" + Num(param) + " s" + Num(start),
                   {unit});
    }
    Interface::node_ptr blur(int32_t unit, std::shared_ptr<void>) const override {
        return cmd("blur " + std::to_string(unit), {unit});
    }
    Interface::node_ptr hiscale(int32_t unit, std::shared_ptr<void>, float height, float scale) const override {
        return cmd("hiscale " + std::to_string(unit) + " h" + Num(height) + " x" + Num(scale), {unit});
    }
    // The last argument doesn't reach the text, so a test can't tell two values of it apart.
    Interface::node_ptr dynamic_combine(int32_t unit, int32_t race, int32_t d1, int32_t d2, int32_t partner,
                                        int32_t arg, double seconds, int32_t) const override {
        return cmd("dynamic " + std::to_string(unit) + " " + std::to_string(race) + " d" + std::to_string(d1) +
                       "/" + std::to_string(d2) + " " + std::to_string(partner) + " " + std::to_string(arg) + " " +
                       Num(seconds),
                   {unit});
    }
    Interface::node_ptr clear_radar_entry(int32_t entry) const override {
        return cmd("clear_radar " + std::to_string(entry));
    }
    Interface::node_ptr set_height(int32_t unit, double height) const override {
        return cmd("set_height " + std::to_string(unit) + " " + Num(height), {unit});
    }
    Interface::node_ptr erase_actor(int32_t unit) const override {
        return cmd("erase_actor " + std::to_string(unit), {unit});
    }
    Interface::node_ptr play_anime(int32_t unit, counted_string_t name, bool loop, double t) const override {
        return cmd("anime " + std::to_string(unit) + " " + (name.empty() ? "" : name.c_str()) +
                       (loop ? " loop" : "") + " " + Num(t),
                   {unit});
    }
    // Only the number of ids is logged. Which ids they are, and the list of pairs, stay out of the
    // text.
    Interface::node_ptr set_conditions(int32_t unit, std::vector<int32_t> ids,
                                       std::vector<std::pair<int32_t, float>>) const override {
        return cmd("set_conditions " + std::to_string(unit) + " n" + std::to_string(ids.size()), {unit});
    }
    Interface::node_ptr speak(std::shared_ptr<const std::vector<Interface::voice_entry>> voices,
                              std::set<int32_t>) const override {
        // Each voice adds its first and third values, so {1, 0, 2} reads as 1:2. The list must not
        // be null, and an empty one logs the bare word.
        std::string text = "speak";
        for (const auto& v : *voices) text += " " + std::to_string(v[0]) + ":" + std::to_string(v[2]);
        return cmd(text);
    }

    // What started, "time text" (the base's record, hidden by the log command).
    const std::vector<std::string>& lines() const { return FakeFacade::log; }

    std::map<std::string, std::array<double, 4>> marks;  // the user's animations by name
    mutable std::vector<std::string> asked;              // "unit name" of every mark lookup
    // Mutable, like the list above, because the overrides that fill them are const.
    mutable std::vector<std::weak_ptr<void>> core_weak;
};

}  // namespace quenlow::battle_testing
