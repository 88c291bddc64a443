#include "app/launcher.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/news_page.h"
#include "app/page_trace.h"
#include "app/screen_page.h"
#include "app/settings.h"
#include "app/ui_text.h"
#include "app/update_check.h"
#include "app/web_queries.h"
#include "olib/dpi.h"
#include "olib/file_ids.h"
#include "olib/locale_guard.h"
#include "olib/log.h"
#include "olib/module_info.h"
#include "olib/pak.h"
#include "olib/time_utils.h"
#include "olib/timer_callbacks.h"
#include "olib/trace.h"
#include "olib/url_codec.h"
#include "platform/os/debug_output.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/programs.h"
#include "platform/os/text.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialog_page.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/shell.h"
#include "platform/window/web_view.h"

namespace quenlow::app {

namespace launcher_local {

namespace pw = platform::window;

// The launcher's own controls, and the news tab's.
constexpr int kStartButton = 1, kQuitButton = 2, kPadTool = 1271, kManualLink = 41028;
constexpr int kNewsArea = 1297;  // the page's web view
// Where the view cannot be made: the words saying so, and the page in the browser.
constexpr int kNewsNotShown = 1298, kNewsInBrowser = 1299;
constexpr int kNewsTab = 0, kSettingsTab = 1;

struct launcher_state_t {
    int result = 0;
    int tab = kNewsTab;
    int64_t pad_tool = -1;   // the pad tool's process while it runs
    bool news_told = false;  // the log has said what became of the news page
};

// The path is handed to other programs (the web engine, the desktop, the pad tool):
// its real one.
std::string LocalPath(int id, const char* name) {
    const char* path = GetDataPathA(g_data_file_table, id, name);
    if (!path || !FileExistsA(path, nullptr, nullptr)) return {};
    return platform::os::RealPath(
        platform::os::NativePath(platform::os::Utf8FromWide(ToWide(path, CP_THREAD_ACP))));
}

void RefreshStartButton(pw::DialogPage& page) {
    const bool ready = PakAllIndexed();
    page.find(kStartButton)->label = ready ? "ゲームを開始します" : "データを読み込んでいます...";
    page.Enable(kStartButton, ready);
}

// Start and quit above the tab's controls; the pad tool and the manual link are
// hidden, as the launcher has always had them.
void AddLauncherControls(pw::DialogPage& page) {
    pw::DialogPage top(page.resource(), {});
    top.Add(kStartButton, pw::ButtonControl("データを読み込んでいます..."));
    top.Add(kQuitButton, pw::SameLine(pw::ButtonControl("終了")));
    top.Add(kManualLink, pw::SameLine(pw::ButtonControl("マニュアルの表示")));
    top.Add(kPadTool, pw::SameLine(pw::ButtonControl("キーカスタマイズ")));
    top.Hide(kManualLink);
    top.Hide(kPadTool);
    top.Enable(kPadTool, false);
    for (int id : page.order()) top.Add(id, *page.find(id));
    page = std::move(top);
    page.SetCloseButton(false);
    page.SetDefaultButton(kStartButton);
}

// A tick goes on with the engine's next piece while it has spent less than this:
// the short pieces share a frame, a long one has its own.
constexpr double kTickBudgetSeconds = 0.012;

// The news tab's page, from its opening to its end.
struct news_page_t {
    std::shared_ptr<pw::WebView> view;
    std::unique_ptr<CWebEvent> sink;
    bool engine_loading = false;  // the page opens once the engine is loaded and started
    int navigate_in = 0;          // ticks until the made view navigates (0: none)
    bool* told = nullptr;         // the launcher's own: set once the log has said
};

void OpenNewsPage(pw::DialogPage& page, news_page_t& news);
void NavigateNewsPage(news_page_t& news);

// What became of the news page is logged once a launcher: each visit of its tab makes
// the page anew, and the log is read by people.
void TellNewsPage(news_page_t& news, const std::string& line) {
    if (news.told && *news.told) return;
    if (news.told) *news.told = true;
    WriteLogLine("Launcher: %s", line.c_str());
}

// Starts the engine's load off the loop, where there is a page and a display to show it
// on (once: a no-op after). The toolkit's and the engine's warnings are for the log,
// not the player's terminal (QUENLOW_DEBUG_OUTPUT shows the log's lines there too).
void LoadNewsEngine() {
    if (NewsPageAddress().empty() || !pw::WebEngineCanStart()) return;
    pw::SetToolkitLog([](const char* line) { WriteLogLine("%s", line); });
    pw::PrepareWebEngine();
}

// The engine takes a while to load and start: it has loaded while the launcher's window
// was made and first drawn, starts a short piece a tick, and the page opens at the tick
// after.
void PrepareNewsPage(pw::DialogPage& page, news_page_t& news) {
    if (NewsPageAddress().empty()) {
        TellNewsPage(news, "no news page to show (no doc/index.html, no news server)");
        return;
    }
    if (pw::WebEngineCanStart()) {
        LoadNewsEngine();  // begun with the launcher already
        news.engine_loading = true;
    } else {
        OpenNewsPage(page, news);  // nothing to wait for (no display to show it on): said at once
    }
}

// Once a frame: the page's next step. Once the engine has loaded, the frames come
// without the loop's rest until the page is shown: each is short, and the pieces and
// the view's frames follow one another at once.
void TickNewsPage(pw::DialogPage& page, news_page_t& news) {
    if (news.navigate_in > 0) {
        if (--news.navigate_in == 0)
            NavigateNewsPage(news);
        else
            page.RequestPromptFrame();
        return;
    }
    if (!news.engine_loading) return;
    const double start = GetTimeSeconds();
    while (pw::ContinueWebEngineStart()) {
        // Still loading, or a piece ran: another only while this tick has time.
        if (!pw::WebEngineLoaded()) return;
        if (GetTimeSeconds() - start >= kTickBudgetSeconds) {
            page.RequestPromptFrame();
            return;
        }
    }
    OpenNewsPage(page, news);
    if (news.navigate_in > 0) page.RequestPromptFrame();
}

// The page's web view over the tab; without a web engine that can run here, the tab
// stays empty and the log says why.
void OpenNewsPage(pw::DialogPage& page, news_page_t& news) {
    news.engine_loading = false;
    pw::WebViewSettings settings;
    // The engine's cache and cookies stay in the game's own folder.
    settings.data_folder =
        platform::os::NativePath(platform::os::Utf8FromWide(GetDataPathW(g_save_path_table, 0, L"web")));
    const std::string local_page = LocalPath(4, "index.html");
    if (!local_page.empty()) settings.local_folder = std::filesystem::path(local_page).parent_path().string();
    std::string why;
    news.view = pw::CreateWebView(settings, &why);
    CheckCLocaleAfter("the web engine");
    if (!news.view) {
        TellNewsPage(news, "the news page is not shown: " + why);
        page.Add(kNewsNotShown, pw::LabelControl("お知らせはここには表示できません（" + why + "）。"));
        page.Add(kNewsInBrowser, pw::ButtonControl("ブラウザで開く"));
        return;
    }
    news.sink = std::make_unique<CWebEvent>(news.view.get(), pw::OpenWebAddress);
    news.view->SetEvents(news.sink.get());
    page.Add(kNewsArea, pw::HostedControl(news.view));
    // The view is placed and first drawn after the next frame, and starting the
    // engine's processes takes a while of its own: the navigation waits a tick more.
    news.navigate_in = 2;
}

void NavigateNewsPage(news_page_t& news) {
    news.view->Navigate(NewsPageAddress());
    TellNewsPage(news, "the news page is shown");
}

void CloseNewsPage(pw::DialogPage& page, news_page_t& news) {
    if (!news.view) return;
    news.view->SetEvents(nullptr);
    if (pw::PageControl* area = page.find(kNewsArea)) area->hosted.reset();
    news.view.reset();
    news.sink.reset();
}

void StartPadTool(launcher_state_t& state) {
    if (state.pad_tool > 0 && !platform::os::ProgramEnded(state.pad_tool)) return;
    // No window handle crosses to another program here: the tool gets 0 for it.
    state.pad_tool = platform::os::StartProgram(LocalPath(0, "padconfig.exe"), {"0"});
    if (state.pad_tool <= 0)
        pw::MessageBox(nullptr, "キーカスタマイズを起動できませんでした。", "エラー", pw::kMbIconWarning);
}

// Start: without any display mode the player is asked first (No keeps the launcher
// and shows the settings tab).
void PressStart(pw::DialogPage& page, launcher_state_t& state) {
    if (!PakAllIndexed()) return;
    if (DisplayModeListEmpty()) {
        const int answer = pw::MessageBox(
            nullptr,
            "対応している解像度がないので、このままでは動作しないと思われます。\r\n"
            "「フルスクリーンで起動する」「フルカラーで表示」等を変更してみてください。\r\n\r\n"
            "このままゲームを起動しますか？",
            "", pw::kMbYesNo | pw::kMbIconWarning | pw::kMbDefButton2);
        if (answer != pw::kIdYes) {
            if (state.tab != kSettingsTab) page.RequestTab(kSettingsTab);
            return;
        }
    }
    state.result = kLauncherStart;
    page.RequestClose();
}

// The launcher's own controls; false for the tab's.
bool LauncherCommand(pw::DialogPage& page, launcher_state_t& state, int id) {
    switch (id) {
        case kStartButton:
            PressStart(page, state);
            return true;
        case kQuitButton:
            state.result = kLauncherQuit;
            page.RequestClose();
            return true;
        case kPadTool:
            StartPadTool(state);
            return true;
        case kNewsInBrowser: {
            const std::string address = NewsPageAddress();
            if (address.rfind("http", 0) == 0)
                pw::OpenWebAddress(address);
            else
                pw::OpenWithShell(address);
            return true;
        }
        case kManualLink: {
            const std::string manual = LocalPath(4, "manual.pdf");
            if (!manual.empty()) pw::OpenWithShell(manual);
            return true;
        }
        default:
            return false;
    }
}

// Runs one tab until it closes; the next tab, or -1.
int RunTab(pw::Window* owner, launcher_state_t& state) {
    const bool settings_tab = state.tab == kSettingsTab;
    pw::DialogPage page(settings_tab ? 129 : 128, {});
    pw::PageEvents tab_events;
    news_page_t news;
    news.told = &state.news_told;
    if (settings_tab) {
        LayoutScreenSettingsPage(page);
        tab_events = ScreenSettingsPageEvents();
    } else {
        // The engine takes a while to start: the launcher's window does not wait for it.
        tab_events.shown = [&](pw::DialogPage& p) { PrepareNewsPage(p, news); };
        tab_events.tick = [&](pw::DialogPage& p) {
            TickNewsPage(p, news);
            // The launcher's loop is the only one running: the sink's timers run from it.
            RunDueTimerCallbacks(GetTimeSeconds());
        };
        tab_events.destroy = [&](pw::DialogPage& p) { CloseNewsPage(p, news); };
    }
    AddLauncherControls(page);
    pw::PageEvents events;
    events.init = [&](pw::DialogPage& p) {
        if (tab_events.init) tab_events.init(p);
        RefreshStartButton(p);
    };
    events.command = [&](pw::DialogPage& p, int id) {
        if (!LauncherCommand(p, state, id) && tab_events.command) tab_events.command(p, id);
    };
    int ticks = 0;
    bool traced = false;
    events.tick = [&](pw::DialogPage& p) {
        // Ticks come before each frame: from the second on, a frame has been shown.
        if (!traced && ++ticks >= 2)
            traced = TracePageShown("launcher", state.tab, {"tab:0", "tab:1", "page:1", "page:2"});
        if (tab_events.tick) tab_events.tick(p);
        if (!p.IsEnabled(kStartButton)) RefreshStartButton(p);
        if (state.pad_tool > 0 && platform::os::ProgramEnded(state.pad_tool)) state.pad_tool = -1;
    };
    events.shown = tab_events.shown;
    events.destroy = tab_events.destroy;
    pw::PageTabs tabs;
    tabs.caption = Utf8FromAnsi(GetFileDescription());
    tabs.labels = {"お知らせ", "環境設定"};
    tabs.selected = state.tab;
    // The launcher's text follows the desktop's DPI, as its page's zoom does.
    float scale_y = 1.0f;
    GetWindowDpiScale(nullptr, nullptr, &scale_y);
    tabs.scale = scale_y;
    return pw::RunDialogPage(page, events, owner, &tabs);
}

}  // namespace launcher_local

std::string NewsPageAddress() {
    if (settings::ConnectNetwork && !settings::NewsServer.empty()) {
        std::string url = settings::NewsServer;
        if (url.back() != '/') url += '/';
        return url + "?" + BuildProductQuery();
    }
    const std::string page = launcher_local::LocalPath(4, "index.html");
    if (page.empty()) return {};
    return "file://" + page + "?" + BuildProductQuery() + "&title=" + UrlEncode(GetFileDescription());
}

int RunLauncher(platform::window::Window* owner) {
    namespace pw = platform::window;
    namespace l = launcher_local;
    if (!pw::SomeoneAnswersPages()) {
        // Nobody is there to press Start: the game starts once its data is indexed.
        platform::os::DebugOutput("Launcher: no one to answer, the game starts\n");
        PakWaitAll();
        return kLauncherStart;
    }
    // The news page's engine loads off the loop while the window is made and first
    // drawn: its libraries take a while, and the page waits for them.
    l::LoadNewsEngine();
    // The mode lists and the presentation parameters exist before any tab asks.
    pw::DialogPage scratch(127, {});
    RefreshScreenControls(scratch);
    l::launcher_state_t state;
    const pw::SharedPageWindow one_window;  // the tabs change in place
    while (state.result == 0) {
        const int next = l::RunTab(owner, state);
        if (state.result) break;
        if (next < 0)
            state.result = kLauncherQuit;  // Escape or the window's close button
        else
            state.tab = next;
    }
    // A pad tool that has ended is reaped; one still open goes on by itself.
    if (state.pad_tool > 0) platform::os::ProgramEnded(state.pad_tool);
    WriteTraceLine("the launcher ends: %s", state.result == kLauncherStart ? "start" : "quit");
    if (state.result != kLauncherStart) return kLauncherQuit;
    PakWaitAll();
    return kLauncherStart;
}

}  // namespace quenlow::app
