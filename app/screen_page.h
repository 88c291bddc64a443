// The screen settings page (dialog 129, the launcher's "環境設定" tab): screen mode,
// resolution and the display-mode lists behind it, the other screen options, the
// network switches and the pad group. Every change is written at once; there is no
// apply step. Until the launcher exists the page opens in a window of its own.
//
// The mode lists are built from what the video system reports of its adapters
// (`adapter_facts_t`), so that tests can give any set of adapters and modes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d/types.h"
#include "platform/input/device_types.h"

namespace platform::window {
class Window;
class DialogPage;
struct PageEvents;
}  // namespace platform::window

namespace quenlow::app {

struct display_mode_t {
    uint32_t width = 0, height = 0, refresh_rate = 0;
    platform::d3d::Format format = platform::d3d::Format::Unknown;
    uint32_t adapter = 0;
};

// One adapter as the video system reports it.
struct adapter_facts_t {
    platform::d3d::DisplayMode desktop;
    std::vector<platform::d3d::DisplayMode> modes;  // every mode of every format
    uint32_t monitor_width = 0, monitor_height = 0;
};
std::vector<adapter_facts_t> ReadAdapterFacts();

// The modes of at least 800 × 600 in the back-buffer format: windowed only adapter
// 0's, smaller than the reference in both directions and one per size; full screen
// every adapter's within its monitor.
std::vector<display_mode_t> BuildDisplayModeList(const std::vector<adapter_facts_t>& adapters,
                                                 const platform::d3d::DisplayMode& reference, bool windowed,
                                                 platform::d3d::Format back_buffer);
// Lower scale against 1280 × 720 first, then smaller, then lower refresh, then adapter.
bool CompareDisplayModes(const display_mode_t& a, const display_mode_t& b);
void SortDisplayModes(std::vector<display_mode_t>& modes);

// What the resolution box shows.
struct resolution_list_t {
    std::vector<display_mode_t> modes;
    std::vector<std::string> labels;  // UTF-8
    int selection = -1;
    uint32_t width = 0, height = 0;          // the screen size after the list's adjustments
    uint32_t refresh_rate = 0, adapter = 0;  // those of the stored mode, or of the one picked instead
    bool several_adapters = false;
    std::vector<display_mode_t> full_screen;  // every adapter's full-screen modes, sorted
};
// The resolution box for the stored screen size, refresh rate and adapter.
resolution_list_t BuildResolutionList(const std::vector<adapter_facts_t>& adapters, bool windowed,
                                      platform::d3d::Format back_buffer, uint32_t width, uint32_t height,
                                      uint32_t refresh_rate, uint32_t adapter);

// ---- the best mode ------------------------------------------------------------------------------
// The best of the sorted full-screen modes: the highest scale, then the tallest, the
// widest, the lowest adapter and the highest refresh rate. -1 for an empty list.
int BestModeIndex(const std::vector<display_mode_t>& full_screen);
// The adapter's best mode: its last one in the sorted list, else its desktop mode.
display_mode_t BestModeOfAdapter(const std::vector<adapter_facts_t>& adapters,
                                 const std::vector<display_mode_t>& full_screen, uint32_t adapter);
// The adapters that have full-screen modes, ascending.
std::vector<uint32_t> ModeAdapters(const std::vector<display_mode_t>& full_screen);
// Desktop composition can be switched off (the systems that had that switch).
bool CompositionSwitchable();

// ---- the pad group -------------------------------------------------------------------------------------
// One pad the list can offer: an XInput port (kind 2) or another game controller
// (kind 3, by its instance).
struct pad_entry_t {
    int kind = 0;
    uint32_t port = 0;
    bool connected = false;
    platform::input::guid_t instance;
    std::string name;  // UTF-8
    uint32_t joystick_id = 0;
};
// The four XInput ports, connected or not, then the other game controllers in the
// order they were attached (equal ids keep their enumeration order). A port whose
// state cannot be read at all is left out.
std::vector<pad_entry_t> ReadPadEntries();
struct pad_list_t {
    std::vector<std::string> labels;   // UTF-8
    std::vector<pad_entry_t> entries;  // one per label; kind 0 for "選択してください"
    int selection = -1;
};
// The stored identity (`identity_kind` 2: the port `identity_index`; 3: the instance
// in `identity_value`) selects its item, else "選択してください" is added and selected.
pad_list_t BuildPadList(const std::vector<pad_entry_t>& pads, int identity_kind, int32_t identity_index,
                        const std::array<uint8_t, 16>& identity_value);
// Stores the entry as "PadIdentity": a port as a number, a controller as its 16-byte
// instance. False (nothing written) for anything else.
bool WritePadIdentity(const pad_entry_t& entry);
// "PadState": 0 is written only over a stored value. 1 written, -255 nothing written.
int WritePadState(uint32_t value);

// For the launcher's settings tab: the page's controls, its events, and the mode
// lists and presentation parameters made from the stored settings before any page
// shows them.
void LayoutScreenSettingsPage(platform::window::DialogPage& page);
platform::window::PageEvents ScreenSettingsPageEvents();
void RefreshScreenControls(platform::window::DialogPage& page);
// The resolution box has no mode to offer: the game would not start well.
bool DisplayModeListEmpty();

}  // namespace quenlow::app
