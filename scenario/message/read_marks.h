// Read marks: which scenario pages the player has read and which choices were taken,
// across sessions and independently of the save slots. Read texts live in save 900,
// taken choices in save 901 of the per-user save folder.
//
// A script is keyed by its file name without folder and extension, compared without
// regard to case. Text n of a script is read when bit (n & 7) of byte (n >> 3) is set.
// A file that cannot be parsed is renamed aside ("<name>.bad") with a log line, and
// marking starts empty. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quenlow::scenario {

// ---- read texts ----------------------------------------------------------------------------
// Marks a text read; true when it was unread. The first call reads the file.
bool MarkTextRead(const char* script, int32_t text_no);
// The page marked last was unread.
bool IsPageUnread();
// The table changed since it was last saved.
bool ReadMarksDirty();
bool SaveReadMarks(const wchar_t* path);
// Replaces the table by the file's; false only when the file is there but cannot be
// read (a missing file leaves the table empty, a damaged one is set aside).
bool LoadReadMarks(const wchar_t* path);
// Forgets the table; the next mark reads the file again.
void ClearReadMarks();
// The read-text file (save 900) and the choice file (save 901).
std::wstring ReadMarksPath();
std::wstring ChoiceMarksPath();
// After a page that was unread ends: the changed table is written (the mark stays
// set when the write fails, so the next page tries again).
void SaveReadMarksIfChanged();

// ---- taken choices -------------------------------------------------------------------------
// Records a taken choice; true when it was new (the file is written at once).
bool MarkChoiceTaken(const char* script, int32_t select_no, int32_t choice);
// As LoadReadMarks, for the choice table.
bool LoadChoiceMarks(const wchar_t* path);
bool SaveChoiceMarks(const wchar_t* path);
void ClearChoiceMarks();

}  // namespace quenlow::scenario
