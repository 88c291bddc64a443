// The text editor disguise's memo: what the player types there is kept for the run
// and in "memo.txt" of the per-user folder.
//
// The memo holds whatever the player types, in any language, so it is kept as UTF-8.
// The file may be UTF-32 or UTF-16 in either byte order (with a mark), UTF-8 with a
// mark, or, as older runs saved it, the game's narrow text without a mark; it is
// always saved as UTF-8 with its mark and CR LF line ends. A memo file that exists but
// could not be read is never saved over: the player's text there stays as it was.
#pragma once

#include <string>
#include <string_view>

namespace quenlow::app {

// The file's bytes as UTF-8 with CR LF line ends. `unreadable` (may be null): set when
// the bytes are in no encoding the memo knows (the text is then empty).
std::string DecodeMemo(std::string_view bytes, bool* unreadable = nullptr);

// The memo of this run, or the file's; false (text emptied) when a file exists but
// cannot be read.
bool LoadMemo(std::string* text);
// Keeps the text (UTF-8) for the run and writes the file; false when it was not written
// (also when the last load failed: then nothing is written).
bool SaveMemo(const std::string& text);
// What the run keeps of the memo; a new run starts with none (tests reset it so).
struct memo_state_t {
    std::string held;          // the text last kept, UTF-8
    bool held_valid = false;   // `held` stands for the file from now on
    bool load_failed = false;  // the last load found a file it could not read
};
extern memo_state_t g_memo;

}  // namespace quenlow::app
