/*
 * Creates the main window, decides where it stands on the monitors, and moves the program between
 * a captioned window, full screen and a borderless window. A mode change runs through
 * ToggleScreenMode: it fills g_present_template, lets ApplyWindowMode restyle and place the
 * window, resets the device, then corrects the position. Two flags that can differ steer this:
 * g_shell.windowed tells whether the window has caption and menu, `windowed` in the presentation
 * parameters how the device presents. Placement rests on the registry value "WindowRect", written
 * by SaveWindowRect and read back through ReadSavedWindowRect. The menu bar is built on demand and
 * kept until ReleaseMainWindowClass.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "app/cursor.h"
#include "app/dialog_mode.h"
#include "app/input_link.h"
#include "app/main_window.h"
#include "app/presentation.h"
#include "app/settings.h"
#include "app/shell_state.h"
#include "app/ui_text.h"
#include "app/web_sites.h"
#include "graphics/d3d_app.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "olib/registry_settings.h"
#include "platform/os/registry.h"
#include "platform/window/keys.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/monitors.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/placement.h"
#include "platform/window/shell.h"

namespace quenlow::app {

namespace pw = platform::window;

// The initial 1920 × 1080 holds only until CreateMainWindow stores a real monitor rectangle.
// ApplyWindowMode takes the borderless window's place from it and ToggleScreenMode the size of
// that mode's back buffer, so both must see the same value during one switch.
pw::Rect g_saved_monitor_rect = {0, 0, 1920, 1080};

namespace {

constexpr uint32_t kExStyle = pw::kWsExAppWindow;

using namespace web_sites;

// The sole owner of the menu bar; MenuBar() hands out a plain pointer into it.
std::unique_ptr<pw::Menu>& MenuBarStorage() {
    static std::unique_ptr<pw::Menu> menu;
    return menu;
}

// Menu 134 as the program holds it, before PrepareWebLinksMenu.
std::unique_ptr<pw::Menu> LoadMenuBar() {
    auto bar = std::make_unique<pw::Menu>();
    char text[64];
    pw::Menu* file = bar->AppendPopup("ファイル(&F)");
    pw::Menu* load = file->AppendPopup("ロード(&L)");
    // Command and label come from the same number: group 3, slot 7 gives kCommandLoadFirst + 37
    // and "37". The group titles count from 1, and the tenth is written "1&0" so that its access
    // key is 0 and does not collide with the 1 of the first group; that format has no %d, so the
    // extra argument is ignored.
    for (int group = 0; group < 10; ++group) {
        std::snprintf(text, sizeof text, group < 9 ? "ロード項目 &%d" : "ロード項目 1&0", group + 1);
        pw::Menu* slots = load->AppendPopup(text);
        for (int n = 0; n < 10; ++n) {
            std::snprintf(text, sizeof text, "%02d", group * 10 + n);
            slots->AppendItem(static_cast<uint32_t>(kCommandLoadFirst + group * 10 + n), text);
        }
    }
    pw::Menu* automatic = load->AppendPopup("ロード項目 &Auto");
    // These ids continue directly after the hundred numbered slots, so the load commands take up
    // kCommandLoadFirst + 0 to + 109 and no other command may fall in that range.
    for (int n = 100; n < 110; ++n)
        automatic->AppendItem(static_cast<uint32_t>(kCommandLoadFirst + n), std::to_string(n));
    load->AppendItem(kCommandLoadSuspended, "中断");
    pw::Menu* save = file->AppendPopup("セーブ(&S)");
    for (int group = 0; group < 10; ++group) {
        std::snprintf(text, sizeof text, group < 9 ? "セーブ項目 &%d" : "セーブ項目 1&0", group + 1);
        pw::Menu* slots = save->AppendPopup(text);
        for (int n = 0; n < 10; ++n) {
            std::snprintf(text, sizeof text, "%02d", group * 10 + n);
            slots->AppendItem(static_cast<uint32_t>(kCommandSaveFirst + group * 10 + n), text);
        }
    }
    file->AppendSeparator();
    file->AppendItem(kCommandQuickLoad, "クイックロード(&R)");
    file->AppendItem(kCommandQuickSave, "クイックセーブ(&W)");
    file->AppendSeparator();
    file->AppendItem(kCommandBackToTitle, "タイトルに戻る(&T)");
    file->AppendSeparator();
    file->AppendItem(kCommandExit, "終了(&X)\tAlt+F4");

    pw::Menu* view = bar->AppendPopup("表示(&V)");
    view->AppendItem(kCommandScreenMode, "画面モード切替(&F)\tAlt+Enter");
    view->AppendSeparator();
    view->AppendItem(kCommandScreenshot, "画像を保存する(&S)\tPrintScreen");
    view->AppendItem(kCommandScreenshotUpload, "画像を保存して投稿する(&P)...\tCtrl+PrintScreen");
    pw::Menu* format = view->AppendPopup("画像のフォーマット(&T)");
    format->AppendItem(kCommandCaptureJpeg, "&JPEG");
    format->AppendItem(kCommandCapturePng, "&PNG");
    view->AppendItem(kCommandOpenScreenshotFolder, "画像フォルダを開く(&D)");

    pw::Menu* settings_menu = bar->AppendPopup("設定(&C)");
    settings_menu->AppendItem(kCommandSettingsSheet, "環境設定(&E)...");
    settings_menu->AppendSeparator();
    settings_menu->AppendItem(kCommandSkipMode, "早送りモード(&S)\tF3");
    settings_menu->AppendItem(kCommandAutoMode, "自動送りモード(&A)\tF4");
    settings_menu->AppendItem(kCommandBacklog, "読み返し(&L)\tF5");
    settings_menu->AppendSeparator();
    settings_menu->AppendItem(kCommandSystemMenu, "システムメニュー(&M)\tF6");

    pw::Menu* help = bar->AppendPopup("ヘルプ(&H)");
    pw::Menu* web = help->AppendPopup("ウェブサイトに移動(&W)");
    web->AppendItem(kCommandMakerSite, "メーカーのページへ移動(&O)");
    web->AppendItem(kCommandProductPage, "製品のページへ移動(&P)");
    web->AppendItem(kCommandAddOnPage, "追加コンテンツのページ(&A)");
    web->AppendItem(kCommandShopList, "オンラインショップ(&1)");
    // Same text as the entry above; PrepareWebLinksMenu takes this one out before the bar is used.
    web->AppendItem(kCommandShopListAgain, "オンラインショップ(&1)");
    web->AppendItem(kCommandMakerShop, "メーカー直販(&2)");
    web->AppendItem(kCommandSecondShop, "オンラインショップ(&3)");
    web->AppendItem(kCommandThirdShop, "オンラインショップ(&4)");
    help->AppendItem(kCommandManual, "マニュアルの表示(&M)");
    help->AppendItem(kCommandSupportMail, "サポートメールを送る(&S)");
    help->AppendSeparator();
    help->AppendItem(kCommandDisguise, "画面偽装(&D)\tF1");
    help->AppendSeparator();
    help->AppendItem(kCommandAbout, "バージョン情報(&A)");
    return bar;
}

// Only the size is meant. AdjustWindowRectForDpi grows this rectangle outwards by the frame, so
// callers read width and height from the result and work out the position separately.
pw::Rect ClientRect() {
    return {0, 0, settings::ScreenWidth, settings::ScreenHeight};
}

// The adapter's number doubles as the monitor's index here.
pw::Rect AdapterMonitorRect() {
    return pw::MonitorRect(static_cast<int>(g_chosen_adapter));
}

// Asks the parameters held by g_d3d_app, not g_present_template, which ToggleScreenMode already
// rewrites before the device is reset. Without a device the answer is false.
bool PresentsFullScreen() {
    return g_d3d_app && g_d3d_app->device && !g_d3d_app->present.windowed;
}

}  // namespace

// ---- window ---------------------------------------------------------------------------------------

bool ReadSavedWindowRect(pw::Rect* rect) {
    std::array<int32_t, 4> r{};
    uint32_t size = 0;
    // Anything but exactly 16 bytes counts as not stored, and `rect` is left untouched, so callers
    // test the result before they read it.
    if (!ReadRegistryValue("main", "WindowRect", r.data(), sizeof r, &size) || size != sizeof r) return false;
    // Far beyond any screen, yet small enough that widths and centres cannot overflow.
    constexpr int32_t kFar = 1 << 20;
    // The limit is 1048576 either way: a stored 2000000 becomes 1048576, and no difference of two
    // edges exceeds 2097152.
    for (int32_t& v : r) v = std::clamp(v, -kFar, kFar);
    *rect = {r[0], r[1], r[2], r[3]};
    return true;
}

// x and y are pure outputs; their incoming values are overwritten. The right and bottom limits are
// applied last and therefore win for a window larger than the monitor: with a monitor from 0 to
// 1280 and w = 1300, x becomes -20. PlaceWindowOnSavedMonitor applies its limits in the other
// order.
void ClampIntoMonitor(int32_t* x, int32_t* y, int32_t w, int32_t h, const pw::Rect& monitor) {
    const pw::Rect screen = pw::PrimaryScreenRect();
    *x = (screen.width() - w) / 2;
    *y = (screen.height() - h) / 2;
    pw::Rect saved;
    if (ReadSavedWindowRect(&saved)) {
        *x = saved.left;
        *y = saved.top;
    }
    *x = std::min(std::max(*x, monitor.left), monitor.right - w);
    *y = std::min(std::max(*y, monitor.top), monitor.bottom - h);
}

// The new window is only returned: g_main_window, on which the other functions here work, is not
// set by this one. The menu bar is built but not attached, since ApplyWindowMode does that.
pw::Window* CreateMainWindow() {
    const std::string title = Utf8FromAnsi(GetFileDescription());
    // Class and title together identify a window that already exists; the check comes before
    // anything is registered, so this exit has nothing to undo.
    if (pw::FindWindow(kMainWindowClass, title)) return nullptr;
    pw::Menu* bar = MenuBar();
    if (!pw::RegisterWindowClass(kMainWindowClass, MainWindowProc)) {
        WriteLogLine("CreateMainWindow: %s", "the window class cannot be registered");
        return nullptr;
    }
    pw::Rect saved;
    const bool has_saved = ReadSavedWindowRect(&saved);
    const pw::Rect monitor = pw::MonitorRect(pw::MonitorNearest(has_saved ? saved : pw::Rect{}));
    pw::Rect r = ClientRect();
    // There is no window yet whose DPI could be asked, so the frame is measured at 96 and without
    // a menu. ApplyWindowMode measures again with the real DPI and the menu bar.
    AdjustWindowRectForDpi(&r, kWindowedStyle, false, kExStyle, 96);
    const int32_t w = r.width(), h = r.height();
    int32_t x = 0, y = 0;
    ClampIntoMonitor(&x, &y, w, h, monitor);

    pw::CreateParams params;
    params.class_name = kMainWindowClass;
    params.title = title;
    // Created with a caption even when the template asks for full screen; the style for the mode
    // comes with ApplyWindowMode.
    params.style = kWindowedStyle;
    params.ex_style = kExStyle;
    params.x = x;
    params.y = y;
    params.width = w;
    params.height = h;
    params.opengl = true;
    pw::Window* window = pw::CreateWindow(params);
    // Stored before the null check, so the rectangle is replaced even when creation fails.
    g_saved_monitor_rect = g_present_template.windowed ? monitor : AdapterMonitorRect();
    if (!window) {
        WriteLogLine("CreateMainWindow: %s", "the window cannot be created");
        // Takes back the registration made above, so a failed attempt leaves no class behind.
        pw::UnregisterWindowClass(kMainWindowClass);
        return nullptr;
    }
    (void)bar;
    pw::ShowWindow(window, pw::kSwShow);
    g_present_template.device_window = pw::NativeWindow(window);
    return window;
}

// Destroys the menu, so pointers obtained earlier from MenuBar() dangle afterwards; a later
// MenuBar() builds a new one.
void ReleaseMainWindowClass() {
    pw::UnregisterWindowClass(kMainWindowClass);
    MenuBarStorage().reset();
}

// For types 0 and 1 the template's `windowed` decides, so it has to be set before the call. Type 2
// is borderless whatever the template says: the device then presents in a window while
// g_shell.windowed is false.
void ApplyWindowMode(int type) {
    pw::Window* window = g_main_window;
    const bool windowed = type != 2 && g_present_template.windowed;
    g_shell.windowed = windowed;
    pw::SetStyle(window, windowed ? kWindowedStyle : kFullScreenStyle,
                 windowed ? kExStyle : (kExStyle | pw::kWsExTopmost));
    pw::SetMenu(window, windowed ? MenuBar() : nullptr);

    pw::Rect rect;
    if (windowed) {
        pw::Rect r = ClientRect();
        // Measured with a menu because the bar has just been attached; otherwise the client area
        // would come out too short by the bar's height.
        AdjustWindowRectForDpi(&r, kWindowedStyle, true, kExStyle, pw::WindowDpi(window));
        const int32_t w = r.width(), h = r.height();
        const pw::Rect screen = pw::PrimaryScreenRect();
        int32_t x = (screen.width() - w) / 2, y = (screen.height() - h) / 2;
        pw::Rect saved;
        if (ReadSavedWindowRect(&saved)) {
            x = saved.left;
            y = saved.top;
        }
        // Keeps the window on the primary screen: with a width of 1920 and w = 1286, a saved left
        // of 800 becomes 634 and one of -300 becomes 0. A place on another monitor is restored
        // later, when ToggleScreenMode calls PlaceWindowOnSavedMonitor.
        x = std::min(x, screen.width() - w);
        if (x < 1) x = 0;
        y = std::min(y, screen.height() - h);
        if (y < 1) y = 0;
        rect = {x, y, x + w, y + h};
    } else if (type == 1) {
        // Position from the monitor, size from the settings: the same size that ToggleScreenMode
        // gives the back buffer for type 1.
        const pw::Rect m = AdapterMonitorRect();
        rect = {m.left, m.top, m.left + settings::ScreenWidth, m.top + settings::ScreenHeight};
    } else {
        rect = g_saved_monitor_rect;
    }
    pw::SetTopmost(window, !windowed);
    // The frame-changed flag makes the new style count; as in Win32, a changed border is otherwise
    // not recalculated.
    pw::SetWindowPos(window, rect.left, rect.top, rect.width(), rect.height(), pw::kSwpFrameChanged);
    pw::ShowWindow(window, pw::kSwShowNormal);
    pw::BringToForeground(window);
    ReadPresentationSettings();
    if (type == 2 && !windowed)
        pw::SetWindowPos(window, rect.left, rect.top, rect.width(), rect.height(), pw::kSwpFrameChanged);
}

bool ToggleScreenMode(int type) {
    // The borderless mode can be reached only from full screen; asked for from anywhere else, type
    // 2 turns into an ordinary window.
    if (type == 2 && !PresentsFullScreen()) type = 0;
    if (PresentsFullScreen()) {
        if (pw::GetMenu(g_main_window)) {
            ShowDeviceCursor(true, true);
            pw::SetMenu(g_main_window, nullptr);
            EnableDialogBox(false);
        }
        // Tested only while the device presents full screen. This return and the next one come
        // before the template is touched and leave modeRequest as it was.
        if (!(g_d3d_app->mode_support & 2)) return false;
    }
    // A lost device cannot be reset yet, so the switch is given up before the window changes.
    if (g_d3d_app && g_d3d_app->device && g_d3d_app->device->TestCooperativeLevel() == d3d::kDeviceLost)
        return false;
    // Input is let go while window and device change; the message posted at the end of a
    // successful switch asks for it again.
    AcquireInputDevices(false);
    const int32_t previous_windowed = g_present_template.windowed;
    // Type 2 is windowed for the device as well. Its back buffer takes the monitor's size, say
    // 2560 × 1440, while types 0 and 1 use the size from the settings.
    g_present_template.windowed = type != 1 ? 1 : 0;
    if (type == 2) {
        g_present_template.back_buffer_width = static_cast<uint32_t>(g_saved_monitor_rect.width());
        g_present_template.back_buffer_height = static_cast<uint32_t>(g_saved_monitor_rect.height());
    } else {
        g_present_template.back_buffer_width = static_cast<uint32_t>(settings::ScreenWidth);
        g_present_template.back_buffer_height = static_cast<uint32_t>(settings::ScreenHeight);
    }
    ApplyWindowMode(type);
    // Back from full screen the window may have been made anew (under a manager that
    // takes a window's place from where it was made): the device follows it.
    g_present_template.device_window = pw::NativeWindow(g_main_window);
    if (g_d3d_app && g_d3d_app->device) {
        g_d3d_app->device->FollowWindow(g_present_template.device_window);
        g_d3d_app->present.device_window = g_present_template.device_window;
    }
    // Without g_d3d_app the result is E_FAIL, so the code after the failure branch can use the
    // pointer unchecked.
    const HRESULT r = g_d3d_app ? g_d3d_app->Reset(&g_present_template) : E_FAIL;
    if (d3d::Failed(r)) {
        g_present_template.windowed = previous_windowed;
        // The request becomes 1 for types 1 and 2, and -1 for type 0.
        g_shell.modeRequest = type != 0 ? 1 : -1;
        return false;
    }
    // The back buffer may have a new size: the design area is placed in it again.
    ComputeLetterbox(g_d3d_app->present.back_buffer_width, g_d3d_app->present.back_buffer_height);
    // At most one of these two calls suits a mode: the first acts only on a captioned window, the
    // second only while the device presents full screen.
    PlaceWindowOnSavedMonitor();
    SyncWindowWithAdapter();
    EnableDialogBox(true);
    EnableDialogBox(false);
    pw::InvalidateWindow(g_main_window);
    if (InputStarted()) pw::PostMessage(g_main_window, kMsgReacquireInput, 0, 0);
    return true;
}

void SwitchScreenMode() {
    // The borderless window counts as not windowed here, so from it the switch leads to the
    // captioned window.
    ToggleScreenMode(g_shell.windowed ? 1 : 0);
}

void SaveWindowRect() {
    pw::Window* window = g_main_window;
    // Only a visible, captioned window that is not minimised has a place worth keeping; a
    // full-screen rectangle would overwrite the user's position.
    if (!g_shell.deviceReady || !g_shell.windowed || pw::IsMinimized(window) || !pw::IsVisible(window))
        return;
    const pw::Rect r = pw::GetWindowRect(window);
    // Order and size must match what ReadSavedWindowRect expects. Right and bottom serve to find
    // the nearest monitor; the window's size is never restored from them.
    const std::array<int32_t, 4> bytes = {r.left, r.top, r.right, r.bottom};
    WriteRegistryValue(kRegCurrentUser, "main", "WindowRect", platform::os::kRegBinary, bytes.data(),
                       sizeof bytes);
}

void PlaceWindowOnSavedMonitor() {
    pw::Window* window = g_main_window;
    if (!g_shell.windowed || !pw::IsWindow(window)) return;
    const pw::Rect current = pw::GetWindowRect(window);
    const int32_t w = current.width(), h = current.height();
    pw::Rect saved;
    const bool has_saved = ReadSavedWindowRect(&saved);
    // The monitor is chosen by the saved rectangle, or by the present one when nothing is saved.
    const pw::Rect m = pw::MonitorRect(pw::MonitorNearest(has_saved ? saved : current));
    const pw::Rect screen = pw::PrimaryScreenRect();
    int32_t x = (screen.width() - w) / 2, y = (screen.height() - h) / 2;
    if (has_saved) {
        x = saved.left;
        y = saved.top;
    }
    // The left and top limits win here, so the caption of an oversized window stays reachable. On
    // a monitor from 1920 to 3840 with w = 1286, a saved left of 3000 becomes 2554.
    x = std::max(m.left, std::min(x, m.right - w));
    y = std::max(m.top, std::min(y, m.bottom - h));
    pw::SetWindowPos(window, x, y, 0, 0, pw::kSwpNoSize | pw::kSwpNoZOrder | pw::kSwpFrameChanged);
}

void SyncWindowWithAdapter() {
    if (!PresentsFullScreen()) return;
    pw::Window* window = g_main_window;
    const pw::Rect current = pw::GetWindowRect(window);
    const pw::Rect m = AdapterMonitorRect();
    // The reset follows only an actual move, and after it; a window already at the monitor's
    // corner costs nothing.
    if (current.left != m.left || current.top != m.top) {
        pw::SetWindowPos(window, m.left, m.top, 0, 0, pw::kSwpNoSize | pw::kSwpNoZOrder);
        g_d3d_app->Reset(nullptr);
    }
    // The menu bar is not drawn by the window manager, so there is nothing to redraw.
}

// ---- geometry ------------------------------------------------------------------------------------------

bool AdjustWindowRectForDpi(pw::Rect* rect, uint32_t style, bool has_menu, uint32_t ex_style, uint32_t dpi) {
    return pw::AdjustWindowRect(rect, style, has_menu, ex_style, dpi);
}

bool AdjustWindowRectForWindow(pw::Rect* rect, uint32_t style, bool has_menu, uint32_t ex_style) {
    return AdjustWindowRectForDpi(rect, style, has_menu, ex_style, pw::WindowDpi(g_main_window));
}

// ---- menu bar and web pages -------------------------------------------------------------------------

pw::Menu* MenuBar() {
    auto& bar = MenuBarStorage();
    // The web links are prepared once per built menu, before anyone sees the bar.
    if (!bar) {
        bar = LoadMenuBar();
        PrepareWebLinksMenu(bar.get());
    }
    return bar.get();
}

void PrepareWebLinksMenu(pw::Menu* menu) {
    if (!menu) return;
    menu->RemoveItem(kCommandManual);
    menu->RemoveItem(kCommandAddOnPage);
    menu->RemoveItem(kCommandShopListAgain);
    char text[512];
    // Names are converted because menu texts are UTF-8. The converted string lives until the end
    // of the call, and a name too long for the buffer is cut.
    std::snprintf(text, sizeof text, "%sへ移動%s", Utf8FromAnsi(GetCompanyName()).c_str(), "(&O)");
    menu->SetItemText(kCommandMakerSite, text);
    std::snprintf(text, sizeof text, "%sのページへ移動%s", Utf8FromAnsi(GetProductName()).c_str(), "(&P)");
    menu->SetItemText(kCommandProductPage, text);
}

// True means that the command belongs here, not that a page was opened. A refused question, the
// disguise or a missing manual leaves `target` empty, and the message then goes to the default
// procedure if the caller wants a result.
bool OpenWebPageCommand(pw::Window* window, uint32_t message, uint32_t command, intptr_t lparam,
                        intptr_t* result) {
    std::string target;
    switch (command) {
        case kCommandMakerSite:
            target = kMakerSite;
            break;
        case kCommandProductPage:
            target = kProductPage;
            break;
        case kCommandShopList:
        case kCommandShopListAgain:
            target = kShopList;
            break;
        case kCommandSecondShop:
            target = kSecondShop;
            break;
        case kCommandThirdShop:
            target = kThirdShop;
            break;
        case kCommandMakerShop:
            target = kMakerShop;
            break;
        // Still answered although PrepareWebLinksMenu removes the menu entry. A null path leaves
        // `target` empty.
        case kCommandManual:
            if (const char* path = GetDataPathA(g_data_file_table, 4, "manual.pdf"))
                target = Utf8FromAnsi(path);
            break;
        default:
            return false;
    }
    // Cleared before the question below, so under the disguise neither the warning nor a page
    // appears.
    if (DisguiseActive()) target.clear();
    // Covers the borderless window too. "No" is the default button, and on "Yes" the page opens
    // whether or not the switch succeeds.
    if (!target.empty() && !g_shell.windowed) {
        const int answer = pw::MessageBox(window,
                                          "フルスクリーンモードが解除されますがよろしいですか？\n"
                                          "動作が不安定になることがありますのでセーブをお奨めします。",
                                          "警告！", pw::kMbYesNo | pw::kMbIconWarning | pw::kMbDefButton2);
        if (answer == pw::kIdYes)
            ToggleScreenMode(0);
        else
            target.clear();
    }
    if (!target.empty()) {
        pw::OpenWithShell(target);
        if (result) *result = 0;
    } else if (result) {
        *result =
            pw::DefWindowProc(window, message, pw::MakeWParam(static_cast<uint16_t>(command), 0), lparam);
    }
    return true;
}

// ---- small queries --------------------------------------------------------------------------------------

void CloseIme(pw::Window* window) {
    // Without the qualifier the call would find this function as well.
    pw::CloseIme(window);
}

}  // namespace quenlow::app
