// A library's X connection-loss handler, put in force by the test before the game's.
#pragma once

namespace x_input {

// Puts an X connection-loss handler in force for the process, as a library's would be
// before the game's came in; `handler` must end the process.
void SetConnectionLossHandler(void (*handler)());

}  // namespace x_input
