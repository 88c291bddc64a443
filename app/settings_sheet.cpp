/*
 * Runs the settings sheet as a loop that builds one page, runs it modally and uses the result as
 * the next tab, until the result is no valid tab. Dialog mode stays on for the whole loop, and the
 * main window is told by a message after the sheet has closed. The tab index outlives the call, so
 * the next opening can return to it. The rest are small helpers with which the pages build
 * themselves, ask before a reset, attach help and handle numbers in edits.
 */
#include "app/settings_sheet.h"

#include <array>
#include <cstdlib>

#include "app/dialog_mode.h"
#include "app/main_window.h"
#include "app/page_trace.h"
#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/shell_state.h"
#include "olib/registry_settings.h"
#include "olib/trace.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/overlay.h"

namespace quenlow::app {

namespace settings_sheet_local {

struct sheet_tab_t {
    uint32_t command;
    const char* text;
};
// The order here is the order of the tabs and differs from that of the commands: 41015 stands
// before 41014, and 41011 comes last. g_tab is an index into this table.
constexpr std::array<sheet_tab_t, 5> kSheetTabs = {
    {{41012, "サウンド"}, {41013, "メッセージ"}, {41015, "ボイス"}, {41014, "その他"}, {41011, "動作環境"}}};
int g_tab = 0;

// Command 41011 has no case of its own and reaches its page through the default.
sheet_page_t MakeSheetPage(uint32_t command) {
    switch (command) {
        case 41012:
            return MakeVolumePage();
        case 41013:
            return MakeMessagePage();
        case 41015:
            return MakeVoicePage();
        case 41014:
            return MakeGamePage();
        default:
            return MakeSystemInfoPage();
    }
}

}  // namespace settings_sheet_local

void OpenSettingsSheet(uint32_t command) {
    namespace l = settings_sheet_local;
    namespace pw = platform::window;
    // A command that isn't in the table matches nothing and leaves g_tab alone.
    for (size_t i = 0; i < l::kSheetTabs.size(); ++i)
        if (l::kSheetTabs[i].command == command) l::g_tab = static_cast<int>(i);
    EnableDialogBox(true);
    pw::PageTabs tabs;
    tabs.caption = "環境設定";
    for (const l::sheet_tab_t& tab : l::kSheetTabs) tabs.labels.push_back(tab.text);
    for (;;) {
        tabs.selected = l::g_tab;
        sheet_page_t page = l::MakeSheetPage(l::kSheetTabs[static_cast<size_t>(l::g_tab)].command);
        // Ticks come before each frame: from the second on, a frame has been shown.
        int ticks = 0;
        bool traced = false;
        // The page's own tick is copied before it is replaced, so that the wrapper can still call
        // it; it may be empty, hence the test inside.
        const auto tick = page.events.tick;
        page.events.tick = [&ticks, &traced, tick](pw::DialogPage& p) {
            // The first tick only counts. From the second on the trace is tried at each tick until
            // it reports success, and then no more.
            if (!traced && ++ticks >= 2)
                traced = TracePageShown("settings sheet", l::g_tab, {"tab:0", "tab:4", "button:close"});
            if (tick) tick(p);
        };
        const int next = pw::RunDialogPage(page.page, page.events, g_main_window, &tabs);
        // The test comes before the assignment, so closing the sheet leaves g_tab at the last page
        // shown.
        if (next < 0 || next >= static_cast<int>(l::kSheetTabs.size())) break;
        l::g_tab = next;
    }
    EnableDialogBox(false);
    WriteTraceLine("settings sheet closed");
    if (g_main_window) pw::PostMessage(g_main_window, kMsgSettingsChanged, 0, 0);
}

// ---- shared by the pages ------------------------------------------------------------------------------

sheet_page_t BuildSheetPage(int resource, void (*layout)(platform::window::DialogPage&),
                            platform::window::PageEvents events) {
    sheet_page_t page;
    page.page = platform::window::DialogPage(resource, {});
    layout(page.page);
    page.events = std::move(events);
    return page;
}

// "No" is the default button, and an answer other than Yes counts as a refusal.
bool AskResetPage() {
    namespace pw = platform::window;
    return pw::MessageBox(g_main_window, "このページの設定を全て初期設定に戻しますか？", "確認",
                          pw::kMbYesNo | pw::kMbIconQuestion | pw::kMbDefButton2) == pw::kIdYes;
}

void InstallPageBalloons() {
    platform::window::SetPageBalloonSource([] {
        // Only the low 16 bits of the time are passed on: 65536 + 500 would give 500.
        return platform::window::page_balloons_t{settings::BalloonEnable != 0,
                                                 settings::BalloonTime & 0xFFFF};
    });
}

void AttachHelpTexts(platform::window::DialogPage& page, const std::vector<help_text_t>& texts) {
    for (const help_text_t& entry : texts) page.AttachHelpText(entry.first, entry.second);
}

bool ParseUnsigned(const std::string& text, uint32_t* out) {
    // Nine digits reach at most 999999999, which fits in 32 bits, so the sum below can't overflow.
    // On failure the caller's number isn't touched.
    if (text.empty() || text.size() > 9) return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    *out = value;
    return true;
}

void SyncEditNumber(platform::window::DialogPage& page, int edit, int value) {
    uint32_t now = 0;
    // Text such as "007" already reads as 7 and is left as typed. The comparison is in 64 bits, so
    // a negative value never equals the unsigned number and is always written.
    if (!ParseUnsigned(page.Text(edit), &now) || static_cast<int64_t>(now) != value)
        page.SetText(edit, std::to_string(value));
}

}  // namespace quenlow::app
