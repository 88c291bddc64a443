// Copying, swapping and deleting save slots.
//
// A slot is two files, the ".dat" save and its ".bmp" picture (which carries its
// slot number). Copies and swaps first back the touched files up under the work
// slot's name ("save112.*"), renumber the pictures, and roll every file and record
// back when a step fails; the backups are removed at the end either way. Every file
// they write goes through a flushed temporary beside it, so a crash leaves each
// file whole, old or new. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quenlow::system {

// 0 deleted or absent; 3 for an empty path; otherwise the last error code (-1 for
// a code of 0). Files locked by another program are tried ten times, 50 ms apart.
int32_t DeleteFileRetry(const std::wstring& path);
// Replaces the destination with a copy of the source; a missing source makes the
// destination missing too.
bool CopyFileRetry(const std::wstring& destination, const std::wstring& source);

// Copies a manual or auto-save slot onto a manual slot.
bool CopySaveSlot(int32_t destination, int32_t source);
// Exchanges two manual slots, at least one of them present.
bool SwapSaveSlots(int32_t b, int32_t a);
// Deletes a manual slot's save and picture.
bool DeleteSaveSlot(int32_t slot);

// Start-up: removes the work files a copy or swap cut short by a crash left.
void RemoveSlotWorkFiles();

// Tests only: asked before every step of a copy or swap; true makes that step fail.
inline std::function<bool()> slot_step_fault;

}  // namespace quenlow::system
