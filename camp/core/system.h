// The camp's core: the "Camp" process and the scene core behind it.
//
// Whatever place is opened (a shop, the refinery, the rest camp, the dungeon's menus)
// runs as one process named "Camp" whose body owns a `system_t`: a scene core holding
// the game-data interface, the place, the three viewer parts the place makes and the
// observers of the active player. The camp is an overlay: it draws the process
// beneath it first and keeps that process (a scene's "Script" or the dungeon's
// "Battle") advancing through a `process_advancer_t`. The camp ends by itself when
// its last menu node has gone. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/advancer.h"
#include "engine/core.h"
#include "engine/suicider.h"

class CProcess;

namespace quenlow::process::immediate {
class process_t;
}

namespace quenlow::camp {

class io_t;
class system_t;
class base_viewer_t;
class balloon_viewer_t;

// Layout of the camp's viewers on the 1280 × 720 design screen, rounded half to even
// once (the menus place themselves).
struct camp_layout_t {
    float camp_line_height;
    float camp_panel_width;
    float camp_panel_left;
    float balloon_height;
    float balloon_width;
    float balloon_top;
    float balloon_left;
};
const camp_layout_t& camp_layout();

// Shared references to whatever a menu shows while it holds them (viewer pages,
// tokens, previews).
using parts_t = std::vector<std::shared_ptr<void>>;

// A detail part and whether the balloon's own backing goes with it.
struct part_request_t {
    std::shared_ptr<void> part;
    bool with_backing = false;
};

// Told when the active player changes while the camp is open.
class on_switch_player_t {
public:
    virtual ~on_switch_player_t() = default;
    virtual void on_switch_player(int32_t player_id) = 0;
};

// The place: what was opened, the parts it shows beside the menus and its first menu.
class facilitator_t {
public:
    virtual ~facilitator_t() = default;
    // The status block and the place's own part (money or youkon); none by default.
    virtual void make_status_part(std::shared_ptr<base_viewer_t>& out, system_t& system);
    virtual void make_place_part(std::shared_ptr<base_viewer_t>& out, system_t& system);
    // A balloon viewer for the system.
    virtual void make_balloon_part(std::shared_ptr<balloon_viewer_t>& out, system_t& system);
    // Opens the place's first menu.
    virtual void start(system_t& system) = 0;
    // The command menu shows help in the balloon.
    virtual bool shows_help() { return true; }

    bool drive_script = false;    // opened by a script (a scene lies beneath)
    bool outside_battle = false;  // opened outside the dungeon
    bool level_cap_flag = false;  // the status block shows the level cap
};

struct system_args_t {
    std::shared_ptr<facilitator_t> place;
    std::shared_ptr<io_t> io;
};

class system_t : public core::core_t {
public:
    system_t(const std::shared_ptr<system_t>& self, system_args_t args);
    ~system_t() override;

    // The camp is never sped up by the fast-forward key.
    double fast_forward_rate() override { return 1.0; }

    // Tells every live observer in list order; expired ones are dropped on the way.
    void notify_switch_player(int32_t player_id);
    // Appends the request's part (when any) and, when asked and a balloon exists, the
    // balloon's backing for detail parts.
    void add_detail_parts(parts_t& parts, const part_request_t& request);
    // A part a menu no longer shows: released with the core's next step or draw.
    void release_part(std::shared_ptr<void> part) {
        if (part) defer(std::move(part));
    }

    std::shared_ptr<io_t> io;
    std::shared_ptr<facilitator_t> place;
    io_t* io_raw = nullptr;
    facilitator_t* place_raw = nullptr;
    std::shared_ptr<base_viewer_t> status_part;
    std::shared_ptr<base_viewer_t> place_part;
    std::shared_ptr<balloon_viewer_t> balloon_part;
    std::vector<std::weak_ptr<on_switch_player_t>> switch_observers;
    bool closing = false;  // the camp is being taken down
};

// Keeps the process beneath the camp running: once per camp sub-step it updates the
// battle in place, or lifts the scene's "Script" process to the top for its update
// while the "Camp" process is inactive and the scene's script is held.
class process_advancer_t : public suicider::node_t, public advancer::node_t {
public:
    process_advancer_t(CProcess* driven, bool raise);
    void advance(const inputter::state_t& state) override;

    CProcess* process;
    bool raise_to_top;
};

// The process holder named "Camp" (at most one body).
process::immediate::process_t& camp_process();
// The system of the running camp, or null.
system_t* running_camp();

// Starts the "Camp" process over the place; -1 while a camp body exists, 0 when the
// camp could not be made, 1 when it runs.
int32_t start(std::shared_ptr<io_t> io, std::shared_ptr<facilitator_t> place);

// Plays a system sound by name; tests replace it.
void play_sound(const char* name);
inline std::function<void(const char* name)> sound_player;

}  // namespace quenlow::camp
