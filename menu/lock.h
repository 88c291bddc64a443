// The menu framework's one lock.
//
// Every registry operation, widget construction and destruction, and the menus' own
// update and draw take it. It is re-entrant on the owning thread, because widget
// callbacks construct, destroy and raise widgets while a traversal holds it.
#pragma once

#include "olib/critical_section.h"

namespace menu2 {

// Built on first use, kept to the end of the process.
quenlow::critical_section_t& GetLock();

// The serial counter shared by widgets and appearances: serials start at 1 and the
// counter restarts from 0 whenever no widget or appearance is alive.
uint32_t AcquireSerial();
void ReleaseSerial();

}  // namespace menu2
