/*
 * Connects the scene scripts to the save slots, the screen mode and the variable viewer by filling
 * two tables of callbacks. The callbacks read the main window and the graphics object when they
 * are called, not when they are installed, so each call sees the current state and has to cope
 * with either being absent.
 */
#include "app/system_script_link.h"

#include "app/settings.h"
#include "app/shell_state.h"
#include "app/window_placement.h"
#include "graphics/d3d_app.h"
#include "platform/window/overlay/overlay.h"
#include "scenario/system_script.h"
#include "scenario/windows/variable_viewer.h"
#include "system/game_save.h"
#include "system/save_slot_files.h"
#include "system/save_slot_table.h"

namespace quenlow::app {

namespace system_script_link_local {

// The newest auto-save slot holding a save; the ring is looked for once.
int32_t LatestAutoSave() {
    system::save_state_t& state = system::SaveState();
    if (state.latest_auto_slot < 0) system::FindLatestAutoSave();
    const int32_t slot = state.latest_auto_slot;
    // A negative slot never reaches the record lookup, and a slot whose record holds no save is
    // reported as -1, just like no slot at all.
    const system::SaveSlotRecord* record = slot >= 0 ? system::SlotRecord(slot) : nullptr;
    return record && record->present ? slot : -1;
}

}  // namespace system_script_link_local

void InstallSystemScriptLink() {
    scenario::system_script_services_t& services = scenario::SystemScriptServices();
    services.latest_auto_save_slot = &system_script_link_local::LatestAutoSave;
    services.load_memory_variables = [] { return system::LoadGlobalData(); };
    // Without a graphics object the answer is "not full screen".
    services.is_full_screen = [] { return g_d3d_app && g_d3d_app->present.windowed == 0; };
    services.h_scene_skip = [] { return settings::HSceneSkip != 0; };
    services.toggle_screen = [] { SwitchScreenMode(); };
    // The variable viewer is a window over the game, offered only in a window.
    scenario::variable_viewer_link_t& viewer = scenario::VariableViewerLink();
    viewer.show = [](const std::string& title, std::vector<std::pair<std::string, float>> columns,
                     scenario::variable_viewer_link_t::rows_t rows, std::function<void()> closed) {
        // False tells the caller that no viewer was opened; this covers a missing window or
        // graphics object as well as full screen.
        if (!g_main_window || !g_d3d_app || g_d3d_app->present.windowed == 0) return false;
        platform::window::ShowListPanel(g_main_window,
                                        {title, std::move(columns), std::move(rows), std::move(closed)});
        // The panel is asked whether it is really shown, so the result does not merely assume that
        // the call above worked.
        return platform::window::ListPanelShown(g_main_window);
    };
    viewer.close = [] {
        if (g_main_window) platform::window::CloseListPanel(g_main_window);
    };
}

}  // namespace quenlow::app
