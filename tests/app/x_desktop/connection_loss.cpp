/*
 * Keeps one process-wide callback and runs it from Xlib's I/O error handler, which Xlib calls when
 * a connection breaks.
 */
#include "tests/app/x_desktop/connection_loss.h"

#include <X11/Xlib.h>

namespace x_input {

namespace {
void (*g_connection_loss)() = nullptr;
int OnConnectionLoss(Display*) {
    if (g_connection_loss) g_connection_loss();
    return 0;
}
}  // namespace

void SetConnectionLossHandler(void (*handler)()) {
    g_connection_loss = handler;
    XSetIOErrorHandler(OnConnectionLoss);
}

}  // namespace x_input
