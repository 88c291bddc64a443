/*
 * Walks a cue sheet's text and returns the first fault as the end of a sentence about the file, or
 * an empty string. The text is read into memory under a size limit, then taken line by line: names
 * on FILE lines are collected, and flags record whether a TRACK line followed. Except for an
 * unreadable, oversized or binary file, the verdict waits for the end of the walk.
 */
#include "platform/sound/cd_cue_check.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::sound::cd_disc {

namespace {

namespace fs = std::filesystem;

// A cue sheet is a few lines a track; anything larger is some other file.
constexpr size_t kMaxCueBytes = 1 << 20;

struct file_closer_t {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// `word` must be in capital letters: clearing bit 0x20 turns 'f' (0x66) into 'F' (0x46), so "file"
// matches FILE. A blank or the line's end must follow, so "FILES" does not.
bool StartsWithWord(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if ((line[i] & ~0x20) != word[i]) return false;
    return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t';
}

// The name of a FILE line: quoted, or up to the next blank.
std::string FileName(std::string_view line) {
    // The caller has already matched FILE, so these four characters exist.
    line.remove_prefix(4);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.empty() && line.front() == '"') {
        line.remove_prefix(1);
        // Without a closing quote, find gives npos and the rest of the line is the name.
        return std::string(line.substr(0, line.find('"')));
    }
    return std::string(line.substr(0, line.find_first_of(" \t")));
}

}  // namespace

std::string CueSheetProblem(const std::string& path) {
    std::unique_ptr<std::FILE, file_closer_t> file(std::fopen(path.c_str(), "rb"));
    if (!file) return "cannot be opened (" + std::generic_category().message(errno) + ")";
    // One byte more than the limit is asked for: a file of exactly 1048576 bytes passes, and a
    // longer one shows itself by filling the extra byte.
    std::string text(kMaxCueBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    if (text.size() > kMaxCueBytes) return "is not a cue sheet (over 1 MB)";
    if (text.find('\0') != std::string::npos) return "is not a cue sheet (it holds binary data)";

    std::vector<std::string> data_files;
    bool has_track = false;
    // The disc library keeps a FILE that no TRACK follows (before the next FILE or the
    // end) and never frees it: such a sheet is refused here, before the library reads it.
    bool file_without_track = false;
    std::optional<std::string> orphan;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (StartsWithWord(line, "FILE")) {
            // The flag is set only after a push, so back() exists here and is still the earlier
            // FILE. With FILE a, FILE b, TRACK, the orphan is a.
            if (file_without_track && !orphan) orphan = data_files.back();
            data_files.push_back(FileName(line));
            file_without_track = true;
        }
        if (StartsWithWord(line, "TRACK")) {
            has_track = true;
            file_without_track = false;
        }
    }
    if (file_without_track && !orphan && !data_files.empty()) orphan = data_files.back();
    if (data_files.empty()) return "is not a cue sheet (no FILE line names its data)";
    if (!has_track) return "is not a cue sheet (no TRACK line)";
    if (orphan) return "is not a cue sheet (the FILE line of " + *orphan + " has no TRACK after it)";
    for (const std::string& name : data_files) {
        fs::path data(name);
        // A relative name counts from the sheet's own directory, not the working directory:
        // "a.bin" in /music/x.cue means /music/a.bin.
        if (data.is_relative()) data = fs::path(path).parent_path() / data;
        std::error_code error;
        if (name.empty() || !fs::is_regular_file(data, error))
            return "names the data file " + data.string() + ", which is missing";
    }
    return {};
}

}  // namespace platform::sound::cd_disc
