// What the fuzz targets share: a private set of game folders for readers that
// take a path, set up once per process.
//
// Every target defines LLVMFuzzerTestOneInput. Built with clang's libFuzzer it is
// driven by the fuzzer; otherwise replay_main.cpp feeds it each file of a seed
// folder, which the tests do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_support {

// A fresh folder below the system's temporary folder, holding program/,
// documents/, config/ and temp/, which the platform layer is pointed at (program
// folder, per-user data, settings, temporary files); the file-id tables are
// installed. Made on first use, removed at exit. Ends in '/'.
const std::string& Folders();

// Writes the bytes at `relative` below Folders() (folders made as needed) and
// returns the file's full path.
std::string WriteFile(const std::string& relative, const uint8_t* data, size_t size);

// Keeps the graphics driver's shared objects (Mesa's DRI driver, gallium, LLVM) loaded
// until the process ends. The GL stack unloads its driver at exit; the leak check then
// finds the driver's own allocations in an "unknown module" that no suppression can
// name. Call once the device exists.
void KeepGraphicsDriversLoaded();

}  // namespace fuzz_support
