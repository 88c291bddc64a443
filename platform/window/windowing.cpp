#include "platform/window/windowing.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/input/sdl_input.h"
#include "platform/os/debug_output.h"
#include "platform/window/desktop/desktop.h"
#include "platform/window/desktop/video_driver.h"
#include "platform/window/message_queue.h"
#include "platform/window/native_loss.h"
#include "platform/window/window_internal.h"

namespace platform::window {

namespace {

bool g_started = false;
bool g_unattended = false;
std::string g_start_error;
std::string g_video_note;
// How a lost connection ends the game, kept for the desktop the video starts on (the one
// it last ran on keeps it after the video stops).
void (*g_loss_end)(bool first) = nullptr;
bool g_end_at_once = false;

void TellLossEnd() {
    detail::VideoDesktop().EndOnConnectionLoss(g_loss_end, g_end_at_once);
}

// SDL turns SIGINT and SIGTERM into a quit; a closed terminal (SIGHUP) should end the
// game the same way, not kill it with its settings half kept. raise() may be called
// from a handler.
void HangUpAsTerm(int) {
    std::raise(SIGTERM);
}

void HearHangUps() {
    struct sigaction now {};
    if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
        return;  // the player's own choice
    struct sigaction ours {};
    ours.sa_handler = HangUpAsTerm;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGHUP, &ours, nullptr);
}

void StopHearingHangUps() {
    struct sigaction now {};
    if (sigaction(SIGHUP, nullptr, &now) == 0 && now.sa_handler == HangUpAsTerm) std::signal(SIGHUP, SIG_DFL);
}

// What the screen is taken to be while no video runs (tests of placement rules).

void StartSay(const std::string& text) {
    os::DebugOutput((text + "\n").c_str());
}

}  // namespace

// ---- the windowing system ---------------------------------------------------------------------

bool StartWindowing() {
    if (g_started) return true;
    if (!detail::ChooseVideoDriver(&g_video_note, &g_start_error)) {
        StartSay("StartWindowing: video cannot start: " + g_start_error);
        return false;
    }
    if (!g_video_note.empty()) StartSay("StartWindowing: " + g_video_note);
    // The game decides itself when to end; closing its last window only asks it to.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        g_start_error = SDL_GetError();
        StartSay("StartWindowing: video cannot start: " + g_start_error);
        return false;
    }
    g_start_error.clear();
    g_started = true;
    HearHangUps();
    detail::WatchNativeLoss();
    TellLossEnd();
    input::SetDesktopKeyCharacters(
        [](int sdl_scancode) { return detail::VideoDesktop().DigitRowCharacter(sdl_scancode); });
    return true;
}

void StopWindowing() {
    detail::FreeAllWindows();
    ResetMessageQueue();
    detail::SettleNativeLoss();
    if (g_started) {
        input::SetDesktopKeyCharacters(nullptr);
        detail::VideoDesktop().ForgetKeyboard();
        StopHearingHangUps();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    detail::ForgetAllNatives();
    g_started = false;
}

const std::string& WindowingError() {
    return g_start_error;
}

const std::string& WindowingNote() {
    return g_video_note;
}

bool WindowingStarted() {
    return g_started;
}

bool IsHeadless() {
    const char* driver = g_started ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    if (driver) return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

void SetUnattended(bool unattended) {
    g_unattended = unattended;
}

bool Unattended() {
    return g_unattended;
}

bool DisplayConnectionLost() {
    return detail::VideoDesktop().ConnectionLost();
}

void SetDisplayLostEnd(void (*end)(bool first)) {
    g_loss_end = end;
    TellLossEnd();
}

void EndAtOnceOnDisplayLoss(bool at_once) {
    g_end_at_once = at_once;
    TellLossEnd();
}

}  // namespace platform::window
