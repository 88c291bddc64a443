// File ids and data paths.
//
// Every data file is named by a file id and printf arguments: the sound effect
// se001 is file id 9 with the argument "se001". A table maps each id to a base
// folder, a path pattern, a default extension and a fallback id tried when the file
// does not exist. Paths keep the game's '\' separators below the base folder; the
// file layer turns them into native paths when a file is opened.
//
// Start-up installs the two tables (g_data_file_table, g_save_path_table) and the
// folder suffixes before any path is resolved; they never change afterwards.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

inline constexpr int kMaxDataPath = 33028;

// One table entry. A negative id ends a table. Wide tables use %ls for wide
// string arguments in their patterns.
template <typename Char>
struct FileIdEntryT {
    int32_t id;
    int32_t disk_only;  // only ever a loose file; informative, no effect on resolving
    int32_t base;       // 0 program, 1 per-user, 2 temporary, 3 documents, other: none
    const Char* pattern;
    const Char* default_ext;  // null: none
    int32_t fallback;         // -1: none
};
using FileIdEntry = FileIdEntryT<char>;
using FileIdEntryW = FileIdEntryT<wchar_t>;

extern const FileIdEntry kDataFileTable[];   // 29 entries and the end entry
extern const FileIdEntryW kSavePathTable[];  // 5 entries and the end entry

// Installed by start-up (null until then).
extern const FileIdEntry* g_data_file_table;
extern const FileIdEntryW* g_save_path_table;
// "\HalvessaWorks\ostralim_20_trial\" and "\" (set by start-up).
extern std::wstring g_user_folder_suffix;
extern std::wstring g_documents_folder_suffix;

// Installs the standard tables and folder suffixes (what start-up does).
void InstallFileIdTables();

// Result of a lookup. Disk hit: `name` is the full path found; archive hit: the
// member's stored name (upper case, last component only). The last three fields are
// the state of an archive enumeration.
struct PakFolder;
struct DataFindRecord {
    std::wstring name;
    uint64_t size = 0;
    uint32_t attributes = 0;
    uint64_t creation_time = 0;  // file times: 100 ns ticks since 1601
    uint64_t access_time = 0;
    uint64_t write_time = 0;
    std::wstring pattern;
    // Archive enumeration state, owned by the archive code: the matched node's place
    // in its folder, the folder, and the tree's generation when it matched (a record
    // from an older generation no longer continues).
    uint64_t position = 0;
    const PakFolder* folder = nullptr;
    uint64_t generation = 0;
};
struct DataFindRecordA {
    std::string name;
    uint64_t size = 0;
    uint32_t attributes = 0;
    uint64_t creation_time = 0;
    uint64_t access_time = 0;
    uint64_t write_time = 0;
};

// Resolves into `out` (at least kMaxDataPath characters). Returns `out`, or null
// when the table is null or has no entry with that id (logged).
char* ResolveFileIdA(const FileIdEntry* table, char* out, int id, va_list args);
wchar_t* ResolveFileIdW(const FileIdEntryW* table, wchar_t* out, int id, va_list args);

// Under the path lock, resolve into `out`; return `out` (also when resolving failed).
char* FormatDataPathA(char* out, const FileIdEntry* table, int id, ...);
wchar_t* FormatDataPathW(wchar_t* out, const FileIdEntryW* table, int id, ...);

// Under the path lock, resolve into the next of this thread's four rotating
// buffers. A returned path stays valid until this thread has made four more calls
// of the same kind.
char* GetDataPathA(const FileIdEntry* table, int id, ...);
wchar_t* GetDataPathW(const FileIdEntryW* table, int id, ...);

// The temporary folder, "ostralim_20\", then the name (".tmp" when it has no extension).
wchar_t* GetTempDataPathW(wchar_t* out, const char* name);

// 1 when the path names a loose file (relative paths are relative to the program
// folder) or an archive member; `where` receives 0 for a disk hit and 1 when the
// archives were consulted. Both out-parameters may be null.
int FindDataFileW(const wchar_t* path, DataFindRecord* record, int* where);
int FileExistsA(const char* path, DataFindRecordA* record, int* where);
