/*
 * Turns the battle system's presentation calls into facade nodes and queues them on the facade's
 * main or sub container, where driving the containers plays them. Some calls skip the queues and
 * act at once on the facade, its implement object or the cockpit. The second half fills service
 * slots of other modules at start-up; those slots look up the running battle's facade when called,
 * through `current_facade`, and so outlive single battles. The facade itself is made per battle by
 * the `make_presentation` slot, which also ties the markers and the radar to that battle's floor
 * before the presentation takes ownership.
 */
#include "battle/hud/battle_presentation.h"

#include <algorithm>

#include "battle/actors/actor.h"
#include "battle/actors/arrow.h"
#include "battle/actors/facade.h"
#include "battle/actors/footer.h"
#include "battle/actors/footer_gauges.h"
#include "battle/actors/panel_commands.h"
#include "battle/base/emission_service.h"
#include "battle/hud/battle_view_services.h"
#include "battle/hud/click_wait.h"
#include "battle/hud/cockpit.h"
#include "battle/hud/widgets_drawer.h"
#include "battle/screen/range_preview.h"
#include "battle/screen/screen_services.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/rogue_map.h"
#include "battle/system/battle_services.h"
#include "battle/system/battle_system.h"
#include "effects/basic/screen_fade.h"

namespace quenlow::Interface {

namespace {

// The darkness in percent of every figure's round shadow.
constexpr double kFigureShadowDarkness = 100.0;

// The battle system holds this object as its `interface`, and `current_facade` recognises it there
// by its type. A presentation of another class therefore leaves the controller's slots without a
// facade.
class presentation_t : public battle::presentation_t {
public:
    explicit presentation_t(std::unique_ptr<facade_t> facade) : facade_(std::move(facade)) {}

    // The wait goes on the main container alone; nodes on the sub container are not held back by
    // it.
    void wait_time(double seconds) override {
        facade_->get_main_container()->push(facade_->wait_time(seconds));
    }
    void wait_drive(std::function<void()> function) override { facade_->wait_drive(std::move(function)); }
    // The reference is handed to a node placed behind `after_all` of the sub container instead of
    // being dropped here, so the object can outlast the nodes queued before it.
    void discard(std::shared_ptr<void> held) override {
        facade_->get_sub_container()->after_all()->push(facade_->discard(std::move(held)));
    }
    // Both containers must have run out: a caption or camera node left on the sub container keeps
    // the driver busy even when the main one is empty.
    bool driver_empty() override {
        return facade_->get_main_container()->detail->empty() &&
               facade_->get_sub_container()->detail->empty();
    }
    // Both containers get the same time step, the main one first. Skipping one would stall its
    // nodes and keep `driver_empty` false.
    void advance_driver(double seconds) override {
        facade_->get_main_container()->detail->drive_once(seconds);
        facade_->get_sub_container()->detail->drive_once(seconds);
    }
    // The slot belongs to the emission module and may be unset; the orders are then dropped
    // without an error.
    void emit_orders(const battle::act::order_list_t& orders) override {
        if (battle::act::emission_services().emit_orders)
            battle::act::emission_services().emit_orders(*facade_, orders);
    }
    // Started directly, not queued, so it does not wait for nodes already in the containers.
    void fade_in_floor(double seconds) override { CreateScreenFade(0xFF000000u, seconds, 0.0, 0.0); }
    void show_caption(const std::string& text, std::weak_ptr<void> owner) override {
        facade_->get_sub_container()->push(
            facade_->show_caption(counted_string_t::from_std_string(text), std::move(owner), false));
    }
    void show_alert(bool on) override { main(facade_->show_alert(on, false)); }
    // Acts on the call itself, ahead of anything still queued. With no cockpit, or one of another
    // type, nothing happens.
    void open_radar(int32_t mode) override {
        if (auto cockpit = std::dynamic_pointer_cast<cockpit_t>(facade_->implement->cockpit))
            cockpit->open_radar(mode);
    }
    void regard_focus() override { facade_->get_sub_container()->push(facade_->regard_focus()); }
    void set_markers(const std::set<int32_t>& unit_ids) override { main(facade_->set_markers(unit_ids)); }
    // The three present values go first and the three maxima second, each in the order HP, MP, TP.
    // The panels are made at once, without a node.
    void make_player_panels(const panel_values_t& v) override {
        auto* cockpit = dynamic_cast<cockpit_t*>(facade_->implement->cockpit.get());
        if (!cockpit) return;
        cockpit->create_panels(v.unit_record, v.level, {v.hp, v.mp, v.tp}, {v.hp_max, v.mp_max, v.tp_max},
                               v.floor_number);
    }
    // The value is queued ahead of the marker update on the same container, so the update finds
    // the new value. Swapping the two would leave the markers drawn with the old one.
    void set_marker_value(uint32_t value) override {
        main(facade_->set_marker_value(static_cast<int32_t>(value)));
        main(facade_->update_markers());
    }
    void set_focus(int32_t unit_id) override { main(facade_->set_focus(unit_id)); }
    void set_mp(int32_t mp, int32_t mp_max) override {
        facade_->get_sub_container()->push(make_set_mp_command(*facade_, mp, mp_max, false));
    }
    void flash_mp_pip(int32_t index) override {
        facade_->get_sub_container()->push(facade_->flash_mp_pip(index));
    }
    void play_se(const char* name, float) override { play_hud_sound(name); }
    void set_dp(int32_t dp) override { main(facade_->set_dp(dp, false)); }
    void relocate_valets() override { main(facade_->relocate_valets()); }
    void set_miasma(int32_t stage, bool restoring) override {
        facade_->get_main_container()->push(facade_->set_miasma(stage, restoring));
    }
    void log(const std::string& text, uint64_t serial) override {
        facade_->get_main_container()->push(facade_->log(serial, counted_string_t::from_std_string(text)));
    }

    // ---- actors of the battle's objects: one container keeps a new actor ahead of
    // everything queued for it afterwards.
    void add_actor(const battle::actor_description_t& description, int32_t) override {
        main(facade_->add_actor(make_unit_actor_init(description)));
    }
    // `second` picks the container. The hide and the attach are chained to the creation's own
    // node, not queued beside it, so they find the actor whichever container is used. `holder` is
    // passed on twice and must not be moved into the first call.
    void add_hidden_actor(const battle::actor_description_t& description, int32_t, std::weak_ptr<void> holder,
                          uint8_t detail, bool second) override {
        const auto& container = second ? facade_->get_sub_container() : facade_->get_main_container();
        // Hidden, and kept off the radar, while the holder lives.
        container->push(facade_->add_actor(make_unit_actor_init(description)))
            ->push(facade_->hide_actor(description.unit_id, holder, true, detail != 0, -1))
            ->push(facade_->attach_to_actor(description.unit_id, holder));
    }
    void erase_actor(int32_t unit_id) override { main(facade_->erase_actor(unit_id)); }
    void hide_actor_while(int32_t unit_id, std::weak_ptr<void> holder, uint8_t detail) override {
        main(facade_->hide_actor(unit_id, std::move(holder), true, detail != 0, -1));
    }
    void show_actor(int32_t unit_id, std::weak_ptr<void> holder) override {
        main(facade_->show_actor(unit_id, std::move(holder), true, false, -1));
    }
    void set_actor_visible(int32_t unit_id, bool shown) override {
        main(facade_->set_actor_visible(unit_id, shown, true));
    }
    void preload_actor(int32_t race) override { facade_->implement->preload_puppet(race); }
    void modify_actor(int32_t unit_id, int32_t look, float scale, bool flag) override {
        main(facade_->modify_actor(unit_id, look, scale, flag, 0));
    }
    // The facade is given the carried unit first, the reverse of this call's order. Both are plain
    // integers, so the compiler would not notice a mix-up.
    void hug_actor(int32_t carrier, int32_t carried) override { main(facade_->hug_actor(carried, carrier)); }
    void end_hug_of(int32_t unit_id) override { main(facade_->end_hug_of(unit_id)); }
    void set_conditions(int32_t unit_id, const std::vector<int32_t>& ids,
                        const std::vector<int32_t>&) override {
        main(facade_->set_conditions(unit_id, ids));
    }
    // `scale` and `on` change places on the way to the facade. A bool and a float convert into
    // each other silently, so keep the order with care.
    void change_aura(int32_t unit_id, int32_t kind, bool on, float scale) override {
        main(facade_->change_aura(unit_id, kind, scale, on));
    }
    // Behind everything the second container holds, every aura is brought to its end
    // state at once (after a restore).
    void fast_forward_auras() override { facade_->get_sub_container()->push(facade_->fast_forward_auras()); }
    void set_footer(int32_t unit_id, const std::string& text) override {
        main(facade_->set_footer(unit_id, counted_string_t::from_std_string(text)));
    }
    // The maximum arrives before the present HP but is handed on after it: a call with hp_max 80
    // and hp 20 reaches the facade as 20, 80.
    void set_footer_value(int32_t unit_id, const std::string& name, bool low, double hp_max,
                          double hp) override {
        main(facade_->set_footer_value(unit_id, counted_string_t::from_std_string(name), low ? 1 : 0, hp,
                                       hp_max));
    }

    // ---- the party's panels
    void set_pc_hp(double hp, double hp_max, bool animate) override {
        // The facade's flag has the opposite sense, so `animate` true is passed as false.
        main(facade_->set_pc_hp(hp, hp_max, !animate));
    }
    void set_pc_gauge_value(int32_t race) override { main(make_set_pc_face_command(*facade_, race)); }
    void add_valet_cockpit(const battle::valet_panel_t& panel) override {
        main(facade_->add_valet_cockpit(panel.unit_id, panel.record_id, panel.level, panel.hp, panel.hp_max,
                                        panel.order, panel.order_flag));
    }
    void set_tp(int32_t tp, int32_t tp_max, int32_t unit_id) override {
        main(facade_->set_tp(tp, tp_max, unit_id));
    }

    // ---- the battle backup
    bool write_marker(tagged_writer_t& scope) override {
        // Written directly, not through a node: the caller's scope is borrowed by reference and
        // has to be filled before this returns.
        facade_->backup_markers(scope);
        return true;
    }
    std::set<int32_t> read_marker(const tagged_node_t& root) override {
        return facade_->restore_markers(root);
    }
    // The facade hands out handles to const while `keep` takes plain ones. The cast shares the
    // same ownership, so whoever stores the result keeps the handle alive. `keep` is moved into
    // the callback because it may be called after this function has returned.
    void restore_the_world(std::function<void(std::shared_ptr<void>)> keep) override {
        node_ptr stop = facade_->the_world([keep = std::move(keep)](std::shared_ptr<const void> handle) {
            if (keep && handle) keep(std::const_pointer_cast<void>(std::move(handle)));
        });
        // A null node means there is nothing to queue.
        if (stop) main(std::move(stop));
    }
    // A borrowed pointer, valid as long as this presentation lives.
    const interface_t* commands() const override { return facade_.get(); }

    facade_t& facade() { return *facade_; }

private:
    void main(node_ptr node) { facade_->get_main_container()->push(std::move(node)); }

    // Sole owner of the facade. Pointers from `commands`, `facade` and `current_facade` end with
    // it.
    std::unique_ptr<facade_t> facade_;
};

// What the dungeon screen's controller shows through the facade.
void install_controller_slots() {
    auto& slots = battle::screen_services();
    slots.pop_exclamation = [](stratum::cell_t cell) {
        if (facade_t* f = current_facade()) f->get_sub_container()->push(f->pop_exclamation(cell));
    };
    // Queued on the sub container, while the presentation's `set_conditions` uses the main one, so
    // the two do not share one call order.
    slots.set_conditions = [](int32_t unit, const std::vector<int32_t>& conditions) {
        if (facade_t* f = current_facade()) f->get_sub_container()->push(f->set_conditions(unit, conditions));
    };
    slots.facade = []() -> const interface_t* { return current_facade(); };
    // Updates the markers on the spot; `set_marker_value` queues a node for the same purpose.
    slots.update_markers = [] {
        if (facade_t* f = current_facade(); f != nullptr && f->implement != nullptr)
            f->implement->update_markers();
    };
    // A unit leaving through an exit falls into the pit at the ordinary rate.
    slots.drop_motion = [](int32_t unit) -> node_ptr {
        facade_t* f = current_facade();
        return f != nullptr ? f->drop(unit, 1.0) : nullptr;
    };
    slots.log = [](uint64_t serial, const std::string& line) {
        if (facade_t* f = current_facade())
            f->get_main_container()->push(f->log(serial, counted_string_t::from_std_string(line)));
    };
    // The range preview's arrow: its third value is the arrow's arc height.
    battle::preview_services().make_arrow = [](const std::array<float, 3>& start,
                                               const std::array<float, 3>& end,
                                               float scale) -> std::shared_ptr<void> {
        facade_t* f = current_facade();
        if (f == nullptr) return nullptr;
        return f->make_arrow({start[0], start[1], start[2]}, {end[0], end[1], end[2]}, scale);
    };
}

// The whole-floor reveal of the markers and the radar's map are the battle's floor's.
void install_floor_reveal(facade_t& facade, battle::battle_system_t& system) {
    battle::battle_system_t* owner = &system;
    marker_book_t& book = facade.implement->markers;
    book.floor_reveal = [owner](bool reveal) {
        stratum::floor_t* floor = owner->floor;
        if (floor == nullptr || floor->rogue == nullptr) return;
        if (reveal) {
            floor->radar_accessor.radar_reveal_all();
            return;
        }
        // Undoing the reveal clears this one bit in each cell and leaves the other flags as they
        // were. The bit is mere data, so the radar is redrawn afterwards to show the change.
        for (auto& cell : floor->rogue->cells) cell.flags &= ~stratum::kRadarRevealed;
        floor->rogue->RedrawRadar();
    };
    book.redraw_radar = [owner] {
        if (owner->floor != nullptr && owner->floor->rogue != nullptr) owner->floor->rogue->RedrawRadar();
    };
    // The cockpit gets a function, not a floor, and so sees the floor of the moment it asks.
    if (auto cockpit = std::dynamic_pointer_cast<cockpit_t>(facade.implement->cockpit))
        cockpit->floor_source = [owner] { return owner->floor; };
}

}  // namespace

// A null `interface` and one of another class both come out of the cast as null. The pointer is
// borrowed from the running battle, so fetch it anew for each use and do not store it.
facade_t* current_facade() {
    battle::battle_system_t* system = battle::battle_system();
    auto* presentation = system != nullptr ? dynamic_cast<presentation_t*>(system->interface.get()) : nullptr;
    return presentation != nullptr ? &presentation->facade() : nullptr;
}

// Copies the description into a fresh record. Numeric flags become bools by comparison with zero,
// so any non-zero value counts as set.
std::shared_ptr<unit_actor_init_t> make_unit_actor_init(const battle::actor_description_t& d) {
    auto init = std::make_shared<unit_actor_init_t>();
    init->unit = d.unit_id;
    init->record_key = d.appearance;
    init->marker_kind = d.actor_kind;
    init->lies_on_floor = d.lies_on_floor;
    // The record word is the unit's width in cells; placement reads a word below 1 as 1.
    init->cells = std::max(1, d.record_word);
    // The shadow value is the round shadow's darkness in percent: the puppet draws one layer
    // per 255 of alpha it gives. The floor seed shares the description's slot but is no
    // darkness (a seed of 10^9 made millions of layers a frame), so every figure casts a
    // full shadow.
    init->shadow_value = kFigureShadowDarkness;
    init->size = d.scale;
    init->can_hide = d.shown != 0;
    init->unused_b = d.fade != 0;
    init->aura_code = d.aura_kind;
    init->aura_strength = d.aura_scale;
    init->cell = d.cell;
    init->direction = d.direction;
    init->other_byte = d.record_flag != 0;
    init->pause_group = d.enemy_flag != 0;
    return init;
}

// The class sits in the unnamed namespace, so other files can make one through this function
// alone. The facade must not be null, as the methods use it unchecked.
std::unique_ptr<battle::presentation_t> make_battle_presentation(std::unique_ptr<facade_t> facade) {
    return std::make_unique<presentation_t>(std::move(facade));
}

// Lends the footer's number to the panels' rolling code: the three fields are copied into a
// temporary value, advanced by one step and copied back. The target is not written back, so it
// stays as the number's owner set it.
void install_footer_roll() {
    footer_roll_service() = [](rolling_number_t& number, double step) {
        // Made anew for each step, so nothing but the shown value and the moving flag carries over
        // to the next.
        display_value_t value;
        value.target = number.target;
        value.shown = number.shown;
        value.moving = number.rolling;
        value.approach_display_value(step);
        number.shown = value.shown;
        number.rolling = value.moving;
    };
}

// Fills slots and makes no facade yet. It has to run before the first battle asks for its
// presentation, because `make_presentation` is set here.
void install_battle_presentation() {
    install_footer_roll();
    // The loss overlay hides the footers' gauges while it holds its token.
    footer_gauge_suppression() = [](implement_t& implement, std::weak_ptr<void> holder) {
        suppress_footer_gauges(implement, holder);
    };
    install_cockpit();
    install_controller_slots();
    install_controller_commands();
    install_battle_view_services();
    battle::battle_services().make_presentation =
        [](battle::battle_system_t& system) -> std::unique_ptr<battle::presentation_t> {
        // Both arguments are the same battle system, seen as two of its bases.
        auto facade =
            make_facade(static_cast<core::core_t*>(&system), static_cast<core::has_adv_t*>(&system));
        // Must come before the move below, after which `facade` is null and can no longer be
        // dereferenced.
        install_floor_reveal(*facade, system);
        return make_battle_presentation(std::move(facade));
    };
}

}  // namespace quenlow::Interface
