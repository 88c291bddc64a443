// Archives: the "*.pak" files of the program folder.
//
// Each archive holds a raw-deflated index and raw-deflated members. Mounting
// merges every archive's index, on a thread of its own, into one process-wide tree
// keyed by upper-cased path components; where two archives hold the same path the
// member with the newer write time wins (on equal times the one merged first).
// Lookups walk the tree with Windows wildcards; member reads inflate into the
// caller's buffer. Paths may use '\' or '/' and any case; a path that begins with
// the program folder is looked up below it.
//
// Lifecycle: PakMountAll (or PakOpen) at start-up, lookups and reads from any
// thread, PakShutdown at exit (it joins the indexing threads, empties the tree and
// closes the archives; mounting may start again afterwards, which tests use).
//
// Lock order: the data-path lock, then the archive index lock, then the archive
// read lock. Nothing that holds the index lock may resolve a path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "olib/file_ids.h"
#include "platform/os/sync.h"

// Mounts every archive matching the pattern (the program folder and "*.pak"), each
// with an event of its own that is set when its index is merged (or it failed).
// Stops at the first archive that fails to open. Returns the result of the last
// open, or 0 when nothing matched.
int PakMountAll(const wchar_t* pattern);
// Opens one archive and starts its indexing thread; `event` (may be null) is set
// when the index is merged, or at once on failure; it must outlive the indexing
// thread, that is live until PakShutdown (which joins the thread). An
// archive whose index does not inflate to exactly its recorded size, or whose
// recorded sizes are absurd, is rejected. True when the thread was started.
bool PakOpen(const wchar_t* path, platform::os::Event* event);
// Waits until every mounted archive's event is set (the launcher's start button).
void PakWaitAll();
// Whether every mounted archive's event is set now (true without archives); never
// waits.
bool PakAllIndexed();

// Looks a path up (may end in a component with '*' and '?'); with a null path
// continues the enumeration of the previous call on the same record. An
// enumeration does not survive a change of the tree: once an archive was merged
// (or everything unmounted) since its last call, it returns false.
bool PakFindEntry(DataFindRecord* record, const wchar_t* path);
// With a null buffer stores the member's size; otherwise inflates min(capacity,
// size) bytes into the buffer and stores how many arrived. False when missing,
// unreadable or damaged: a zlib error, a short read, or a stream that ends (or
// whose packed bytes end) before the bytes asked for were produced.
bool PakReadMember(const wchar_t* path, void* buffer, uint32_t capacity, uint32_t* size_out);
// The check value an archive's index records for a member: the CRC-32 of the
// member's bytes, which the archive's builder writes (the entry field at offset 20).
// Precompiled scripts are run only when their bytes match it. False when missing.
bool PakMemberCheck(const wchar_t* path, uint32_t* check);
// The CRC-32 (as zlib computes it) of a member's bytes, to compare with its check value.
uint32_t PakCheckValue(const void* data, size_t size);
// One line for each fault found in the archives since the last PakShutdown (an
// archive that is empty, cut, not an archive, or holds a member that cannot be
// read), each naming the file; every one was also logged. Start-up repeats them
// on stderr when it fails.
std::vector<std::string> PakProblems();

// '*' any run, '?' any one character, others equal after upper-casing. `dot`
// matches the name as if a '.' ended it: lookups pass it for names without one,
// so "*.*" finds every name.
bool PakMatchWildcard(std::wstring_view pattern, std::wstring_view name, bool dot = false);

// Unmounts everything (program exit, and tests).
void PakShutdown();
