// The recording facade of act_fixture.h with the commands of actors that come and
// go, markers, panels, overlays and log lines: each logs "time name args" when it
// starts. Hide requests keep their owners for the test to look at; the time stop
// hands a token to its callback; the actors named busy answer so.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/battle/act_fixture.h"

namespace quenlow::battle_testing {

// The set yields ids in ascending order, each with a leading space: {3, 1} gives " 1 3", and an
// empty set adds nothing to the command's name.
inline std::string Ids(const std::set<int32_t>& ids) {
    std::string text;
    for (int32_t id : ids) text += " " + std::to_string(id);
    return text;
}

// Each command is built by the inherited cmd from its log text and, where one is given, a list of
// units. Arguments left unnamed in a signature never reach the text, so a test can't check them
// here.
class PresentFacade : public FakeFacade {
public:
    using node_ptr = Interface::node_ptr;
    static std::string U(int32_t unit) { return std::to_string(unit); }
    // The fade kind is always written and the flags only when set: at_once with fade kind 2 gives
    // " at_once fade2". The owner is left out of the text and kept in a list instead.
    static std::string Request(const Interface::show_hide_request& r) {
        // The first operand must be a std::string, since two string literals can't be joined with
        // +.
        return std::string(r.at_once ? " at_once" : "") + (r.next_at_once ? " next" : "") + " fade" +
               std::to_string(r.fade_kind);
    }

    node_ptr make_show_actor_command(int32_t unit, Interface::show_hide_request request) const override {
        shown_owners.push_back(request.owner);
        return cmd("show " + U(unit) + Request(request), {unit});
    }
    node_ptr make_hide_actor_command(int32_t unit, Interface::show_hide_request request) const override {
        // The owner is stored when the command is made, before the command starts and logs its
        // line.
        hidden_owners.push_back(request.owner);
        return cmd("hide " + U(unit) + Request(request), {unit});
    }
    bool is_actor_busy(int32_t unit) const override { return busy.count(unit) != 0; }
    node_ptr set_actor_visible(int32_t unit, bool visible, bool immediate) const override {
        return cmd("visible " + U(unit) + (visible ? " on" : " off") + (immediate ? " now" : ""), {unit});
    }
    node_ptr erase_actor(int32_t unit) const override { return cmd("erase " + U(unit), {unit}); }
    node_ptr erase_actors_effect(int32_t unit, int32_t kind) const override {
        return cmd("erase_effect " + U(unit) + " " + U(kind), {unit});
    }
    node_ptr place_at(int32_t unit, float x, float y, float height) const override {
        return cmd("place_at " + U(unit) + " " + Num(x) + "," + Num(y) + " " + Num(height), {unit});
    }
    node_ptr fly(int32_t unit, stratum::cell_t cell, double seconds) const override {
        return cmd("fly " + U(unit) + " (" + U(cell.x) + "," + U(cell.z) + ") " + Num(seconds), {unit});
    }
    node_ptr set_height(int32_t unit, double height) const override {
        return cmd("height " + U(unit) + " " + Num(height), {unit});
    }
    node_ptr play_anime(int32_t unit, counted_string_t name, bool loop, double) const override {
        return cmd("anime " + U(unit) + " " + name.c_str() + (loop ? " loop" : ""), {unit});
    }
    // The partner appears in the text alone; the unit list names just the first actor.
    node_ptr begin_hug(int32_t unit, int32_t partner, bool flag) const override {
        return cmd("begin_hug " + U(unit) + " " + U(partner) + (flag ? " flag" : ""), {unit});
    }
    node_ptr end_hug(int32_t unit) const override { return cmd("end_hug " + U(unit), {unit}); }
    // Only the sizes are logged: two ids and one entry for unit 5 give "conditions 5 2/1".
    node_ptr set_conditions(int32_t unit, std::vector<int32_t> ids,
                            std::vector<std::pair<int32_t, float>> entries) const override {
        return cmd("conditions " + U(unit) + " " + U(static_cast<int32_t>(ids.size())) + "/" +
                       U(static_cast<int32_t>(entries.size())),
                   {unit});
    }
    node_ptr change_aura(int32_t unit, int32_t kind, float scale, bool flag) const override {
        return cmd("aura " + U(unit) + " " + U(kind) + " " + Num(scale) + (flag ? " on" : ""), {unit});
    }
    node_ptr modify_actor(int32_t unit, int32_t value, float scale, bool flag,
                          int32_t marker) const override {
        return cmd("modify " + U(unit) + " " + U(value) + " " + Num(scale) + (flag ? " flag" : "") + " m" +
                       U(marker),
                   {unit});
    }
    node_ptr set_footer(int32_t unit, counted_string_t text) const override {
        return cmd("footer " + U(unit) + " " + text.c_str(), {unit});
    }
    // Unlike the other actor commands above, this one passes no unit list to cmd.
    node_ptr look_at3(int32_t unit, stratum::cell_t cell, float, float) const override {
        return cmd("look_at3 " + U(unit) + " (" + U(cell.x) + "," + U(cell.z) + ")");
    }
    node_ptr discard_all(std::vector<std::shared_ptr<void>> held) const override {
        auto node = std::static_pointer_cast<fake_command_t>(cmd("discard_all " + U(int32_t(held.size()))));
        // The lambda holds its own copy of the references, so they are released when the command
        // runs and not when it is made. It must be mutable, because clear() changes that captured
        // copy.
        node->on_run = [held]() mutable { held.clear(); };
        return node;
    }
    node_ptr set_markers(std::set<int32_t> ids) const override { return cmd("set_markers" + Ids(ids)); }
    node_ptr reset_markers(std::set<int32_t> ids) const override { return cmd("reset_markers" + Ids(ids)); }
    node_ptr set_marker_blind(bool blind) const override { return cmd(blind ? "blind on" : "blind off"); }
    node_ptr set_marker_value(int32_t value) const override { return cmd("marker_value " + U(value)); }
    node_ptr update_markers() const override { return cmd("update_markers"); }
    node_ptr hide_marker(int32_t unit, std::weak_ptr<void> owner) const override {
        // Marker owners go into the same list as the owners of actor hide requests, in the order
        // the commands are made.
        hidden_owners.push_back(owner);
        return cmd("hide_marker " + U(unit));
    }
    node_ptr show_scope(int32_t key, std::weak_ptr<void>, bool flag) const override {
        return cmd("scope " + U(key) + (flag ? " flag" : ""));
    }
    // Only the number of cells is logged, not which cells they are.
    node_ptr touch_radar(std::vector<uint32_t> cells) const override {
        return cmd("radar " + U(static_cast<int32_t>(cells.size())));
    }
    node_ptr pop_hp(const stratum::both_edge_t& area, int32_t unit, double amount,
                    bool zero_as_damage) const override {
        return cmd("pop_hp " + U(unit) + " " + Area(area) + " " + Num(amount) +
                   (zero_as_damage ? " damage" : ""));
    }
    node_ptr set_pc_level(int32_t level) const override { return cmd("pc_level " + U(level)); }
    node_ptr set_valet_level(int32_t unit, int32_t level) const override {
        return cmd("valet_level " + U(unit) + " " + U(level));
    }
    node_ptr pop_level_up(const stratum::both_edge_t&, int32_t unit, bool flag) const override {
        return cmd("level_up " + U(unit) + (flag ? " flag" : ""));
    }
    node_ptr add_valet_cockpit(int32_t unit, int32_t race, int32_t level, double hp, double max_hp, int32_t,
                               bool) const override {
        return cmd("cockpit " + U(unit) + " " + U(race) + " " + U(level) + " " + Num(hp) + "/" + Num(max_hp));
    }
    // The " skip?" suffix says that a skip pointer was passed; the value it points to is not read.
    node_ptr log_guarded(uint64_t serial, counted_string_t text, std::shared_ptr<bool> skip,
                         std::weak_ptr<void>) const override {
        return cmd("log " + std::to_string(serial) + " " + text.c_str() + (skip ? " skip?" : ""));
    }
    // A null list is logged as -1, which keeps it apart from an empty one, logged as 0.
    node_ptr speak(std::shared_ptr<const std::vector<Interface::voice_entry>> entries,
                   std::set<int32_t>) const override {
        return cmd("speak " + U(entries ? static_cast<int32_t>(entries->size()) : -1));
    }
    node_ptr show_alert(bool on, bool) const override { return cmd(on ? "alert on" : "alert off"); }
    node_ptr show_loss(bool on, bool at_once) const override {
        return cmd(std::string(on ? "loss on" : "loss off") + (at_once ? " at once" : ""));
    }
    node_ptr the_world(std::function<void(std::shared_ptr<const void>)> callback) const override {
        auto node = std::static_pointer_cast<fake_command_t>(cmd("the_world"));
        // The callback gets the token when the command runs. The lambda reads it through this, so
        // the facade must still be alive then, and a token replaced in the meantime is the one
        // handed over.
        node->on_run = [this, callback] { callback(world_token); };
        return node;
    }

    // Filled by the test; a unit not in the set is reported as idle.
    std::set<int32_t> busy;
    // Mutable because the overrides that append to it are const. The weak references don't prolong
    // an owner's life, so a test can see whether the owner is still there.
    mutable std::vector<std::weak_ptr<void>> hidden_owners;
    // The facade keeps its own reference, so the token outlives the callback's copy and a test can
    // tell from the use count whether that copy is still held.
    std::shared_ptr<const void> world_token = std::make_shared<int>(0);
};

}  // namespace quenlow::battle_testing
