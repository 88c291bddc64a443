// File-id tables and the path resolver.
//
// A resolved path is a base folder from the platform (UTF-8, ending in '/') with
// the pattern written at its file-name part; below the base the game's '\'
// separators stay as they are, and the file layer makes a native path of it when
// the file is opened. Narrow paths are Shift-JIS throughout.
#include "olib/file_ids.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <mutex>
#include <vector>

#include "olib/log.h"
#include "olib/pak.h"
#include "olib/text_convert.h"
#include "platform/os/c_numbers.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/sync.h"
#include "platform/os/text.h"

// Rows are found by the value of `id`, not by position, so the closing -1 row is what ends a
// search. Sound id 9 with "se001" gives `sound\se001.ogg`; when neither the disk nor an archive
// has it, id 10 tries `sound\se001.wav`. A fallback row receives the same arguments as the row
// before it, so its pattern must take the same types, and a chain must not loop back.
const FileIdEntry kDataFileTable[] = {
    {0, 1, 0, "%s", nullptr, -1},
    {1, 1, 0, "game%02d", ".pak", -1},
    {2, 1, 0, "music\\bgm%02da", ".wav", -1},
    {3, 1, 0, "movie\\%s", ".avi", -1},
    {4, 1, 0, "doc\\%s", nullptr, -1},
    {5, 0, 0, "data\\%s", ".dat", -1},
    {6, 0, 0, "sprite\\%s", ".spr", -1},
    {7, 0, 0, "script\\%s", ".scb", -1},
    {8, 0, 0, "script\\%s", ".lua", -1},
    {9, 0, 0, "sound\\%s", ".ogg", 10},
    {10, 0, 0, "sound\\%s", ".wav", -1},
    {11, 0, 0, "voice\\%s", ".ogg", 12},
    {12, 0, 0, "voice\\%s", ".wav", -1},
    {13, 0, 0, "shader\\%s", ".fxo", 14},
    {14, 0, 0, "shader\\%s", ".fx", -1},
    {15, 0, 0, "articulated\\%s", ".sspj", 16},
    {16, 0, 0, "articulated\\%s", ".bpj", -1},
    {17, 0, 0, "model\\%s", ".model3.json", -1},
    {18, 0, 0, "bmp\\%s", ".png", 19},
    {19, 0, 0, "bmp\\%s", ".jpg", -1},
    {20, 0, 0, "bmp\\effect\\%s", ".png", -1},
    {21, 0, 0, "mesh\\%s", ".x", -1},
    {22, 0, 0, "mesh\\map\\%s", ".x", -1},
    {23, 0, 0, "mesh\\map\\%sway", ".x", -1},
    {24, 0, 0, "mesh\\map\\%splane", ".x", -1},
    {25, 0, 0, "mesh\\obj\\%s", ".x", -1},
    {26, 0, 0, "mesh\\enemy\\%s", ".x", -1},
    {27, 0, 0, "mesh\\effect\\%s", ".x", -1},
    {28, 0, 0, "mesh\\bmd\\%s", ".bmd", -1},
    {-1, 0, 0, nullptr, nullptr, -1},
};

// Ids 1 and 2 share a pattern and differ only in the base: the per-user folder for 1, the
// documents folder for 2. Id 3 takes two wide strings, a folder and a name; GetTempDataPathW
// supplies both.
const FileIdEntryW kSavePathTable[] = {
    {0, 1, 1, L"%ls", nullptr, -1},
    {1, 1, 1, L"save\\save%03d", L".dat", -1},
    {2, 1, 3, L"save\\save%03d", L".dat", -1},
    {3, 1, 2, L"%ls\\%ls", L".tmp", -1},
    {4, 1, 1, L"edit\\%ls", nullptr, -1},
    {-1, 0, 0, nullptr, nullptr, -1},
};

const FileIdEntry* g_data_file_table = nullptr;
const FileIdEntryW* g_save_path_table = nullptr;
std::wstring g_user_folder_suffix;
std::wstring g_documents_folder_suffix;

// Takes no lock, so it has to finish before another thread resolves a path. The suffixes matter as
// much as the tables: BaseFolder reads them on each call for bases 1 and 3.
void InstallFileIdTables() {
    char keys[256];
    std::snprintf(keys, sizeof keys, "%s\\%s", "HalvessaWorks", "ostralim_20_trial");
    g_user_folder_suffix = L"\\" + ToWide(keys, -1, CP_THREAD_ACP) + L"\\";
    g_documents_folder_suffix = L"\\";
    g_data_file_table = kDataFileTable;
    g_save_path_table = kSavePathTable;
}

namespace {

// wvsprintf's output limit.
constexpr size_t kMaxPatternOutput = 1024;

// Built on first use, so a path can be resolved even while other static objects are still being
// constructed. The Format and Get functions take this lock; ResolveFileIdA and ResolveFileIdW do
// not, and rely on their caller for it.
platform::os::CriticalSection& PathLock() {
    static platform::os::CriticalSection lock;
    return lock;
}

// Each thread's rotating buffers, allocated on its first path.
struct PathBuffers {
    // Narrow and wide buffers rotate separately, so a run of wide paths does not use up the narrow
    // ones.
    std::array<std::vector<char>, 4> narrow;
    std::array<std::vector<wchar_t>, 4> wide;
    int narrow_index = 0;
    int wide_index = 0;
};

PathBuffers& ThreadBuffers() {
    thread_local PathBuffers buffers;
    return buffers;
}

template <typename Char>
Char* NextBuffer(std::array<std::vector<Char>, 4>& buffers, int& index) {
    // The index moves before use: a thread's first path lands in slot 1, then 2, 3, 0, and the
    // fifth call overwrites slot 1.
    index = (index + 1) % 4;
    std::vector<Char>& buffer = buffers[static_cast<size_t>(index)];
    // A buffer gets its full size once and is not resized later, so pointers handed out earlier
    // stay valid; only their text changes.
    if (buffer.empty()) buffer.assign(kMaxDataPath, Char(0));
    return buffer.data();
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Steps over one character; narrow text is Shift-JIS, whose trail bytes can look
// like '\' or '.'.
size_t CharLength(const char* p) {
    // The test of `p[1]` keeps a lead byte at the very end of the text from stepping over the
    // terminator. For the pair 0x83 0x5C the result is 2, so the 0x5C is not taken for a '\'.
    return platform::os::IsShiftJisLeadByte(static_cast<unsigned char>(p[0])) && p[1] ? 2 : 1;
}
size_t CharLength(const wchar_t*) {
    return 1;
}

// Returns an index in Char units, just after the last separator: 8 for "C:/game/ab". It is 0 when
// there is no separator and the text's length when the path ends in one.
template <typename Char>
size_t FileNameStart(const Char* path) {
    size_t start = 0;
    for (size_t i = 0; path[i];) {
        if (IsSeparator(static_cast<wchar_t>(path[i]))) start = i + 1;
        i += CharLength(path + i);
    }
    return start;
}

// An extension is a '.' in the last component with no blank after it.
template <typename Char>
bool HasExtension(const Char* path) {
    // A separator or blank clears an earlier dot, so `v1.2\map` has no extension while `map.x` has
    // one. A dot inside a name counts too: "stage1.5" is taken as complete and gets no default
    // extension.
    bool dot = false;
    for (size_t i = 0; path[i];) {
        Char c = path[i];
        if (IsSeparator(static_cast<wchar_t>(c)) || c == Char(' '))
            dot = false;
        else if (c == Char('.'))
            dot = true;
        i += CharLength(path + i);
    }
    return dot;
}

template <typename Char>
size_t Length(const Char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Appends within kMaxDataPath characters (text that does not fit is cut).
template <typename Char>
void AppendBounded(Char* out, const Char* text) {
    size_t n = Length(out);
    while (*text && n + 1 < static_cast<size_t>(kMaxDataPath)) out[n++] = *text++;
    out[n] = Char(0);
}

// Formats into `size` characters, always terminated. Output that does not fit is cut.
void FormatPattern(char* out, size_t size, const char* pattern, va_list args) {
    const platform::os::scoped_c_locale_t c_rules;                 // numbers as "1.5" whatever the locale
    if (std::vsnprintf(out, size, pattern, args) < 0) out[0] = 0;  // nothing usable
}
void FormatPattern(wchar_t* out, size_t size, const wchar_t* pattern, va_list args) {
    // vswprintf reports a cut with -1 and leaves the cut text unterminated.
    if (std::vswprintf(out, size, pattern, args) < 0) out[size - 1] = 0;
}

// The base folder as wide text, ending in "*" where the pattern goes.
std::wstring BaseFolder(int base) {
    // Joins folder and suffix with a single separator. "/home/u/" with the suffix `\A\` skips the
    // suffix's first character and gives `/home/u/A\*`. The star stands where a file name would,
    // so that FileNameStart finds the place for the pattern.
    auto with_suffix = [](const std::string& folder, const std::wstring& suffix) {
        std::wstring path = platform::os::WideFromUtf8(folder);
        size_t skip = 0;
        // The platform's folders end in '/'; the suffix must not double it.
        if (!path.empty() && IsSeparator(path.back()))
            while (skip < suffix.size() && IsSeparator(suffix[skip])) ++skip;
        path.append(suffix, skip, std::wstring::npos);
        return path + L"*";
    };
    switch (base) {
        case 0:
            // No star is needed here: the program's own file name follows the last separator, and
            // the pattern overwrites it.
            return platform::os::WideFromUtf8(platform::os::ModuleFilePath());
        case 1:
            return with_suffix(platform::os::DocumentsFolder(), g_user_folder_suffix);
        case 2:
            return with_suffix(platform::os::TempFolder(), L"");
        case 3:
            return with_suffix(platform::os::DocumentsFolder(), g_documents_folder_suffix);
        default:
            // An unknown base gives an empty folder, so the pattern starts at index 0 and the path
            // stays relative.
            return {};
    }
}

void WriteBase(char* out, int base) {
    // The folder is converted to narrow text before FileNameStart looks at it, so the offset is
    // counted in bytes of the final buffer. The cut at kMaxDataPath - 1 leaves room for the
    // terminator.
    std::string folder = ToMultiByte(BaseFolder(base), CP_ACP);
    size_t n = std::min(folder.size(), static_cast<size_t>(kMaxDataPath - 1));
    std::copy_n(folder.data(), n, out);
    out[n] = 0;
}
void WriteBase(wchar_t* out, int base) {
    std::wstring folder = BaseFolder(base);
    size_t n = std::min(folder.size(), static_cast<size_t>(kMaxDataPath - 1));
    std::copy_n(folder.data(), n, out);
    out[n] = 0;
}

// Goes through the same lookup as the rest of the game, archives included, so a file that exists
// only in an archive does not trigger the fallback.
bool PathExists(const char* path) {
    DataFindRecordA record;
    return FileExistsA(path, &record, nullptr) != 0;
}
bool PathExists(const wchar_t* path) {
    DataFindRecord record;
    return FindDataFileW(path, &record, nullptr) != 0;
}

// Finds the row, writes base, pattern and extension into `out`, and moves on to the fallback row
// while the file is missing. It takes no lock and allocates no result: `out` is the caller's
// buffer of kMaxDataPath characters.
template <typename Char>
Char* Resolve(const FileIdEntryT<Char>* table, Char* out, int id, va_list args) {
    const FileIdEntryT<Char>* entry = nullptr;
    if (table) {
        for (const FileIdEntryT<Char>* e = table; e->id >= 0; ++e) {
            // The first row with the id wins; a later duplicate would never be reached.
            if (e->id == id) {
                entry = e;
                break;
            }
        }
    }
    if (!entry) {
        // An empty path rather than a stale one: the buffer may hold an earlier
        // path (or nothing) and must not be taken for this file's.
        if (out) out[0] = Char(0);
        WriteLogLine("%s \"%s\"", "Warning: File not found.", out ? "" : "(NULL)");
        return nullptr;
    }

    WriteBase(out, entry->base);
    // Everything from the last separator on is replaced, be it the star or the program's file
    // name.
    size_t at = FileNameStart(out);
    // WriteBase ends the text within the buffer, so `at` is at most kMaxDataPath - 1 and `room` at
    // least 1. The pattern's output, terminator included, is held to 1024 characters even when
    // more space is left.
    size_t room = std::min(kMaxPatternOutput, static_cast<size_t>(kMaxDataPath) - at);
    static constexpr Char kEmpty[] = {Char(0)};
    va_list copy;
    // Formatting uses up the argument list. Working on a copy leaves `args` at its first argument
    // for the fallback row.
    va_copy(copy, args);
    FormatPattern(out + at, room, entry->pattern ? entry->pattern : kEmpty, copy);
    va_end(copy);

    // An extension given by the caller is kept: id 9 with "se001.wav" stays .wav instead of
    // becoming .wav.ogg.
    if (entry->default_ext && !HasExtension(out)) AppendBounded(out, entry->default_ext);
    // A row without a fallback is returned without looking for the file. That is how paths of
    // files yet to be created are made, and why the last row of a chain can name a missing file.
    if (entry->fallback < 0 || PathExists(out)) return out;
    // The fallback writes over `out` from the start. If its id is not in the table, the result is
    // null and `out` is empty.
    return Resolve(table, out, entry->fallback, args);
}

}  // namespace

char* ResolveFileIdA(const FileIdEntry* table, char* out, int id, va_list args) {
    return Resolve(table, out, id, args);
}

wchar_t* ResolveFileIdW(const FileIdEntryW* table, wchar_t* out, int id, va_list args) {
    return Resolve(table, out, id, args);
}

// The null that reports an unknown id is dropped here. Callers get `out` back holding an empty
// string, so they have to test the text, not the pointer.
char* FormatDataPathA(char* out, const FileIdEntry* table, int id, ...) {
    std::lock_guard lock(PathLock());
    va_list args;
    va_start(args, id);
    ResolveFileIdA(table, out, id, args);
    va_end(args);
    return out;
}

wchar_t* FormatDataPathW(wchar_t* out, const FileIdEntryW* table, int id, ...) {
    std::lock_guard lock(PathLock());
    va_list args;
    va_start(args, id);
    ResolveFileIdW(table, out, id, args);
    va_end(args);
    return out;
}

// The buffer belongs to the calling thread, so the text outlives the lock. As with
// FormatDataPathA, an unknown id gives an empty string and not null.
char* GetDataPathA(const FileIdEntry* table, int id, ...) {
    std::lock_guard lock(PathLock());
    PathBuffers& buffers = ThreadBuffers();
    char* out = NextBuffer(buffers.narrow, buffers.narrow_index);
    va_list args;
    va_start(args, id);
    ResolveFileIdA(table, out, id, args);
    va_end(args);
    return out;
}

wchar_t* GetDataPathW(const FileIdEntryW* table, int id, ...) {
    std::lock_guard lock(PathLock());
    PathBuffers& buffers = ThreadBuffers();
    wchar_t* out = NextBuffer(buffers.wide, buffers.wide_index);
    va_list args;
    va_start(args, id);
    ResolveFileIdW(table, out, id, args);
    va_end(args);
    return out;
}

// "shot" becomes `ostralim_20\shot.tmp` below the temporary folder, while "shot.bin" keeps its own
// extension. `wide_name` must live until the call returns, since only its pointer is passed on.
wchar_t* GetTempDataPathW(wchar_t* out, const char* name) {
    std::wstring wide_name = name ? ToWide(name, -1, CP_THREAD_ACP) : std::wstring();
    return FormatDataPathW(out, g_save_path_table, 3, L"ostralim_20", wide_name.c_str());
}

// Looks on disk first and in the archives second, so a loose file takes precedence over an archive
// member of the same path. With a null path neither out-parameter is written.
int FindDataFileW(const wchar_t* path, DataFindRecord* record, int* where) {
    if (!path) return 0;

    // Relative paths are relative to the program folder, not the current folder.
    std::wstring disk_path;
    if (path[0] != L'/' && path[0] != L'\\') {
        disk_path = platform::os::WideFromUtf8(platform::os::ModuleFilePath());
        disk_path.resize(FileNameStart(disk_path.c_str()));
    }
    disk_path += path;
    std::string native = platform::os::Utf8FromWide(disk_path);

    platform::os::FindData found;
    bool hit = false;
    // Points into `disk_path`, which must not change while `last` is in use.
    const wchar_t* last = disk_path.c_str() + FileNameStart(disk_path.c_str());
    if (*last == 0) {
        // A path that ends in a separator names no file.
    } else if (std::wcspbrk(last, L"*?")) {
        // A pattern counts as found when at least one file matches; size, attributes and times
        // come from the first match.
        std::vector<platform::os::FindData> matches;
        if (platform::os::FindFiles(native, matches) && !matches.empty()) {
            found = matches.front();
            hit = true;
        }
    } else {
        hit = platform::os::GetFileInfo(native, found);
    }

    if (hit) {
        if (record) {
            record->name = disk_path;
            record->size = found.size;
            record->attributes = found.attributes;
            record->creation_time = found.creation_time;
            record->access_time = found.access_time;
            record->write_time = found.write_time;
        }
        if (where) *where = 0;
        return 1;
    }

    // Set before the archives are searched, so 1 is also what a caller sees when nothing was
    // found. Check the return value before using `where`.
    if (where) *where = 1;
    DataFindRecord scratch;
    // The archives are searched with the path as the caller gave it, without the program folder
    // added above. A scratch record stands in when the caller wants none.
    return PakFindEntry(record ? record : &scratch, path) ? 1 : 0;
}

int FileExistsA(const char* path, DataFindRecordA* record, int* where) {
    if (!path) return 0;
    std::wstring wide_path = ToWide(path, -1, CP_THREAD_ACP);
    if (wide_path.empty() && path[0]) return 0;  // not Shift-JIS: names nothing
    DataFindRecord wide_record;
    // The narrow record is filled only on a hit and keeps its old content otherwise. It has no
    // fields for the archive enumeration state, so a search cannot be continued from it.
    int found = FindDataFileW(wide_path.c_str(), &wide_record, where);
    if (found && record) {
        record->name = ToMultiByte(wide_record.name, CP_ACP);
        record->size = wide_record.size;
        record->attributes = wide_record.attributes;
        record->creation_time = wide_record.creation_time;
        record->access_time = wide_record.access_time;
        record->write_time = wide_record.write_time;
    }
    return found;
}
