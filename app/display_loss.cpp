#include "app/display_loss.h"

#include <atomic>
#include <cstdlib>

#include "olib/log.h"
#include "olib/registry_settings.h"
#include "platform/window/window.h"
#include "platform/window/windowing.h"

namespace quenlow::app {

namespace {

constexpr const char* kDisplayLostLine = "Shell: the connection to the display was lost; the game ends";

std::atomic<loss_phase_t> g_loss_phase{loss_phase_t::before_log};
std::atomic<bool> g_loss_told{false};

// Xlib lets the program go no further (or nothing is left to close in order): it ends
// here as a close in this phase would end it.
[[noreturn]] void EndOnLostDisplay(bool) {
    const loss_phase_t phase = g_loss_phase.load();
    if (phase != loss_phase_t::before_log) TellDisplayLost();
    if (phase == loss_phase_t::starting || phase == loss_phase_t::game)
        WriteRegistryDword(0, "main", "SafetyQuit");
    std::_Exit(0);
}

}  // namespace

void SetDisplayLossPhase(loss_phase_t phase) {
    g_loss_phase = phase;
    platform::window::EndAtOnceOnDisplayLoss(phase != loss_phase_t::game);
    platform::window::SetDisplayLostEnd(EndOnLostDisplay);
}

void TellDisplayLost() {
    if (!g_loss_told.exchange(true)) WriteLogLine("%s", kDisplayLostLine);
}

}  // namespace quenlow::app
