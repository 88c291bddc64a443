// System libraries the game loads by path from the system folder.
//
// The libraries named here are Windows components. This build has none of them:
// each accessor answers "not available" (null or 0), and callers take the path they
// take when loading fails, so their fallbacks stay exercised.
#pragma once

// "kernel32.dll": only ever consulted for functions newer systems add; none exist here.
void* GetKernel32();
// "mlang.dll": the code-page fallback of the text converters; not present, so a code
// page the converter does not know gives an empty result.
void* GetMlang();
// Removing the current folder from the library search path: there is no such path
// here. Returns 0 as a system without the function would.
int SetDllDirectoryA(const char* path);
// "Shcore.dll" for monitor DPI; not present (the DPI queries use their provider).
void* LoadShcore();
