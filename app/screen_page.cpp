/*
 * Runs the launcher's screen, input and network settings page. The builder functions work on plain
 * facts about adapters and pads, and turn them into sorted, labelled lists with one row selected;
 * the functions in the local namespace put those lists into the controls. A command stores the
 * changed setting in memory and in the registry, and most then refresh their part of the page, so
 * that the controls show the settings as they came out. The last lists shown are kept in `g_list`
 * and `g_pads`, and a row number from a box means something only against them. The controls have
 * to be laid out before the page's events run.
 */
#include "app/screen_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/control_font.h"
#include "app/input_devices.h"
#include "app/online_account.h"
#include "app/presentation.h"
#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/ui_text.h"
#include "app/update_check.h"
#include "graphics/d3d_app.h"
#include "graphics/font_faces.h"
#include "graphics/settings.h"
#include "olib/registry_settings.h"
#include "olib/system_report.h"
#include "olib/url_codec.h"
#include "platform/input/input_system.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"

namespace quenlow::app {

namespace screen_page_local {

namespace d3d = platform::d3d;
namespace pw = platform::window;
namespace st = settings;

// How far a 1280 x 720 picture can be enlarged and still fit the mode, in ten-thousandths: 1920 x
// 1080 and 1920 x 1200 both give 15000, 1024 x 768 gives 8000 (its width decides). The whole
// number lets modes of the same scale compare as equal, so that the next criterion can decide
// between them.
int64_t ModeScale(const display_mode_t& m) {
    return static_cast<int64_t>(std::min(m.width / 1280.0, m.height / 720.0) * 10000.0);
}

// Only the bit count is wanted from FormatName. It starts at 0, so a format it sets no count for
// ranks below the others.
uint32_t FormatBits(d3d::Format format) {
    uint32_t bits = 0;
    FormatName(format, &bits);
    return bits;
}

// The page's resolution and pad lists, kept while the page is open.
resolution_list_t g_list;
pad_list_t g_pads;
// The resolution box's fixed-pitch face, so that its sizes stand in columns.
ControlFont g_resolution_font;

}  // namespace screen_page_local

// Gathers what the list builders need, so that they can work without a device. An adapter's
// position in the result is its adapter number.
std::vector<adapter_facts_t> ReadAdapterFacts() {
    namespace d3d = platform::d3d;
    std::vector<adapter_facts_t> facts;
    // Without a video system the result is empty, and the callers have to cope with that:
    // BuildResolutionList returns early, FullScreenStep leaves the size alone.
    if (!g_d3d_app || !g_d3d_app->direct3d) return facts;
    const d3d::Direct3D& direct3d = *g_d3d_app->direct3d;
    for (uint32_t adapter = 0; adapter < direct3d.GetAdapterCount(); ++adapter) {
        adapter_facts_t a;
        direct3d.GetAdapterDisplayMode(adapter, &a.desktop);
        // The desktop's current size is taken as the monitor's size; BuildDisplayModeList holds
        // the further adapters to it.
        a.monitor_width = a.desktop.width;
        a.monitor_height = a.desktop.height;
        // Both a 32-bit and a 16-bit format are read, whichever is in use now;
        // BuildDisplayModeList keeps the one that matches the back buffer.
        for (d3d::Format format : {d3d::Format::X8R8G8B8, d3d::Format::R5G6B5}) {
            const uint32_t count = direct3d.GetAdapterModeCount(adapter, format);
            for (uint32_t i = 0; i < count; ++i) {
                d3d::DisplayMode mode;
                if (d3d::Succeeded(direct3d.EnumAdapterModes(adapter, format, i, &mode)))
                    a.modes.push_back(mode);
            }
        }
        // An adapter without a single mode is still added, or the numbers of those after it would
        // shift.
        facts.push_back(std::move(a));
    }
    return facts;
}

// Filters the adapters' modes for one back buffer format. Full screen takes every adapter and
// keeps each refresh rate as its own entry; windowed takes only the first adapter and keeps each
// size once. The result is in the adapters' order, so callers sort it.
std::vector<display_mode_t> BuildDisplayModeList(const std::vector<adapter_facts_t>& adapters,
                                                 const platform::d3d::DisplayMode& reference, bool windowed,
                                                 platform::d3d::Format back_buffer) {
    std::vector<display_mode_t> list;
    // One adapter at most for a window, and none when the list is empty.
    const size_t count = windowed ? std::min<size_t>(1, adapters.size()) : adapters.size();
    for (size_t adapter = 0; adapter < count; ++adapter) {
        const adapter_facts_t& a = adapters[adapter];
        // Only the further adapters are held to their monitor's size; the first one offers all
        // that its driver lists.
        const bool limited = adapter != 0 && !windowed;
        for (const platform::d3d::DisplayMode& m : a.modes) {
            if (m.width < 800 || m.height < 600 || m.format != back_buffer) continue;
            if (windowed) {
                // A window must be smaller than the desktop both ways: on 1920 x 1080, 1600 x 900
                // stays, while 1920 x 1080 itself and 1600 x 1200 go.
                if (m.width >= reference.width || m.height >= reference.height) continue;
                // The driver lists a size once for each refresh rate. A window's row shows no
                // rate, so 1600 x 900 at 60 and at 75 Hz would look like two equal rows; the first
                // one is kept.
                const bool known = std::any_of(list.begin(), list.end(), [&](const display_mode_t& d) {
                    return d.width == m.width && d.height == m.height;
                });
                if (known) continue;
            } else if (limited && (m.width > a.monitor_width || m.height > a.monitor_height)) {
                continue;
            }
            list.push_back({m.width, m.height, m.refresh_rate, m.format, static_cast<uint32_t>(adapter)});
        }
    }
    return list;
}

// Orders modes from the lowest quality to the highest: colour depth, then scale, size, refresh
// rate and adapter. 1280 x 720 comes before 1280 x 800, since both have scale 10000 and the first
// is lower. BestModeOfAdapter relies on this ascending order.
bool CompareDisplayModes(const display_mode_t& a, const display_mode_t& b) {
    namespace l = screen_page_local;
    const uint32_t bits_a = l::FormatBits(a.format), bits_b = l::FormatBits(b.format);
    if (bits_a != bits_b) return bits_a < bits_b;
    const int64_t scale_a = l::ModeScale(a), scale_b = l::ModeScale(b);
    if (scale_a != scale_b) return scale_a < scale_b;
    if (a.width != b.width || a.height != b.height) {
        if (a.width < b.width || a.height < b.height) return true;
        if (b.width < a.width || b.height < a.height) return false;
    }
    if (a.width == b.width && a.height == b.height && a.refresh_rate != b.refresh_rate)
        return a.refresh_rate < b.refresh_rate;
    return a.adapter < b.adapter;
}

void SortDisplayModes(std::vector<display_mode_t>& modes) {
    // The rule is not a strict order for every pair (narrower but taller); a stable
    // insertion keeps the outcome the same on every standard library.
    for (size_t i = 1; i < modes.size(); ++i) {
        // A copy, because shifting the larger entries to the right overwrites slot i.
        const display_mode_t item = modes[i];
        size_t j = i;
        // An entry moves left only if it goes before its neighbour and the neighbour does not also
        // go before it. 1280 x 800 and 1400 x 720 share scale 10000 and each claims to come first
        // (one is narrower, the other lower), so they keep the order they came in.
        while (j > 0 && CompareDisplayModes(item, modes[j - 1]) && !CompareDisplayModes(modes[j - 1], item)) {
            modes[j] = modes[j - 1];
            --j;
        }
        modes[j] = item;
    }
}

// Makes the rows of the resolution box and finds the one for the stored size. If the stored mode
// is not on offer, the size, rate and adapter in the result are those of a substitute, so callers
// must go on with the result's values and not with the ones they passed in.
resolution_list_t BuildResolutionList(const std::vector<adapter_facts_t>& adapters, bool windowed,
                                      platform::d3d::Format back_buffer, uint32_t width, uint32_t height,
                                      uint32_t refresh_rate, uint32_t adapter) {
    resolution_list_t out;
    out.width = width;
    out.height = height;
    // With no adapters the result holds just the stored size: no modes and no labels.
    if (adapters.empty()) return out;
    const platform::d3d::DisplayMode desktop = adapters[0].desktop;
    // The stored adapter is gone, for instance an unplugged monitor. Its refresh rate is dropped
    // with it, and the 0 becomes the desktop's rate just below.
    if (adapter != 0 && adapter >= adapters.size()) {
        adapter = 0;
        refresh_rate = 0;
    }
    // A window lives on the first adapter and runs at the desktop's rate. In full screen a stored
    // rate of 0 stands for the desktop's rate.
    if (windowed) {
        adapter = 0;
        refresh_rate = desktop.refresh_rate;
    } else if (refresh_rate == 0) {
        refresh_rate = desktop.refresh_rate;
    }
    // The full-screen list is needed for a window too: it tells which sizes get the "no full
    // screen" note, whether there are several adapters, and what the best-mode button can choose
    // from.
    std::vector<display_mode_t> full = BuildDisplayModeList(adapters, desktop, false, back_buffer);
    SortDisplayModes(full);
    if (windowed) {
        out.modes = BuildDisplayModeList(adapters, desktop, true, back_buffer);
        // The window list should offer the standard 1280 x 720 even when the driver does not. A
        // desktop of exactly 1280 x 720 needs this as well, since the filter removes sizes equal
        // to the desktop's.
        const bool has_720 = std::any_of(out.modes.begin(), out.modes.end(), [](const display_mode_t& m) {
            return m.width == 1280 && m.height == 720;
        });
        if (!has_720) {
            display_mode_t added{1280, 720, refresh_rate, back_buffer, 0};
            // On a desktop too small for 1280 x 720 the row becomes 800 x 600, and a stored size
            // that reaches 1280 or 720 either way comes down with it. With a 1024 x 768 desktop, a
            // stored 1280 x 720 becomes 800 x 600, while a stored 1024 x 600 is left as it is.
            if (desktop.width < 1280 || desktop.height < 720) {
                added.width = 800;
                added.height = 600;
                if (out.width >= 1280 || out.height >= 720) {
                    out.width = 800;
                    out.height = 600;
                }
            }
            out.modes.push_back(added);
        }
        // The added row went in at the end; sorting moves it to its place.
        SortDisplayModes(out.modes);
    } else {
        out.modes = full;
        // In full screen a row matches only if size, rate and adapter all agree, as one size can
        // appear at several rates and on several monitors.
        const bool stored = std::any_of(out.modes.begin(), out.modes.end(), [&](const display_mode_t& m) {
            return m.width == out.width && m.height == out.height && m.refresh_rate == refresh_rate &&
                   m.adapter == adapter;
        });
        if (!stored) {
            // Walks up the sorted list and changes the pick as long as it falls short of the
            // stored size. With 1280 x 720, 1600 x 900 and 1920 x 1080 on offer, a stored 1500 x
            // 850 ends at 1600 x 900, and a stored 2560 x 1440 at 1920 x 1080. If only the rate is
            // missing, the first row of that size is taken, which has the lowest rate.
            display_mode_t pick{0, 0, 0, back_buffer, 0};
            for (const display_mode_t& m : out.modes) {
                if ((pick.width < out.width && (pick.width < m.width || m.width >= out.width)) ||
                    (pick.height < out.height && (pick.height < m.height || m.height >= out.height)))
                    pick = m;
            }
            // Nothing was picked: the list is empty or the stored size is 0 x 0. The desktop's
            // size is used, with the rate 0 and adapter 0 that the pick started with.
            if (pick.width < 1 || pick.height < 1) {
                pick.width = desktop.width;
                pick.height = desktop.height;
            }
            out.width = pick.width;
            out.height = pick.height;
            refresh_rate = pick.refresh_rate;
            adapter = pick.adapter;
        }
    }
    // Counts only adapters that have a usable mode in this format. This decides whether rows carry
    // a monitor number and whether the best-mode button gets a menu.
    for (const display_mode_t& m : full)
        if (m.adapter != full.front().adapter) out.several_adapters = true;
    out.refresh_rate = refresh_rate;
    out.adapter = adapter;
    // Labels and modes grow in step, so row i of the box is mode i. Adapter numbers are shown from
    // 1.
    for (size_t i = 0; i < out.modes.size(); ++i) {
        const display_mode_t& m = out.modes[i];
        char text[96];
        if (windowed)
            std::snprintf(text, sizeof text, "%4u x %4u", m.width, m.height);
        else if (out.several_adapters)
            std::snprintf(text, sizeof text, "#%u  %4u x %4u %uHz", m.adapter + 1, m.width, m.height,
                          m.refresh_rate);
        else
            std::snprintf(text, sizeof text, "%4u x %4u %uHz", m.width, m.height, m.refresh_rate);
        std::string label = text;
        // Notes a window size that the first adapter cannot also show in full screen.
        if (windowed && std::none_of(full.begin(), full.end(), [&](const display_mode_t& f) {
                return f.adapter == 0 && f.width == m.width && f.height == m.height;
            }))
            label += "（フルスクリーン不可）";
        // Compares the shape with 16:9, with a tolerance of 0.01 for sizes that only come close:
        // 1366 x 768 (1.7786) gets no note, 1280 x 800 (1.6) is noted as taller and 2560 x 1080
        // (2.37) as wider.
        const float ratio = static_cast<float>(m.width) / static_cast<float>(m.height);
        if (ratio - 1.7777778f > 0.01f) label += "（標準より横に長い）";
        if (ratio - 1.7777778f < -0.01f) label += "（標準より縦に長い）";
        out.labels.push_back(label);
        // A window is matched by size alone, because its rows show neither rate nor adapter.
        if (m.width == out.width && m.height == out.height && m.format == back_buffer &&
            (windowed || (m.refresh_rate == refresh_rate && m.adapter == adapter)))
            out.selection = static_cast<int>(i);
    }
    // Reached in full screen when no mode fits, as the window list has at least the added row.
    // This message row has no mode behind it: `modes` stays empty, so users of the selection must
    // check it against `modes.size()`.
    if (out.labels.empty()) {
        out.labels.push_back("対応している解像度がありません。");
        out.selection = 0;
    }
    // Moved out last, since the labels above still read the list.
    out.full_screen = std::move(full);
    return out;
}

// The best mode of the whole list, or -1 for an empty one. The larger scale wins, then the greater
// height, so 1920 x 1200 beats 1920 x 1080 although both have scale 15000; after that width, the
// lower adapter number and the higher rate. It compares every entry, so the list need not be
// sorted.
int BestModeIndex(const std::vector<display_mode_t>& full_screen) {
    int best = -1;
    for (size_t i = 0; i < full_screen.size(); ++i) {
        const display_mode_t& m = full_screen[i];
        if (best < 0) {
            best = static_cast<int>(i);
            continue;
        }
        const display_mode_t& b = full_screen[static_cast<size_t>(best)];
        const int64_t scale_m = screen_page_local::ModeScale(m), scale_b = screen_page_local::ModeScale(b);
        bool better = false;
        if (scale_m != scale_b)
            better = scale_m > scale_b;
        else if (m.height != b.height)
            better = m.height > b.height;
        else if (m.width != b.width)
            better = m.width > b.width;
        else if (m.adapter != b.adapter)
            better = m.adapter < b.adapter;
        else
            better = m.refresh_rate > b.refresh_rate;
        if (better) best = static_cast<int>(i);
    }
    return best;
}

// Needs the list in SortDisplayModes order, where the last entry of an adapter is its best. An
// adapter with no entry gets its desktop mode; for a number beyond the adapters only the adapter
// field is filled in, which ApplyBestMode recognises by the zero size.
display_mode_t BestModeOfAdapter(const std::vector<adapter_facts_t>& adapters,
                                 const std::vector<display_mode_t>& full_screen, uint32_t adapter) {
    // Counts down with an unsigned index: the test comes before the decrement, so the loop ends
    // after entry 0 and an empty list is never read.
    for (size_t i = full_screen.size(); i-- > 0;)
        if (full_screen[i].adapter == adapter) return full_screen[i];
    display_mode_t desktop;
    desktop.adapter = adapter;
    if (adapter < adapters.size()) {
        const platform::d3d::DisplayMode& d = adapters[adapter].desktop;
        desktop.width = d.width;
        desktop.height = d.height;
        desktop.refresh_rate = d.refresh_rate;
        desktop.format = d.format;
    }
    return desktop;
}

// The adapter numbers that occur in the list, each once and ascending. RefreshScreen builds the
// best-mode menu from this and Command turns a menu row back into an adapter with it, so both must
// pass the same list.
std::vector<uint32_t> ModeAdapters(const std::vector<display_mode_t>& full_screen) {
    std::vector<uint32_t> adapters;
    // The list is sorted by quality and mixes the adapters, so a repeat need not stand next to its
    // first occurrence.
    for (const display_mode_t& m : full_screen)
        if (std::find(adapters.begin(), adapters.end(), m.adapter) == adapters.end())
            adapters.push_back(m.adapter);
    std::sort(adapters.begin(), adapters.end());
    return adapters;
}

bool CompositionSwitchable() {
    // Bit 0: 6.0 or later; bit 2: 6.2 or later, where composition can no longer be off.
    const SystemReport* report = CollectSystemReport();
    // True from 6.0 up to, but not including, 6.2. With no system report the answer is no, and the
    // composition box stays hidden.
    return report != nullptr && (report->osVersionBits & 1) != 0 && (report->osVersionBits & 4) == 0;
}

// Lists the XInput ports first, in port order, then the other game controllers by joystick number.
std::vector<pad_entry_t> ReadPadEntries() {
    namespace in = platform::input;
    std::vector<pad_entry_t> pads;
    in::input_system_i& system = in::system();
    for (uint32_t port = 0; port < in::kGamepadPorts; ++port) {
        in::gamepad_caps_t caps;
        const uint32_t result = system.gamepad_caps(port, &caps);
        // An empty port is kept and marked as not connected, so that it can be chosen before the
        // pad is plugged in. Any other error leaves the port out.
        if (result != 0 && result != in::kDeviceNotConnected) continue;
        pad_entry_t pad;
        pad.kind = 2;
        pad.port = port;
        pad.connected = result == 0;
        pads.push_back(pad);
    }
    std::vector<pad_entry_t> others;
    for (const in::device_instance_t& device : system.enum_game_controllers()) {
        pad_entry_t pad;
        pad.kind = 3;
        pad.instance = device.instance;
        pad.name = device.instance_name;
        pad.joystick_id = device.joystick_id;
        others.push_back(pad);
    }
    // Controllers with the same joystick number stay in the order the system listed them.
    std::stable_sort(others.begin(), others.end(), [](const pad_entry_t& a, const pad_entry_t& b) {
        return a.joystick_id < b.joystick_id;
    });
    pads.insert(pads.end(), others.begin(), others.end());
    return pads;
}

// Makes the rows of the pad box and selects the pad that the stored identity names. Labels and
// entries are added together, so a row number is also an index into the entries.
pad_list_t BuildPadList(const std::vector<pad_entry_t>& pads, int identity_kind, int32_t identity_index,
                        const std::array<uint8_t, 16>& identity_value) {
    pad_list_t out;
    for (const pad_entry_t& pad : pads) {
        if (pad.kind == 2) {
            char text[64];
            std::snprintf(text, sizeof text, "XInput: Port %d　%s", static_cast<int>(pad.port) + 1,
                          pad.connected ? "接続中" : "");
            out.labels.push_back(text);
        } else {
            out.labels.push_back(pad.name);
        }
        out.entries.push_back(pad);
        // An XInput pad is known by its port number, any other pad by the 16 bytes of its instance
        // id.
        const bool wanted =
            (identity_kind == 2 && pad.kind == 2 && identity_index == static_cast<int32_t>(pad.port)) ||
            (identity_kind == 3 && pad.kind == 3 && pad.instance.bytes == identity_value);
        // The first match wins; the row just added is the last one, hence size - 1.
        if (wanted && out.selection < 0) out.selection = static_cast<int>(out.labels.size()) - 1;
    }
    // No pad matches, because none was chosen yet or the chosen one is absent. A "please choose"
    // row is added at the end and selected, with a blank entry so that rows and entries stay
    // equally long.
    if (out.selection < 0) {
        out.labels.push_back("選択してください");
        out.entries.push_back({});
        out.selection = static_cast<int>(out.labels.size()) - 1;
    }
    return out;
}

// Stores the chosen pad, as a 4-byte port number or a 16-byte instance id. The registry comes
// first and the setting in memory changes only if that write succeeds, so the two do not drift
// apart. An entry of any other kind is refused with false.
bool WritePadIdentity(const pad_entry_t& entry) {
    namespace st = settings;
    if (entry.kind == 2) {
        if (!WriteRegistryDword(entry.port, "main", "PadIdentity")) return false;
        // Clears what a longer instance id may have left behind the four bytes of the port.
        st::PadIdentity.fill(0);
        std::memcpy(st::PadIdentity.data(), &entry.port, 4);
        st::PadIdentitySize = 4;
        return true;
    }
    if (entry.kind == 3) {
        if (!WriteRegistryValue(kRegCurrentUser, "main", "PadIdentity", 3, entry.instance.bytes.data(), 16))
            return false;
        st::PadIdentity = entry.instance.bytes;
        st::PadIdentitySize = 16;
        return true;
    }
    return false;
}

// A 0 is not written while there is no stored value, so the default does not create one; -255
// reports that case, otherwise the result of the write is passed on.
int WritePadState(uint32_t value) {
    if (value == 0 && !RegValueExists("main", "PadState")) return -255;
    return WriteRegistryDword(value, "main", "PadState");
}

namespace screen_page_local {

// What the device can do; everything when there is no video system yet.
struct device_facts_t {
    // Bit 1 lets the full-screen box be used and bit 0 the full-colour box (see RefreshScreen); 3
    // allows both.
    uint32_t mode_support = 3;
    bool colour_cursor = true;
    bool shader_2 = true;
};

device_facts_t DeviceFacts() {
    device_facts_t f;
    if (!g_d3d_app) return f;
    f.mode_support = g_d3d_app->mode_support;
    f.colour_cursor = (g_d3d_app->caps.cursor_caps & d3d::kCursorCapsColor) != 0;
    f.shader_2 = g_d3d_app->caps.pixel_shader_version >= d3d::PixelShaderVersion(2, 0);
    return f;
}

// Read from the presentation template and not from the Fullscreen setting, so a changed setting
// shows here only once the template has been brought up to date.
bool Windowed() {
    return g_present_template.windowed != 0;
}

// The resolution box, the option boxes and the best-mode button from the stored
// settings; the presentation parameters follow.
void RefreshScreen(pw::DialogPage& page) {
    // Has to come first: the window state, the colour format and the sync interval below are read
    // from the presentation template.
    PrepareScreenSettings();
    const device_facts_t facts = DeviceFacts();
    const d3d::Format back_buffer = g_present_template.back_buffer_format;
    const bool switchable = CompositionSwitchable();
    page.SetCheck(1272, !Windowed());
    page.Enable(1272, (facts.mode_support & 2) != 0);
    page.SetCheck(1273, FormatBits(back_buffer) > 16);
    // The colour depth can be chosen only in full screen.
    page.Enable(1273, !Windowed() && (facts.mode_support & 1) != 0);
    page.SetCheck(1278, g_present_template.presentation_interval != d3d::kPresentIntervalImmediate);
    page.SetCheck(1280, st::HWCursor != 0);
    page.Enable(1280, facts.colour_cursor);
    page.SetCheck(1279, st::ShaderEnable != 0);
    page.Enable(1279, facts.shader_2);
    page.SetCheck(1284, st::WheelEnable != 0);
    page.SetCheck(1281, graphic::settings::mip_map != 0);
    // The box is worded the other way round from the setting: checked means composition off,
    // stored as 0.
    page.SetCheck(1282, switchable && st::DwmComposition == 0);
    page.Show(1282, switchable);
    page.SetCheck(1285, st::MovieSkip != 0);
    // Above 0 is on, below 0 is off, and 0 is no choice yet, which follows whether composition can
    // be switched. This box and the one before it are hidden but must still be set, since
    // StoreOptions reads them back with the rest.
    page.SetCheck(1286, st::EvrMode2 > 0 || (st::EvrMode2 == 0 && switchable));
    page.Hide(1285);
    page.Hide(1286);

    const std::vector<adapter_facts_t> adapters = ReadAdapterFacts();
    g_list =
        BuildResolutionList(adapters, Windowed(), back_buffer, static_cast<uint32_t>(st::ScreenWidth),
                            static_cast<uint32_t>(st::ScreenHeight), static_cast<uint32_t>(st::RefreshRate),
                            static_cast<uint32_t>(st::DisplayAdapter));
    // The adjusted size stays in memory only.
    st::ScreenWidth = static_cast<int32_t>(g_list.width);
    st::ScreenHeight = static_cast<int32_t>(g_list.height);
    page.SetEntries(1274, g_list.labels);
    page.Select(1274, g_list.selection);
    // The message row for an empty list has no mode, so the presentation parameters then keep
    // their values.
    if (g_list.selection >= 0 && static_cast<size_t>(g_list.selection) < g_list.modes.size()) {
        const display_mode_t& m = g_list.modes[static_cast<size_t>(g_list.selection)];
        g_present_template.back_buffer_width = g_list.width;
        g_present_template.back_buffer_height = g_list.height;
        // Direct3D wants a refresh rate of 0 for a window; the mode's real rate is kept in
        // `g_chosen_refresh_rate`.
        g_present_template.fullscreen_refresh_rate = Windowed() ? 0 : m.refresh_rate;
        g_chosen_refresh_rate = m.refresh_rate;
        g_chosen_adapter = Windowed() ? 0 : m.adapter;
    }
    // With several adapters the button also offers each adapter's best mode.
    std::vector<std::string> menu;
    // With a single adapter the menu is left empty and the button has only its own action.
    if (g_list.several_adapters) {
        for (uint32_t adapter : ModeAdapters(g_list.full_screen)) {
            char text[96];
            std::snprintf(text, sizeof text, "#%u のディスプレイモニタで最高品質の解像度に設定する",
                          adapter + 1);
            menu.push_back(text);
        }
    }
    page.SetEntries(1276, menu);
}

// Shows the connection options, the stored account and the state of the login test. It expects
// Layout to have added control 1294, whose label it sets without a check.
void RefreshNetwork(pw::DialogPage& page) {
    page.SetCheck(1287, st::ConnectNetwork != 0);
    page.SetCheck(1288, st::AutoUpdate != 0);
    // Every other network control follows the connect box. This only enables or disables them; the
    // account controls were hidden by Init.
    for (int id : {1288, 1289, 1291, 1290, 1292, 1293, 1294}) page.Enable(id, st::ConnectNetwork != 0);
    std::string user, password;
    if (ReadAccount(&user, &password)) {
        page.SetText(1290, Utf8FromAnsi(user));
        page.SetText(1292, Utf8FromAnsi(password));
    }
    // The two local copies of the account are wiped whether or not it could be read.
    WipeText(user);
    WipeText(password);
    // Must follow the loop above, which would enable the button again while a test is running.
    const bool testing = LoginTestRunning();
    page.find(1294)->label = testing ? "ログイン中です…" : "ログインテスト";
    if (testing) page.Enable(1294, false);
}

// Shows the pad options. The pad box stays empty and disabled unless pads are on and the mode is
// "choose"; only then are the devices enumerated.
void RefreshPads(pw::DialogPage& page) {
    page.SetCheck(1283, st::PadEnable != 0);
    page.Enable(1349, st::PadEnable != 0);
    page.Select(1349, st::PadState != 0 ? 1 : 0);
    page.Enable(1343, false);
    page.SetEntries(1343, {});
    if (!st::PadEnable || !st::PadState) return;
    const pad_identity_t identity = PadIdentityOf(true, st::PadIdentity, st::PadIdentitySize);
    // The stored state is set to automatic while the pads are enumerated and goes back to 1 at the
    // end. If the program dies in between, the next start does not find "choose" in the registry.
    // The setting in memory is not touched.
    WritePadState(0);
    g_pads = BuildPadList(ReadPadEntries(), identity.kind, identity.index, identity.value);
    page.SetEntries(1343, g_pads.labels);
    page.Select(1343, g_pads.selection);
    page.Enable(1343, true);
    WriteRegistryDword(1, "main", "PadState");
}

// Stores the screen mode in memory and in the registry, but changes neither the page nor the
// presentation parameters; callers run RefreshScreen afterwards. A refresh rate of 0 asks for the
// desktop's rate.
void WriteSize(uint32_t width, uint32_t height, uint32_t refresh, uint32_t adapter) {
    st::ScreenWidth = static_cast<int32_t>(width);
    st::ScreenHeight = static_cast<int32_t>(height);
    st::RefreshRate = static_cast<int32_t>(refresh);
    st::DisplayAdapter = static_cast<int32_t>(adapter);
    WriteRegistryDword(width, "main", "ScreenWidth");
    WriteRegistryDword(height, "main", "ScreenHeight");
    WriteRegistryDword(refresh, "main", "RefreshRate");
    WriteRegistryDword(adapter, "main", "DisplayAdapter");
}

// Creates the controls in the order they appear. The numbers tie each control to its help text,
// its refresh and its case in Command, so a change here has to be made there too.
void Layout(pw::DialogPage& page) {
    page.Add(1390, pw::GroupControl("画面モード"));
    page.Add(1272, pw::CheckBoxControl("フルスクリーンで表示(&F)"));
    page.Add(1273, pw::SameLine(pw::CheckBoxControl("フルカラーで表示(&C)")));
    page.Add(1274, pw::DropDownControl("##resolution"));
    page.Add(1275, pw::SameLine(pw::ButtonControl("解像度を戻す")));
    page.Add(1276, pw::ButtonControl("最高品質の解像度に設定する"));
    page.Add(1277, pw::SameLine(pw::ButtonControl("標準的な設定にする")));
    page.Add(1391, pw::GroupControl("その他"));
    page.Add(1278, pw::CheckBoxControl("垂直同期を行う(&V)"));
    page.Add(1279, pw::SameLine(pw::CheckBoxControl("シェーダを使用する(&S)")));
    page.Add(1280, pw::CheckBoxControl("ハードウェアカーソルを使用する(&H)"));
    page.Add(1281, pw::SameLine(pw::CheckBoxControl("ミップマップを使用する(&M)")));
    page.Add(1284, pw::CheckBoxControl("マウスホイールを使用する(&W)"));
    page.Add(1282, pw::SameLine(pw::CheckBoxControl("DWMコンポジションを無効にする(&D)")));
    page.Add(1285, pw::CheckBoxControl("ムービーを再生しない(&O)"));
    page.Add(1286, pw::CheckBoxControl("ムービーを新しい方式で再生する(&E)"));
    page.Add(1392, pw::GroupControl("ネットワーク"));
    page.Add(1287, pw::CheckBoxControl("インターネットに接続する(&N)"));
    page.Add(1288, pw::SameLine(pw::CheckBoxControl("起動時にアップデートをチェックする(&U)")));
    page.Add(1289, pw::LabelControl("ユーザー名"));
    page.Add(1290, pw::SameLine(pw::EditControl("##user", 79)));
    page.Add(1291, pw::LabelControl("パスワード"));
    page.Add(1292, pw::SameLine(pw::PasswordControl("##password", 79)));
    page.Add(1293, pw::ButtonControl("クリア"));
    page.Add(1294, pw::SameLine(pw::ButtonControl("ログインテスト")));
    page.Add(1393, pw::GroupControl("ゲームパッド"));
    page.Add(1283, pw::CheckBoxControl("ゲームパッドを使用する(&P)"));
    pw::PageControl& mode = page.Add(1349, pw::DropDownControl("##padmode"));
    // Row 0 is automatic and row 1 is "choose"; the row number itself is what gets stored as
    // PadState.
    mode.entries = {"自動", "選ぶ"};
    page.Add(1343, pw::DropDownControl("##pad"));
    page.Add(1295, pw::ButtonControl("このページを初期設定に戻す"));
}

// Fills the page once its controls exist. The first RefreshScreen also fills `g_list`, without
// which Command could not turn a row into a mode.
void Init(pw::DialogPage& page) {
    g_resolution_font.Apply(&page, 1274, FacePresets()[2].records[0], 12);
    // The account stays out of sight: nothing on this page shows it.
    for (int id : {1289, 1291, 1290, 1292, 1293, 1294}) {
        page.Enable(id, false);
        page.Hide(id);
    }
    AttachHelpTexts(
        page,
        {{1272, "画面全体を使ってゲームをプレイします。"},
         {1273,
          "最大の色数でゲームをプレイします。\r\nチェックを外すと画質は若干落ちますが、動作が軽くなることがあ"
          "ります。"},
         {1274, "ゲーム画面の解像度を選びます。\r\n下の方ほど高品質ですが、速度が低下することがあります。"},
         {1275, "解像度の設定を初期設定に戻します。"},
         {1277, "画面モードの各設定を初期設定に戻します。"},
         {1276,
          "画面モードの各設定を現在のデスクトップと同じにします。\r\n液晶ディスプレイや高解像度でゲームを楽し"
          "み"
          "たい方向けですが、高速なビデオカードが必要です。"},
         {1278, "表示速度をディスプレイ機器の垂直同期に合わせます。"},
         {1280,
          "ハードウェアカーソル機能がある場合、使用することでカーソルの動きをスムーズにします。\r\nマウスカー"
          "ソルがう"
          "まく動かない場合や、マウスを動かしている間ゲーム進行が止まる場合は無効にしてみてください。"},
         {1279,
          "シェーダ機能を有効にし描画品質を向上させます。\r\n正常に表示されない場合は無効にしてみてください"
          "。"},
         {1284, "マウスホイールによる操作を受け付けます。"},
         {1285, "特定の環境における問題を回避するために、ムービーを再生しません。"},
         {1286, "ムービーを新しい方式で再生します。\r\n再生できない場合は従来の方法で再生します。"},
         {1281,
          "ミップマップ機能を有効にし描画品質を向上させます。\r\n正常に表示されない場合やビデオメモリが少ない"
          "場合は無"
          "効にしてみてください。"},
         {1282,
          "Desktop Window Manager "
          "による画面合成を無効にします。\r\nフレーム遅延を軽減出来る場合がありますが、A"
          "eroも無効になります。\r\nOSの設定がすでに無効になっている場合は何も起こりません。"},
         {1295, ""},
         {1283, "ゲームパッドで操作できるようにします。"},
         {1349, "使用するゲームパッドを選択します。"},
         {1343, "使用するゲームパッドを選択します。"},
         {1287, "インターネットに接続してオンライン機能を使用します。"},
         {1288, "起動時に最新のアップデートがないかチェックします。"},
         {1290, "登録されたユーザー名を入力します。"},
         {1292, "登録されたパスワードを入力します。"},
         {1294, "接続テストを行います。"},
         {1293, "ログイン情報をクリアします"}});
    RefreshScreen(page);
    RefreshPads(page);
    RefreshNetwork(page);
}

// Saves all the option boxes, whichever one was clicked. Each box must therefore already show its
// setting, hidden ones included, or an untouched option would be overwritten.
void StoreOptions(pw::DialogPage& page) {
    const auto box = [&](int id) { return page.IsChecked(id) ? 1 : 0; };
    WriteRegistryDwordIfChanged("main", "Vsync", static_cast<uint32_t>(box(1278)), 1);
    st::HWCursor = box(1280);
    WriteRegistryDwordIfChanged("main", "HWCursor", static_cast<uint32_t>(st::HWCursor), 1);
    st::ShaderEnable = box(1279);
    WriteRegistryDwordIfChanged("main", "ShaderEnable", static_cast<uint32_t>(st::ShaderEnable), 1);
    st::WheelEnable = box(1284);
    WriteRegistryDwordIfChanged("main", "WheelEnable", static_cast<uint32_t>(st::WheelEnable), 1);
    graphic::settings::mip_map = box(1281);
    WriteRegistryDwordIfChanged("main", "MipMap", static_cast<uint32_t>(graphic::settings::mip_map), 1);
    st::MovieSkip = box(1285);
    WriteRegistryDwordIfChanged("main", "MovieSkip", static_cast<uint32_t>(st::MovieSkip), 0);
    st::Fullcolor = box(1273);
    WriteRegistryDword(static_cast<uint32_t>(st::Fullcolor), "main", "Fullcolor");
    // Stores 1 or -1 and not 0, so from the first change of any option the movie mode no longer
    // follows the system.
    st::EvrMode2 = box(1286) ? 1 : -1;
    WriteRegistryDwordIfChanged("main", "EvrMode2", static_cast<uint32_t>(st::EvrMode2), 0);
    // Where composition cannot be switched, the hidden box is unchecked and says nothing about the
    // user's wish, so the setting is left alone.
    if (CompositionSwitchable()) {
        st::DwmComposition = box(1282) ? 0 : 1;
        WriteRegistryDwordIfChanged("main", "DwmComposition", static_cast<uint32_t>(st::DwmComposition), 1);
    }
}

// Applies the full-screen box. Command also runs it after every option change, because it ends by
// refreshing the page.
void FullScreenStep(pw::DialogPage& page) {
    const int32_t full = page.IsChecked(1272) ? 1 : 0;
    std::vector<adapter_facts_t> facts = ReadAdapterFacts();
    // A size that fills the desktop either way cannot be used for a window, so it goes back to the
    // standard one: on a 1920 x 1080 desktop a stored 1920 x 1080 becomes 1280 x 720, while 1600 x
    // 900 stays. Unlike the adjustment in RefreshScreen, this is written to the registry.
    if (full == 0 && !facts.empty() &&
        (static_cast<uint32_t>(st::ScreenWidth) >= facts[0].desktop.width ||
         static_cast<uint32_t>(st::ScreenHeight) >= facts[0].desktop.height)) {
        st::ScreenWidth = 1280;
        st::ScreenHeight = 720;
        st::DisplayAdapter = 0;
        WriteRegistryDword(1280, "main", "ScreenWidth");
        WriteRegistryDword(720, "main", "ScreenHeight");
        WriteRegistryDword(0, "main", "DisplayAdapter");
    }
    st::Fullscreen = full;
    WriteRegistryDwordIfChanged("main", "Fullscreen", static_cast<uint32_t>(full), 0);
    RefreshScreen(page);
}

// The adapter's best mode, full screen.
void ApplyBestMode(pw::DialogPage& page, uint32_t adapter) {
    // The mode comes from the list on the page; the adapters are read again only for the desktop
    // mode, in case that list has none for this adapter.
    const display_mode_t m = BestModeOfAdapter(ReadAdapterFacts(), g_list.full_screen, adapter);
    if (m.width == 0 || m.height == 0) return;  // no such adapter
    WriteRegistryDword(1, "main", "Fullscreen");
    st::Fullscreen = 1;
    WriteSize(m.width, m.height, m.refresh_rate, adapter);
    // The desktop mode may have another colour depth than the page had so far, so the colour
    // setting follows the chosen mode.
    st::Fullcolor = FormatBits(m.format) > 16 ? 1 : 0;
    WriteRegistryDword(static_cast<uint32_t>(st::Fullcolor), "main", "Fullcolor");
    RefreshScreen(page);
}

// Brings the page back to its defaults. Deleting the stored values does not change the settings in
// memory, so these are set one by one, and each group is set before the refresh that reads it. The
// stored account is kept.
void ResetPage(pw::DialogPage& page) {
    for (const char* name : {"Fullscreen", "Fullcolor", "DepthFormat", "FieldReduce", "CharReduce",
                             "HWCursor", "Vsync", "ShaderEnable", "WheelEnable", "MipMap", "DwmComposition",
                             "MovieSkip", "EvrMode2", "PadEnable", "PadState", "PadIdentity"})
        DeleteRegistryValue(kRegCurrentUser, "main", name);
    st::Fullscreen = 0;
    st::Fullcolor = 1;
    st::Vsync = 1;
    st::HWCursor = 1;
    st::ShaderEnable = 1;
    st::WheelEnable = 1;
    graphic::settings::mip_map = 1;
    st::DwmComposition = 1;
    st::MovieSkip = 0;
    st::EvrMode2 = 0;
    WriteSize(1280, 720, 0, 0);
    if (page.IsEnabled(1280)) {
        page.SetCheck(1280, true);
        WriteRegistryDwordIfChanged("main", "HWCursor", 1, 1);
    }
    st::DrawMode = st::DepthFormat = st::FieldReduce = st::CharReduce = 0;
    for (const char* name : {"DrawMode", "DepthFormat", "FieldReduce", "CharReduce"})
        WriteRegistryDword(0, "main", name);
    RefreshScreen(page);
    st::PadEnable = 1;
    st::PadState = 0;
    // A size of 0 means that no pad has been chosen.
    st::PadIdentitySize = 0;
    RefreshPads(page);
    st::ConnectNetwork = 1;
    st::AutoUpdate = 1;
    WriteRegistryDword(1, "main", "ConnectNetwork");
    WriteRegistryDword(1, "main", "AutoUpdate");
    RefreshNetwork(page);
}

// The account edits changed: the account is packed again (in memory only).
void StoreAccount(pw::DialogPage& page) {
    std::string user = AnsiFromUtf8(page.Text(1290)), password = AnsiFromUtf8(page.Text(1292));
    SetAccount(user, password);
    WipeText(user);
    WipeText(password);
}

// Handles a click or change by control number. The usual pattern is to store the setting first and
// then refresh, because the refresh reads the settings back.
void Command(pw::DialogPage& page, int id) {
    switch (id) {
        case 1272:
            FullScreenStep(page);
            return;
        case 1273:
        case 1278:
        case 1279:
        case 1280:
        case 1281:
        case 1282:
        case 1284:
        case 1285:
        case 1286:
            // One path for all the option boxes: save the whole set, then let FullScreenStep check
            // the size and refresh.
            StoreOptions(page);
            FullScreenStep(page);
            return;
        case 1274: {
            const int chosen = page.Selection(1274);
            // Also turns away the message row, which has index 0 while `modes` is empty.
            if (chosen < 0 || static_cast<size_t>(chosen) >= g_list.modes.size()) return;
            const display_mode_t& m = g_list.modes[static_cast<size_t>(chosen)];
            // WriteSize gets copies of the values. RefreshScreen then replaces `g_list`, so `m`
            // must not be used after it.
            WriteSize(m.width, m.height, m.refresh_rate, m.adapter);
            RefreshScreen(page);
            return;
        }
        case 1275:
            WriteSize(1280, 720, 0, 0);
            RefreshScreen(page);
            return;
        case 1276: {
            // The button itself takes the best adapter; its menu names one.
            const int chosen = page.Selection(1276);
            const std::vector<uint32_t> adapters = ModeAdapters(g_list.full_screen);
            if (chosen >= 0 && static_cast<size_t>(chosen) < adapters.size()) {
                // Clears the menu choice, or the next press of the button itself would be taken
                // for the same menu row again.
                page.Select(1276, -1);
                ApplyBestMode(page, adapters[static_cast<size_t>(chosen)]);
                return;
            }
            const int best = BestModeIndex(g_list.full_screen);
            // Only the adapter of the best mode is passed on, and ApplyBestMode picks the mode.
            // Without any modes it is adapter 0, which then gets its desktop mode.
            ApplyBestMode(page, best >= 0 ? g_list.full_screen[static_cast<size_t>(best)].adapter : 0);
            return;
        }
        case 1277: {
            // A missing value is left missing and only an existing one is overwritten.
            if (RegValueExists("main", "Fullscreen")) WriteRegistryDword(0, "main", "Fullscreen");
            st::Fullscreen = 0;
            WriteSize(1280, 720, 0, 0);
            const std::vector<adapter_facts_t> facts = ReadAdapterFacts();
            // Full colour if the first desktop uses more than 16 bits, or if there is no adapter
            // to ask.
            st::Fullcolor = facts.empty() || FormatBits(facts[0].desktop.format) > 16 ? 1 : 0;
            WriteRegistryDword(static_cast<uint32_t>(st::Fullcolor), "main", "Fullcolor");
            RefreshScreen(page);
            return;
        }
        case 1287:
            st::ConnectNetwork = page.IsChecked(1287) ? 1 : 0;
            WriteRegistryDwordIfChanged("main", "ConnectNetwork", static_cast<uint32_t>(st::ConnectNetwork),
                                        1);
            RefreshNetwork(page);
            return;
        case 1288:
            st::AutoUpdate = page.IsChecked(1288) ? 1 : 0;
            WriteRegistryDwordIfChanged("main", "AutoUpdate", static_cast<uint32_t>(st::AutoUpdate), 1);
            RefreshNetwork(page);
            // Nothing downloaded is started, so the check never ends the launcher.
            if (st::ConnectNetwork && st::AutoUpdate) CheckForUpdate(nullptr);
            return;
        case 1290:
        case 1292:
            StoreAccount(page);
            return;
        case 1293:
            // "No" is the default button, so pressing Enter by reflex does not clear the account.
            if (pw::MessageBox(nullptr, "本当にクリアしても良いですか？", "確認",
                               pw::kMbYesNo | pw::kMbIconQuestion | pw::kMbDefButton2) != pw::kIdYes)
                return;
            ClearAccount();
            page.SetText(1290, "");
            page.SetText(1292, "");
            return;
        case 1294:
            // Refreshes only if a test did start, to show the "logging in" label and block the
            // button.
            if (StartLoginTest()) RefreshNetwork(page);
            return;
        case 1283:
            st::PadEnable = page.IsChecked(1283) ? 1 : 0;
            // Off is always stored, on only over an existing value: with no value the pads count
            // as enabled, which is also the state ResetPage leaves.
            if (!st::PadEnable)
                WriteRegistryDword(0, "main", "PadEnable");
            else if (RegValueExists("main", "PadEnable"))
                WriteRegistryDword(1, "main", "PadEnable");
            RefreshPads(page);
            return;
        case 1349: {
            const int chosen = page.Selection(1349);
            if (chosen < 0) return;
            // Memory and registry are both set before the refresh, which enumerates the pads only
            // if PadState is not 0.
            WritePadState(static_cast<uint32_t>(chosen));
            st::PadState = chosen;
            RefreshPads(page);
            return;
        }
        case 1343: {
            const int chosen = page.Selection(1343);
            // In automatic mode the box is disabled, and `g_pads` may still hold the pads of an
            // earlier choice.
            if (!page.IsEnabled(1343) || chosen < 0 || static_cast<size_t>(chosen) >= g_pads.entries.size())
                return;
            WritePadIdentity(g_pads.entries[static_cast<size_t>(chosen)]);
            return;
        }
        case 1295:
            if (AskResetPage()) ResetPage(page);
            return;
        default:
            return;
    }
}

// The connection test's answer arrives on the page's frames.
void Tick(pw::DialogPage& page) {
    // Once the test has ended, the refresh gives the button its normal label back and enables it
    // if the network is on.
    if (FinishLoginTest(nullptr, true)) RefreshNetwork(page);
}

void Destroy(pw::DialogPage& page) {
    g_resolution_font.Release();
    FinishLoginTest(nullptr, true, true);
    // The edits held the account in the clear.
    for (int id : {1290, 1292})
        if (pw::PageControl* c = page.find(id)) WipeText(c->text);
}

}  // namespace screen_page_local

void LayoutScreenSettingsPage(platform::window::DialogPage& page) {
    screen_page_local::Layout(page);
}

// The page must have been through LayoutScreenSettingsPage before these events are called, since
// they look the controls up by number.
platform::window::PageEvents ScreenSettingsPageEvents() {
    namespace l = screen_page_local;
    return platform::window::PageEvents{l::Init, l::Command, l::Tick, l::Destroy, {}};
}

// For changes made to the screen settings outside the page. The pad and network controls are not
// read again.
void RefreshScreenControls(platform::window::DialogPage& page) {
    screen_page_local::RefreshScreen(page);
}

// Reports on the list from the last RefreshScreen, so it is also true before the page has first
// been filled.
bool DisplayModeListEmpty() {
    return screen_page_local::g_list.modes.empty();
}

}  // namespace quenlow::app
