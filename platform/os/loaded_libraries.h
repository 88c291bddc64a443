// Shared libraries kept loaded to the end of the process.
//
// Under the leak checker only: the GL stack unloads its driver with the last
// context, and what the driver leaked can then be neither named in a report nor
// suppressed (tests/lsan.supp). Whoever makes a GL context calls this right after;
// in other builds it does nothing.
#pragma once

namespace platform::os {

// Keeps every loaded library whose path holds `name_part` loaded until exit.
void KeepLibrariesLoadedUnderLeakCheck(const char* name_part);

}  // namespace platform::os
