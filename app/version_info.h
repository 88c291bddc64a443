// The program's version record: its description (the window title and the log's
// product line), product and company names, copyright and version numbers.
#pragma once

namespace quenlow::app {

// Installs the record for the module-information queries (before anything reads them).
void InstallVersionInfo();

}  // namespace quenlow::app
