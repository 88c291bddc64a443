// Floor devices set off by the player: traps run their skill, portals ask whether to
// go on and, confirmed, end the battle with the portal's result.
#include <functional>
#include <utility>

#include "battle/base/logic_serial.h"
#include "battle/screen/controller_helpers.h"
#include "battle/screen/lower_notes.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/record_layout.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_walk.h"
#include "data/btConfig.h"
#include "data/formulas.h"
#include "data/game_data.h"
#include "data/items.h"
#include "data/passives.h"
#include "data/record_tables.h"
#include "engine/core.h"
#include "engine/driver.h"
#include "engine/pre_shared.h"
#include "olib/checked_format.h"

namespace quenlow::battle {

namespace {

constexpr int32_t kSealedMessage = 299;
constexpr int32_t kProtectedMessage = 149;
constexpr int32_t kAvoidedMessage = 150;
constexpr int32_t kAvoidConfig = 29;
constexpr int32_t kAvoidEffect = 13;
constexpr int32_t kProtectEffect = 70;
constexpr int32_t kExitTexts[2] = {42, 43};
constexpr int32_t kExitAnimation = 8;

// These codes have the top bit set, so as int32_t they are negative (0x80000003 becomes
// -2147483645); ask_portal compares them with the signed number of the device.
constexpr int32_t kExitCode = static_cast<int32_t>(0x80000003u);
constexpr int32_t kRetreatCode = static_cast<int32_t>(0x80000007u);
constexpr int32_t kRescueCode = static_cast<int32_t>(0x80000008u);

// A command that runs a function when it starts.
class call_node_t : public driver::node_t, public driver::has_on_drive_t {
public:
    explicit call_node_t(std::function<void()> function) : function_(std::move(function)) {}
    bool on_drive() override {
        // The node finishes on its first drive, so it adds no time of its own to a chain; the work
        // is done in on_start.
        finish();
        return true;
    }

protected:
    void on_start() override {
        // The function is moved out before it is called, so it runs at most once and its captures
        // are released right after the call, not when the node is destroyed.
        if (function_) std::exchange(function_, {})();
    }

private:
    std::function<void()> function_;
};

// Every variant of a group-2 message, filled with a name (0: none), into the lines.
void append_message(std::vector<std::string>& lines, int32_t id, int32_t name_id) {
    const int32_t variants = bt_variant_count(id);
    for (int32_t i = 0; i < variants; ++i) {
        bt_text_message_t message = get_bt_plain_text(id, i);
        if (name_id != 0) message.fill_name(name_id);
        const counted_string_t line = message.to_narrow();
        // A variant that comes out empty is dropped, so an id without text adds no line.
        if (line.length() != 0) lines.emplace_back(line.c_str(), line.length());
    }
}

std::string text_of(int32_t group, int32_t id) {
    const counted_string_t& text = get_bt_text(group, id);
    return std::string(text.c_str(), text.length());
}

// The sum of value times factor over the unit's passives of the kind.
double effect_sum(const unit::unit_t& unit, int32_t kind) {
    double sum = 0.0;
    // A passive of value 0.1 with a count of 3 adds about 0.3; a unit without passives of the kind
    // gives 0.
    for (const auto& [record, count] : unit.passive_effects_of(kind))
        sum += static_cast<double>(static_cast<float>(static_cast<uint32_t>(count)) * record->value());
    return sum;
}

// Whether an avoidable trap goes off: the configured avoidance, then the party's
// passives that draw it back onto the unit (positive) or away (negative).
bool avoidable_trap_triggers(battle_system_t& system, const unit::unit_t& unit) {
    Xorshift::xorshift_t<64>& engine = system.state.rng_bomb;
    const double p = config_table_get_double(kAvoidConfig, 0.0);
    // True when the avoidance roll is lost, that is, when the trap would go off before any passive
    // is considered.
    const bool failed = !data::xorshift64_chance(engine, p);
    double s = effect_sum(unit, kAvoidEffect);
    unit::visit_each_valet(system, [&](unit::valet_unit_t& valet) { s += effect_sum(valet, kAvoidEffect); });
    // A second roll is drawn only when it can change the answer, so the number of draws taken from
    // rng_bomb varies. With p = 0.3 the trap goes off in 70% of cases; s = 0.2 gives the avoided
    // 30% another chance and makes it 76%, while s = -0.2 lets a fifth of the 70% escape and
    // leaves 56%.
    if (s > 0.0) return failed || data::xorshift64_chance(engine, s);
    if (s < 0.0) return failed && !data::xorshift64_chance(engine, -s);
    return failed;
}

// Uses up one protective item the unit's kind-70 passives name; the item's id, or 0.
int32_t spend_protective_item(unit::unit_t& unit) {
    data::item_list_t& items = data::game_data().items;
    for (const auto& [record, count] : unit.passive_effects_of(kProtectEffect)) {
        const int32_t id = record->parameter(0);
        const std::vector<data::item_t>& entries = items.entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            const data::item_t& entry = entries[i];
            // Equipment that is worn and bound cannot be spent; the search goes on to the next
            // entry with the same id.
            if (entry.id != id || entry.is_equipped_and_bound()) continue;
            std::vector<data::item_t>& list = items.modify_entries();
            data::item_t& item = list[i];
            // Only a stack of two or more survives the use. Equipment and a last piece leave the
            // list as whole entries.
            if (!item.is_equipment() && item.stack > 1) {
                --item.stack;
            } else {
                // Worn equipment loses its owner and the party's passives are invalidated before
                // the entry goes; the caches of the unit are dropped after the erase because its
                // passives may have come from that entry.
                if (item.is_equipment() && item.owner != 0) {
                    item.owner = 0;
                    data::invalidate_party_passives();
                }
                items.erase(static_cast<int32_t>(i));
                data::invalidate_party_passives();
                unit.drop_battle_caches();
            }
            // Leaving at once matters: the erase and the invalidation may have changed the lists
            // that both loops are walking.
            return id;
        }
    }
    return 0;
}

}  // namespace

// Works in a fixed order: early refusals, the avoidance and protection checks, the presentation,
// removal or reveal of the device, and last the skill and the portal question. device_kind steers
// that last part: 1 runs the skill, 2 and 3 ask the portal question, 4 does both, and 0 does
// neither. The result tells the caller whether the device acted or was sealed, whether to stop,
// which chain to continue and which window is open.
lower_result_t main_t::activate_device(unit::ltrap_t& device, unit::unit_t* unit, lower_notes_t& notes) {
    lower_result_t result;
    const info::unitinf_t* record = device.data();
    if (record == nullptr) return result;
    int32_t device_kind = record_sub_kind(*record);
    if (device_kind == 5) return result;
    const Interface::interface_t* f = screen_facade();
    const int32_t trap_kind = record->kind();
    const uint32_t flags = record->unit_flags();

    // While the floor event's stw is set, every trap kind but 3 only plays a sound and adds the
    // sealed message. acted stays false, which use_foot_trap turns into a refusal.
    if (system->floor_event.stw && trap_kind != 3) {
        if (f != nullptr) {
            f->get_sub_container()->push(f->play_se_cstr("se001", 1.0f));
            result.chain = f->get_sub_container()->after_all();
        }
        append_message(notes.lines, kSealedMessage, record->game_id());
        result.sealed = true;
        return result;
    }
    result.acted = true;

    bool acts = true;
    int32_t balloon = 0;
    double wait = 0.0;
    int32_t motion = record->read_i32(24);
    int32_t singly = record->read_i32(28);
    // The two ways to escape the trap differ in what is shown: an avoided trap also loses its
    // motion and single effect, while a trap stopped by a protective item keeps both. Either way
    // device_kind becomes 0, so neither the skill nor the portal follows. Protection is tried only
    // after avoidance has failed, so no item is spent on a trap that missed.
    if (trap_kind == 4 && unit != nullptr) {
        if (!avoidable_trap_triggers(*system, *unit)) {
            acts = false;
            device_kind = motion = singly = 0;
            balloon = 13;
            append_message(notes.lines, kAvoidedMessage, 0);
        } else if (unit->has_passive_effect(kProtectEffect)) {
            // A passive of the kind is not enough: without a matching item to spend the trap goes
            // off as usual.
            if (const int32_t item = spend_protective_item(*unit); item != 0) {
                acts = false;
                device_kind = 0;
                balloon = 14;
                append_message(notes.lines, kProtectedMessage, item);
            }
        }
    }
    // The wait takes effect only in the single-effect branch below; a portal without that effect
    // shows the balloon and does not pause.
    if ((device_kind == 2 || device_kind == 3 || device_kind == 4) && (flags & kDevicePortalPause) != 0) {
        wait = 0.8;
        balloon = 13;
    }

    // The presentation: reaction, balloon, single effect, then the device itself.
    Interface::node_ptr chain = f != nullptr ? f->get_sub_container()->after_all() : nullptr;
    // The chain moves on to the node just pushed, so the steps play one after another; without a
    // chain, or for a null node, nothing happens.
    auto push = [&](Interface::node_ptr node) {
        if (chain && node) chain = chain->push(std::move(node));
    };
    const int32_t unit_id = unit != nullptr ? unit->id : 0;
    if (motion != 0 && unit != nullptr && screen_services().reaction_motion) {
        // The reaction takes the place of the chain's start instead of being pushed, so everything
        // that follows hangs behind the motion.
        if (Interface::node_ptr node = screen_services().reaction_motion(*unit, motion)) chain = node;
    }
    if (f != nullptr && balloon != 0 && unit != nullptr)
        push(f->speak_subject({{unit->race_id(), 0, balloon}}, {}));
    if (f != nullptr && singly != 0 && unit != nullptr) {
        // The token ties the two containers together: the main one receives a watch on it, and the
        // chain lets go of it only after the effect and the wait have been played.
        auto token = std::make_shared<int32_t>(0);
        f->get_main_container()->push(f->make_wait_watch(token));
        push(f->play_singly(singly, unit->area(), unit_id, unit->area()));
        push(f->wait_time(wait));
        push(f->discard(std::move(token)));
    }
    // Removal excludes the reveal. The object leaves the index before its skill runs, and the code
    // below goes on using it through the caller's reference.
    if ((flags & kDeviceRemove) != 0) {
        if (f != nullptr) push(f->erase_actor(device.id));
        system->lowers_index.remove_object(device.id);
        system->lowers_index.bump_revision();
    } else if ((flags & kDeviceReveal) != 0) {
        device.ext = 0;
        if (f != nullptr) push(f->set_actor_visible(device.id, true, false));
    }
    // The portal's sound and drop motion are pushed later and are not part of the chain handed
    // back here.
    result.chain = chain;

    auto run_skill = [&] {
        const int32_t skill_id = record->game_id();
        const info::skillinf_t* skill = find_skillinf(&skill_id);
        if (skill == nullptr || unit == nullptr || !screen_services().run_device_skill) return;
        act::order_list_t orders;
        const int32_t outcome = screen_services().run_device_skill(device, *skill, *unit, orders);
        // The collected lines go into the orders and are then cleared, so that a caller who
        // flushes the notes afterwards does not print them a second time.
        if (!orders.empty()) {
            auto position = orders.begin();
            make_log_orders(notes.lines, orders, position, notes, nullptr);
            notes.lines.clear();
            emit_orders(std::move(orders));
        }
        if (outcome < 0) result.stop = true;
    };
    if (device_kind == 1 || device_kind == 4) run_skill();
    if ((device_kind == 2 || device_kind == 3 || device_kind == 4) && acts) {
        // The kind is read from the record again; kinds 3 and 4 end the regard and play the drop
        // before the question, kind 2 goes straight to it.
        const int32_t own_kind = record_sub_kind(*record);
        if ((own_kind == 3 || own_kind == 4) && f != nullptr && unit != nullptr) {
            push(f->end_regard());
            push(f->play_se_cstr("sc183", 1.0f));
            if (screen_services().drop_motion) push(screen_services().drop_motion(unit_id));
        }
        result.window = ask_portal(device, unit, device_kind, notes);
    }
    return result;
}

std::weak_ptr<void> main_t::ask_portal(unit::ltrap_t& device, unit::unit_t* unit, int32_t device_kind,
                                       lower_notes_t& notes) {
    // The value is written on each call, so a 1 left by an earlier kind-4 device does not carry
    // over.
    data::set_ivalue(22, device_kind == 4 ? 1 : 0);
    const bool exit = device_kind == 3 || device_kind == 4;
    const int32_t code = device.no;
    // The window's callback can outlive the battle, so it holds the system weakly and does nothing
    // once the system is gone.
    const std::weak_ptr<core::core_t> weak_system = static_cast<core::core_t*>(system)->_weak_this;
    const int32_t unit_id = unit != nullptr ? unit->id : 0;
    // The battle ends with the portal's result; an earlier result stays.
    auto finish = [weak_system, exit, unit_id, code] {
        const auto owner = std::dynamic_pointer_cast<battle_system_t>(weak_system.lock());
        if (!owner) return;
        const Interface::interface_t* f = screen_facade();
        if (exit && unit_id != 0 && f != nullptr) {
            auto token = std::make_shared<int32_t>(0);
            f->get_main_container()->push(
                f->play_anime_state_tracked(unit_id, kExitAnimation, token, nullptr));
            // The system keeps the token, so the tracked animation is not released when this
            // function returns.
            owner->held_tokens.push_back(std::move(token));
        }
        // -1 means that no result has been written yet; only then is kind 4 stored with the
        // device's number as its value.
        if (data::get_result_section().result == -1) {
            data::battle_result_t& result = data::modify_result_section();
            result.result = 4;
            result.value = code;
        }
    };

    std::shared_ptr<void> window;
    if (!exit) {
        // Picks the texts by code: the exit and retreat codes use 36 and 37 with message 177, the
        // rescue code 38 and 39 with message 216, any other code 34 and 35 with message 176. An
        // empty second text is replaced by text 15.
        const int32_t variant = code == kExitCode || code == kRetreatCode ? 1 : 0;
        const bool rescue = code == kRescueCode;
        const std::string first = text_of(0, rescue ? 38 : 34 + 2 * variant);
        std::string second = text_of(0, rescue ? 39 : 35 + 2 * variant);
        if (second.empty()) second = text_of(0, 15);
        const int32_t message = rescue ? 216 : 176 + variant;
        if (screen_services().query_box) {
            window = screen_services().query_box(first, second, [finish](bool yes) {
                // Declining writes nothing, and the battle goes on.
                if (!yes) return;
                const Interface::interface_t* f = screen_facade();
                if (f == nullptr) {
                    finish();
                    return;
                }
                // The result is written behind everything already queued in the main container, so
                // pending motions play before the battle ends.
                auto node = f->get_main_container()->after_all();
                node->push(make_pre_shared<call_node_t>(finish));
            });
        }
        if (window) append_message(notes.lines, message, 0);
    } else {
        // The exit's question names the device through a data template: checked.
        std::string text;
        const counted_string_t name = device.base_name();
        // A template that does not fit one string argument gives an empty text, not a wrong format
        // call.
        if (!checked_format(text, text_of(0, kExitTexts[0]).c_str(), "s", name.c_str())) text.clear();
        review_open_t pose = [unit_id](const std::shared_ptr<void>& review) {
            const Interface::interface_t* f = screen_facade();
            if (f == nullptr || unit_id == 0) return;
            auto token = std::make_shared<int32_t>(0);
            f->get_main_container()->push(
                f->play_anime_state_tracked(unit_id, kExitAnimation, token, nullptr));
            auto tail = f->get_main_container()->after_all();
            // The pose lasts as long as the review box is watched; without a box the wait is zero
            // and the token is released at once.
            tail = tail->push(review ? f->make_wait_watch(review) : f->wait_time(0.0));
            tail->push(f->discard(std::move(token)));
        };
        window = open_review_box(text, text_of(0, kExitTexts[1]), finish, pose);
    }
    // When no window could be opened the portal acts as if it had been confirmed, so the player is
    // not left standing on a device that never answers.
    if (!window) {
        finish();
        return {};
    }
    // The review box registered itself with the core and played its sound already.
    if (exit) {
        open_windows.push_back(window);
    } else {
        track_window(window);
    }
    return window;
}

}  // namespace quenlow::battle
