#include "app/startup.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "app/console_link.h"
#include "app/cursor.h"
#include "app/debug_overlay.h"
#include "app/desktop_dpi.h"
#include "app/dialog_mode.h"
#include "app/display_loss.h"
#include "app/effect_test_link.h"
#include "app/field_link.h"
#include "app/frame.h"
#include "app/input_link.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "app/presentation.h"
#include "app/press_tracking.h"
#include "app/program_icon.h"
#include "app/replay.h"
#include "app/required_files.h"
#include "app/settings.h"
#include "app/settings_pages.h"
#include "app/shell_script_functions.h"
#include "app/shell_services_impl.h"
#include "app/shell_state.h"
#include "app/sound_link.h"
#include "app/system_script_link.h"
#include "app/toplevel_link.h"
#include "app/update_check.h"
#include "app/version_info.h"
#include "app/web_queries.h"
#include "app/window_placement.h"
#include "battle/act/emission.h"
#include "battle/act_build/install.h"
#include "battle/actors/puppet_figure.h"
#include "battle/hud/battle_presentation.h"
#include "battle/hud/operation_guide.h"
#include "battle/screen/main.h"
#include "battle/screen/screen_services.h"
#include "battle/system/battle_backup.h"
#include "battle/system/battle_lifecycle.h"
#include "battle/system/battle_system.h"
#include "battle/system/battle_texts.h"
#include "battle/system/plain_globals.h"
#include "camp/core/system.h"
#include "camp/install.h"
#include "camp/places/places.h"
#include "camp/viewers/figure_puppet.h"
#include "effects/basic/effect_light.h"
#include "effects/classes/installed_classes.h"
#include "effects/dispatch/arrow_hits.h"
#include "effects/dispatch/effect_table.h"
#include "effects/dispatch/puppet_effects.h"
#include "effects/runtime/effect.h"
#include "effects/runtime/effect_device.h"
#include "effects/runtime/effect_sound.h"
#include "effects/runtime/scene_link.h"
#include "engine/process_body.h"
#include "engine/script/LuaScript.h"
#include "engine/script/script_sandbox.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_object.h"
#include "graphics/settings.h"
#include "graphics/shell_services.h"
#include "menu/appearance.h"
#include "menu/widgets.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/locale_guard.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "olib/module_info.h"
#include "olib/pak.h"
#include "olib/registry_settings.h"
#include "olib/system_report.h"
#include "olib/text_convert.h"
#include "olib/time_utils.h"
#include "platform/d3d/renderer_kind.h"
#include "platform/os/debug_output.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"
#include "platform/window/cursor.h"
#include "platform/window/instance_lock.h"
#include "platform/window/menu.h"
#include "platform/window/message_queue.h"
#include "platform/window/messages.h"
#include "platform/window/overlay/dialogs.h"
#include "platform/window/overlay/overlay.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"
#include "scenario/process/script_process.h"
#include "scenario/scene_services.h"
#include "scenario/windows/window_buttons.h"
#include "system/game_save.h"
#include "system/interrupt_save.h"
#include "system/save_load_menu.h"
#include "system/save_slot_files.h"
#include "system/slot_copy.h"
#include "system/staff_roll.h"
#include "system/system_services.h"
#include "system/title/title_link.h"
#include "system/title/title_process.h"

namespace quenlow::app {

namespace pw = platform::window;

namespace startup_local {

// The running copy's lock, in the per-user folder.
constexpr wchar_t kInstanceLockName[] = L"instance.lock";

std::string NativeUserPath(const wchar_t* name) {
    const wchar_t* path = GetDataPathW(g_save_path_table, 0, name);
    return path ? platform::os::NativePath(platform::os::Utf8FromWide(path)) : std::string();
}

void LogProductHeader() {
    const VersionFixedInfo* version = GetProductVersion();
    const uint32_t ms = version ? version->product_version_ms : 0;
    const uint32_t ls = version ? version->product_version_ls : 0;
    const uint32_t revision_letter = ls >> 16;
    const char letter = revision_letter == 0 ? ' ' : static_cast<char>(0x60 + revision_letter);
    WriteLogLine("Product:         %s%s%s Ver.%d.%02d%c%s", GetFileDescription().c_str(), "", "",
                 static_cast<int>(ms >> 16), static_cast<int>(ms & 0xFFFF), letter, "");
    WriteLogLineW(L"Locale:          %ls", L"ja-JP");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
        const long offset_minutes = local.tm_gmtoff / 60;
        WriteLogLine("Time:            %04d-%02d-%02dT%02d:%02d:%02d%+03d:%02d", local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(offset_minutes / 60), static_cast<int>(std::labs(offset_minutes % 60)));
    } else {
        std::tm utc{};
        gmtime_r(&now, &utc);
        WriteLogLine("Time:            %04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    }
    // The program file the system runs; a game folder set apart from it
    // ($QUENLOW_PROGRAM_DIR) is named on a line of its own.
    const std::string program = platform::os::ExecutableFile();
    WriteLogLineW(L"ExecutePath:     %ls", LoggedPathW(platform::os::WideFromUtf8(program).c_str()).c_str());
    const std::string folder = platform::os::RealPath(platform::os::ProgramFolder());
    if (folder != program.substr(0, program.find_last_of('/') + 1))
        WriteLogLineW(L"ProgramPath:     %ls",
                      LoggedPathW(platform::os::WideFromUtf8(folder).c_str()).c_str());
    WriteLogLineW(L"WritePath:       %ls", LoggedPathW(GetDataPathW(g_save_path_table, 0, L"")).c_str());
    WriteLogLineW(L"LogPath:         %ls", LoggedPathW(GetLogPath()).c_str());
}

bool AskOnline() {
    // Only a person's Yes turns the network on: unanswered, the box gives No, and
    // Enter presses No too, so that a hurried key press keeps the game offline.
    return pw::MessageBox(nullptr,
                          "起動時にインターネットで最新の情報を受け取ることが出来ます。\r\n"
                          "インターネットに接続するように設定しますか？",
                          "確認", pw::kMbYesNo | pw::kMbIconInformation | pw::kMbDefButton2) == pw::kIdYes;
}

// The heading of the start-up failure's box; the reason follows as stderr has it.
constexpr const char* kFatalHeading = "ゲームを起動できませんでした。";

// The running copy's lock while this copy holds it; "SafetyQuit" raised by this run.
pw::InstanceLock* g_instance_lock = nullptr;
bool g_safety_quit_raised = false;

// Before a start-up failure's box waits: a failure told in order is no crash, so the
// next start shows no notice of one; and the player who reads the box may well start
// the game again before closing it, so this copy no longer counts as the running one.
void EndingInOrder() {
    if (g_safety_quit_raised) {
        WriteRegistryDword(0, "main", "SafetyQuit");
        g_safety_quit_raised = false;
    }
    if (g_instance_lock) g_instance_lock->ReleaseAfterFailure();
}

// A start-up failure that ends the program: one line in the log and on stderr, and,
// where a display exists, the same text in a box the player closes (a player who
// started the game from the desktop's menu sees no stderr). `shown`: the failure
// already had its own box.
void ReportFatal(const std::string& what, bool shown = false) {
    EndingInOrder();
    WriteLogLine("Fatal: %s", what.c_str());
    std::fprintf(stderr, "quenlow: %s\n", what.c_str());
    std::fflush(stderr);
    if (shown || !pw::WindowingStarted()) return;
    // The game's window has nothing to draw under the box before its loop runs: it
    // goes, and the box stands in a window of its own.
    if (g_main_window) pw::ShowWindow(g_main_window, pw::kSwHide);
    pw::MessageBox(g_main_window, std::string(kFatalHeading) + "\n\n" + what, "エラー",
                   pw::kMbOk | pw::kMbIconError);
}

// After a failed start the damaged archives are named on stderr too (the log has
// them already): what went missing may have been inside them.
// Why the start-up script could not run: the scripts found missing on the way, the
// start-up script itself or one it needs, or else a script error.
std::string StartUpScriptProblem(const std::vector<std::string>& missing) {
    if (missing.empty()) return "the start-up script \"trial\" is broken; the log holds the script error";
    std::string named;
    for (const std::string& script : missing)
        named += (named.empty() ? "\"" : ", \"") + LoggedPath(script.c_str()) + "\"";
    return "the start-up script \"trial\" cannot run: the script file " + named +
           (missing.size() == 1 ? " is" : " are") + " missing or empty";
}

void RepeatArchiveProblems() {
    for (const std::string& problem : PakProblems()) std::fprintf(stderr, "quenlow: %s\n", problem.c_str());
    std::fflush(stderr);
}

void ReportMemory() {
    std::lock_guard lock(GraphicsLock());
    d3d::Device* device = D3DDevice();
    if (!device) return;
    WriteLogLine("\r\n%-24s: %s", "AvailableTextureMem",
                 FormatByteSizeTemp(static_cast<int64_t>(device->GetAvailableTextureMem())));
    ReportVideoMemory(d3d::kVideoMemoryVideo, "Video Memory");
    ReportVideoMemory(d3d::kVideoMemoryLocal, "Local Video Memory");
    ReportVideoMemory(d3d::kVideoMemoryNonLocal, "Non-Local Video Memory");
    ReportVideoMemory(d3d::kVideoMemoryTexture, "Texture Memory");
}

// Where start-up ended: run the loop, end quietly (an update being installed), end
// on a failure already reported, or end on a replay script that cannot be played.
enum class start_result_t { run, end, fatal, replay_failed };

// Why the program folder is no game folder (it is missing, or holds neither
// archives nor a "script" folder); empty when it is one.
std::string NoGameFolderReason() {
    namespace os = platform::os;
    const std::string folder = os::ProgramFolder();
    os::FindData info;
    if (!os::GetFileInfo(folder.substr(0, folder.size() - 1), info) ||
        (info.attributes & os::kFileAttributeDirectory) == 0)
        return folder + " does not exist";
    std::vector<os::FindData> found;
    if (os::FindFiles(folder + "*.pak", found)) return {};
    if (os::GetFileInfo(folder + "script", info) && (info.attributes & os::kFileAttributeDirectory) != 0)
        return {};
    return folder + " holds no game (no archives, no script folder)";
}

// The log is made anew, empty.
void StartLog() {
    // A copy that failed may still show its box: its log, which tells why, is kept, and
    // this run's lines follow it.
    if (g_instance_lock && g_instance_lock->previous_failed()) {
        GetLogPath();  // the log's path is known from here on, as the safe writer makes it known
        WriteLogLine("\r\n[a new start after a failed one]");
        return;
    }
    WriteBufferSafely(GetLogPath(), nullptr, 0, false);
}

// Start-up from the log onwards; anything but `run` leads to shut-down.
start_result_t StartUp() {
    // Leftovers of safe writes, slot copies and swaps that a crash interrupted.
    RemoveStaleSafeWriteFiles();
    system::RemoveSlotWorkFiles();
    StartLog();
    SetDisplayLossPhase(loss_phase_t::launcher);
    // A replay starts once its failure can reach the new log, and before the input
    // devices start.
    if (!StartReplayFromEnvironment()) return start_result_t::replay_failed;
    if (ReplayActive()) {
        g_uncapped_frames = true;
        // The credits keep time with the music, whose position runs in real time (and
        // stands still without a sound device): a replay times them by its own clock,
        // so that they roll the same, and to their end, on every run. The tune starts
        // with the roll, so its position counts from the roll's beginning.
        system::staff_music_clock = [] {
            static uint32_t roll = 0;
            static double started = 0;
            if (roll != system::staff_roll_count) {
                roll = system::staff_roll_count;
                started = GetTimeSeconds();
            }
            return static_cast<uint32_t>((GetTimeSeconds() - started) * 1000.0);
        };
    }

    if (const std::string reason = NoGameFolderReason(); !reason.empty()) {
        ReportFatal(
            "no game folder: " + reason +
            "; set QUENLOW_PROGRAM_DIR to a game folder (./scripts/run.sh builds and uses build/game)");
        return start_result_t::fatal;
    }
    if (const char* pattern = GetDataPathA(g_data_file_table, 0, "*.pak"))
        PakMountAll(ToWide(pattern, -1, CP_THREAD_ACP).c_str());
    CollectSystemReport();
    LogProductHeader();
    if (!pw::WindowingNote().empty()) WriteLogLine("Window: %s", pw::WindowingNote().c_str());

    g_d3d_app = D3DApplication::Create();
    if (!g_d3d_app) {
        ReportFatal("video cannot start: the graphics device layer is not available");
        return start_result_t::fatal;
    }

    settings::ReadSettings();
    InstallPageBalloons();
    settings::ReadNetworkSettings(AskOnline);
    // Asked to end while the question was open: nothing more starts.
    if (pw::SessionEnding()) return start_result_t::end;
    if (settings::ConnectNetwork && settings::AutoUpdate && CheckForUpdate(nullptr) == 1)
        return start_result_t::end;

    // The screen settings the launcher's page shows are read before it opens.
    PrepareScreenSettings();
    // A replay plays unattended: nobody is there to press the launcher's buttons.
    if (!ReplayActive() && RunLauncher() != kLauncherStart) return start_result_t::end;
    // The launcher's web toolkit is told to leave the locale alone; one that set it
    // anyway is named in the log.
    CheckCLocaleAfter("the launcher");
    // Asked to end while the update or the launcher ran (before any window of the
    // game's own could be closed): nothing more starts.
    if (pw::SessionEnding()) return start_result_t::end;
    g_text_size_unit =
        static_cast<int32_t>(25.0 * std::min(settings::ScreenWidth / 1280.0, settings::ScreenHeight / 720.0));
    settings::ReadMessageFontSetting();

    WriteRegistryDword(1, "main", "SafetyQuit");
    g_safety_quit_raised = true;
    SetDisplayLossPhase(loss_phase_t::starting);
    g_main_window = CreateMainWindow();
    if (!g_main_window) {
        ReportFatal("video cannot start: the main window cannot be created");
        return start_result_t::fatal;
    }
    // From here the window's close ends the game in order.
    SetDisplayLossPhase(loss_phase_t::game);
    ApplyWindowMode(g_present_template.windowed ? 0 : 1);
    PlaceWindowOnSavedMonitor();

    WriteLogLine("\r\n[DirectSound]");
    StartSoundDevice();
    CreateMusicWindow(settings::MusicDevice);

    WriteLogLine("\r\n[Direct3D]");
    const HRESULT created =
        g_d3d_app->SetDevice(&g_present_template, static_cast<d3d::DeviceType>(settings::DevType),
                             pw::NativeWindow(g_main_window));
    if (d3d::Failed(created)) {
        EndingInOrder();
        pw::MessageBox(g_main_window,
                       "Direct3Dの初期化に失敗しました。ビデオカードのドライバを更新するか、\r\n"
                       "起動設定を変えてもだめな場合は動作基準を満たしていない可能性があります。",
                       "エラー", pw::kMbOk | pw::kMbIconError);
        ReportFatal(std::string("video cannot start: the OpenGL device cannot be created (") +
                        HResultText(created) + ")",
                    true);
        return start_result_t::fatal;
    }
    if (!(g_d3d_app->caps.texture_caps & d3d::kTextureCapsMipMap)) graphic::settings::mip_map = 0;
    if (platform::d3d::RendererDrawsInSoftware(g_d3d_app->identifier.description))
        settings::PreferCheapFieldPasses();
    ReportMemory();
    g_d3d_app->device->Clear(0, nullptr, d3d::kClearTarget | d3d::kClearZBuffer, 0xff000000u, 1.0f, 0);
    ComputeLetterbox(g_d3d_app->present.back_buffer_width, g_d3d_app->present.back_buffer_height);
    g_shell.deviceReady = true;
    pw::AttachOverlay(g_main_window);

    WriteLogLine("\r\n[DirectInput]");
    settings::ReadPadSettings();
    StartInputDevices(g_main_window);
    if (!GDIPLUS::Initialize()) {
        ReportFatal("the glyph renderer cannot start; the log holds the reason");
        return start_result_t::fatal;
    }

    // Named with its extension: only the numbered pictures exist, and a bare name would
    // fall back to a ".jpg" path whose numbered pictures are not there.
    if (const char* frame = GetDataPathA(g_data_file_table, 18, "frame.png")) CMenu::SetDefaultFrame(frame);
    if (shell_services) shell_services->SetCursorKind(0);
    InstallMenuPointer();
    settings::ReadTextureFilterSettings();
    SyncWindowWithAdapter();
    StartLive2D(g_letterbox.left, g_letterbox.top, g_letterbox.right, g_letterbox.bottom,
                static_cast<int32_t>(g_d3d_app->present.back_buffer_width),
                static_cast<int32_t>(g_d3d_app->present.back_buffer_height));

    system::RecoverInterruptSave();
    // The archives may hold the required files: their indexes must be complete first.
    PakWaitAll();
    if (const std::string problem = RequiredFileProblem(); !problem.empty()) {
        ReportFatal(problem);
        return start_result_t::fatal;
    }
    script::TakeMissingScripts();
    if (!RunStartUpScript()) {
        ReportFatal(StartUpScriptProblem(script::TakeMissingScripts()));
        return start_result_t::fatal;
    }
    return start_result_t::run;
}

void ShutDown() {
    // A battle still running is released while the services it withdraws from exist;
    // left to the exit handlers it would outlive them.
    battle::btl_release();
    // So is a camp still open (the window closed over it): its menus hold pictures of
    // the device, which goes first below.
    camp::camp_process().release();
    TeardownGame();
    ReleaseEffectTest();
    g_shell.skipDraw = 0;
    StopScriptEngine();
    g_shell.shuttingDown = true;
    system::EndStaffroll();
    ReleaseLive2D();
    menu2::CWidgets::GetInstance().CloseBalloon();
    menu2::ReleaseFramePictures();
    ReleaseCursor();
    ReleaseDebugOverlayFont();
    FreeAllFonts();
    GDIPLUS::Shutdown();
    ReleaseInputDevices();
    pw::DetachOverlay(g_main_window);
    // The title's pictures go while the device exists.
    system::title::ReleaseTitle();
    // Effects let go of their textures, meshes and sounds while the device exists.
    CEffect::DestroyAll();
    effects::RemoveSceneLink();
    // The skinning workers stop and the models left release their textures while the device exists.
    ShutdownMeshObjects();
    g_d3d_app.reset();
    DestroyMusicWindow();
    StopSoundDevice();
    // The windows outlive the device that rendered to them.
    pw::FreeDestroyedWindows();
    g_main_window = nullptr;
    ReleaseMainWindowClass();
    PakShutdown();
}

}  // namespace startup_local

using namespace startup_local;

namespace startup_steps_local {

// Saving's message boxes run inside the dialog guard over the main window.
void InstallSaveLink() {
    system::SaveShell().message_box = [](const std::string& text, const std::string& title, uint32_t style) {
        EnableDialogBox(true);
        const int answer = pw::MessageBox(g_main_window, text, title, style);
        EnableDialogBox(false);
        return answer;
    };
    system::SaveShell().play_system_sound = PlaySystemSound;
    system::InstallSaveServices();
    // The message window's buttons reach the system menu and the save slots.
    scenario::system_menu_link_t& link = scenario::SystemMenuLink();
    link.can_toggle_system_menu = &system::CanToggleSystemMenu;
    link.toggle_system_menu = &system::ToggleSystemMenu;
    link.save_load_command = [](uint32_t command, int32_t mode) {
        return system::OnSaveLoadCommand(command, mode, -1);
    };
    link.quick_save_exists = &system::QuickSaveExists;
    InstallToplevelShell();
    // The save and load screens: the actions' boxes and the openers of the scripts,
    // the camp and the message window.
    system::InstallSaveLoadScreens();
}

// The title's services, and its context menu: the menu bar's first popup's first
// submenu at the pointer, with the save entries current.
void InstallTitleLink() {
    system::title::InstallTitle();
    system::title::TitleShell().context_menu = [] {
        pw::Menu* bar = g_main_window ? pw::GetMenu(g_main_window) : nullptr;
        if (!bar || bar->items().empty() || !bar->items()[0].submenu) return;
        pw::Menu* file = bar->items()[0].submenu.get();
        system::FillSaveMenus(file);
        if (file->items().empty() || !file->items()[0].submenu) return;
        int32_t x = 0, y = 0;
        pw::GetCursorClientPos(g_main_window, &x, &y);
        // The system's pointer shows over the menu; the game's comes back with the
        // next move in the client area.
        ShowDeviceCursor(false, false);
        EnableDialogBox(true);
        pw::TrackPopupMenu(g_main_window, file->items()[0].submenu.get(), x, y);
        EnableDialogBox(false);
    };
}

}  // namespace startup_steps_local

using namespace startup_steps_local;

bool RunStartUpScript() {
    // Scripts may live in the archives: their indexes must be complete first.
    PakWaitAll();
    StartScenePlayer();
    scenario::scene_hooks_t& hooks = scenario::SceneHooks();
    hooks.dialog_active = [] { return g_shell.dialogMode != 0; };
    hooks.paused = [] { return g_shell.paused != 0; };
    ResetGameVariables(1, 0);
    ReadVoiceSettings();
    return AdvExecScript("trial", "top");
}

int RunGame() {
    InstallVersionInfo();
    InstallWebQueries();
    InstallFileIdTables();
    // Another running copy is found before anything of its own is touched (the log
    // in particular, which start-up would recreate).
    pw::InstanceLock instance;
    if (!instance.Acquire(NativeUserPath(kInstanceLockName))) {
        // The running copy's log gets the line appended; it is not made anew.
        GetLogPath();
        // Started for the box alone: without a display there is none.
        const bool windowing = pw::StartWindowing();
        ReportFatal("another copy of the game is running");
        if (windowing) pw::StopWindowing();
        return 1;
    }
    g_instance_lock = &instance;
    const struct forget_lock_t {
        ~forget_lock_t() { g_instance_lock = nullptr; }
    } forget_lock;
    if (!pw::StartWindowing()) {
        StartLog();
        ReportFatal("video cannot start: " + pw::WindowingError());
        return 1;
    }
    SetDisplayLossPhase(loss_phase_t::before_log);
    InstallDesktopDpi();
    InstallProgramIcon();
    InstallShellServices();
    InstallShellScriptFunctions();
    InstallSystemScriptLink();
    system::InstallStaffrollService();
    InstallFieldServices();
    InstallEffectTestLink();
    InstallGraphicsEffectDevice();
    InstallSoundLayerEffectSink();
    effects::InstallSceneLink();
    effects::InstallPuppetEffects();
    effects::InstallArrowHits();
    effects::InstallEffectTable();
    effects::InstallEffectClasses();
    InstallEffectLights();
    battle::install_battle_texts();
    battle::act::install_act_emitters();
    battle::act_build::install_act_build();
    battle::install_screen_services();
    Interface::install_battle_presentation();
    Interface::install_operation_guide();
    Interface::install_puppet_figures();
    battle::install_battle_backup();
    battle::install_battle_running_hook();
    battle::release_battle_on_reset();
    battle::install_plain_globals();
    camp::install_camp();
    camp::install_figure_puppets();
    // The camp's way back to the title when the script has no "return_title".
    camp::camp_system_link().restart = [] {
        pw::PostMessage(g_main_window, pw::kWmCommand, kCommandRestartScenario, 0);
    };
    // Leaving the dungeon for the title keeps the expedition in the interrupt slot.
    camp::camp_system_link().interrupt_save = [](const std::string& comment) {
        system::WriteInterruptSave(comment);
    };
    InstallSaveLink();
    InstallTitleLink();
    InstallConsoleServices();
    battle::screen_services().take_tracked_press = take_tracked_press;

    if (ReadRegistryDword("main", "SafetyQuit") != 0) {
        if (ReadRegistryDword("main", "SafetyPause") != 0) {
            pause_while_inactive = 1;
            WriteRegistryDword(1, "main", "PauseInactive");
        }
        if (ShowPreviousRunNotice() == 2) {
            effects::RemoveSceneLink();
            RemoveShellServices();
            pw::StopWindowing();
            return 0;
        }
    }

    const start_result_t started = StartUp();
    if (started == start_result_t::fatal) RepeatArchiveProblems();
    if (started == start_result_t::run) {
        g_shell.loopStarted = true;
        RunMessageLoop();
        WriteRegistryDword(0, "main", "SafetyQuit");
    }
    ShutDown();
    RemoveShellServices();
    pw::StopWindowing();
    switch (started) {
        case start_result_t::fatal:
            return 1;
        case start_result_t::replay_failed:
            return 2;
        default:
            return 0;
    }
}

}  // namespace quenlow::app
