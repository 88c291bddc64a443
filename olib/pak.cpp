// Archives: opening, index merging, lookups and member reads.
//
// The merged tree is made of folders that keep their nodes in insertion order (a
// deque, so nodes never move) with a hash map from the upper-cased key to the
// node's place. Enumerations walk that order. Every change of the tree (a merge, a
// shutdown) advances a generation counter; an enumeration record from an older
// generation stops (returns false) instead of following a stale position.
//
// Archive contents are outside input: counts, sizes and names are checked against
// the bytes really there. An index that does not inflate to exactly its recorded
// size rejects the archive; a merge that meets an entry running past the end of the
// index stops there, keeping the entries merged before it. A member that does not
// inflate cleanly to the bytes asked for reads as a failure.
#include "olib/pak.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "olib/file.h"
#include "olib/local_block.h"
#include "olib/log.h"
#include "olib/logged_path.h"
#include "olib/text_convert.h"
#include "olib/zstream.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/os/text.h"

namespace os = platform::os;

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kBlockSize = 24;
constexpr size_t kEntrySize = 52;
constexpr uint32_t kReadChunk = 65536;
constexpr uint32_t kAttributeFolder = 0x10;
// Caps on what an archive header may ask for: the index is held whole in memory.
constexpr uint64_t kMaxIndexSize = 256ull << 20;
constexpr uint64_t kMaxDeflateRatio = 1032;  // deflate cannot expand further
constexpr uint64_t kRatioSlack = 64;
constexpr size_t kMaxArchives = 65536;  // archive numbers are 16 bits

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Get64(const uint8_t* p) {
    return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

// The fixed part of an index entry, as the merged tree keeps it.
struct EntryFields {
    uint64_t offset = 0;
    uint64_t size = 0;  // folders: the low 32 bits count their children
    uint32_t packed = 0;
    uint32_t check = 0;  // CRC-32 of the member's bytes, written by the archive's builder
    uint32_t attributes = 0;
    uint64_t creation_time = 0;
    uint64_t access_time = 0;
    uint64_t write_time = 0;
    uint16_t archive = 0;
};

}  // namespace

struct PakNode {
    std::wstring key;
    EntryFields fields;
    std::unique_ptr<PakFolder> children;  // made when the node first gets children
};

struct PakFolder {
    // Nodes in the order they were merged; a deque, so that the keys the map views
    // never move.
    std::deque<PakNode> nodes;
    std::unordered_map<std::wstring_view, uint32_t> lookup;

    const PakNode* Find(std::wstring_view key, uint32_t* place) const {
        auto it = lookup.find(key);
        if (it == lookup.end()) return nullptr;
        if (place) *place = it->second;
        return &nodes[it->second];
    }
    PakNode& Insert(std::wstring key, const EntryFields& fields) {
        PakNode& node = nodes.emplace_back();
        node.key = std::move(key);
        node.fields = fields;
        lookup.emplace(node.key, static_cast<uint32_t>(nodes.size() - 1));
        return node;
    }
    ~PakFolder() { Clear(); }
    // Tears the subtree down level by level: an index may nest folders far deeper
    // than a recursive destructor could follow.
    void Clear() {
        std::vector<std::unique_ptr<PakFolder>> doomed;
        auto harvest = [&doomed](PakFolder& folder) {
            for (PakNode& node : folder.nodes)
                if (node.children) doomed.push_back(std::move(node.children));
            folder.lookup.clear();
            folder.nodes.clear();
        };
        harvest(*this);
        while (!doomed.empty()) {
            std::unique_ptr<PakFolder> folder = std::move(doomed.back());
            doomed.pop_back();
            harvest(*folder);
        }
    }
};

namespace {

struct PakArchive {
    std::wstring path;
    uint16_t header_size = kHeaderSize;  // H
    uint32_t index_offset = kBlockSize;  // X, relative to H
    uint32_t packed_index_size = 0;      // P
    _CFile file;

    uint64_t DataBase() const {
        return static_cast<uint64_t>(header_size) + index_offset + packed_index_size;
    }
};

class PakRegistry {
public:
    ~PakRegistry() { Shutdown(); }

    // Index lock: the tree, the generation and the program-folder prefix.
    os::CriticalSection index_lock;
    PakFolder root;
    uint64_t generation = 1;  // records start at 0, so a fresh record never continues
    std::wstring prefix;      // upper-cased program folder with '\' separators
    bool prefix_ready = false;

    // Read lock: the archive list, their file positions, the read buffer and the
    // indexing threads.
    os::CriticalSection read_lock;
    std::vector<std::unique_ptr<PakArchive>> archives;
    local_block_t read_buffer = LocalAllocBlock(kReadChunk);
    std::vector<std::thread> threads;

    std::mutex events_mutex;
    std::vector<std::unique_ptr<os::Event>> events;

    // What was wrong with archives since the last shutdown, one line each.
    std::mutex problems_mutex;
    std::vector<std::string> problems;

    void Shutdown();
};

PakRegistry& Registry() {
    static PakRegistry registry;
    return registry;
}

void PakRegistry::Shutdown() {
    std::vector<std::thread> running;
    {
        std::lock_guard lock(read_lock);
        running.swap(threads);
    }
    for (std::thread& t : running)
        if (t.joinable()) t.join();
    {
        std::lock_guard index(index_lock);
        std::lock_guard read(read_lock);
        root.Clear();
        ++generation;
        prefix_ready = false;
        while (!archives.empty()) archives.pop_back();  // last opened first
    }
    {
        std::lock_guard lock(events_mutex);
        events.clear();
    }
    std::lock_guard lock(problems_mutex);
    problems.clear();
}

// ---- keys and wildcards ----

// Only ASCII letters fold: a folding that followed the process's locale would make
// the keys indexed at mount time differ from the names asked for after a library
// changed the locale (fullwidth, Greek and Cyrillic letters fold in a German one).
wchar_t UpperAscii(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Upper-cases in place and makes '/' a '\', so that either separator works.
void NormaliseKey(std::wstring& key) {
    for (wchar_t& c : key) c = c == L'/' ? L'\\' : UpperAscii(c);
}

// The program folder as a key prefix: the module path up to its last separator.
const std::wstring& ProgramPrefix(PakRegistry& reg) {
    if (!reg.prefix_ready) {
        std::wstring module = os::WideFromUtf8(os::ModuleFilePath());
        NormaliseKey(module);
        size_t cut = module.find_last_of(L'\\');
        reg.prefix = cut == std::wstring::npos ? std::wstring() : module.substr(0, cut + 1);
        reg.prefix_ready = true;
    }
    return reg.prefix;
}

bool HasWildcard(std::wstring_view text) {
    return text.find_first_of(L"*?") != std::wstring_view::npos;
}

// A lookup's outcome: the folder, the matched node's place and the pattern.
struct Match {
    const PakFolder* folder = nullptr;
    uint32_t place = 0;
    const PakNode* node = nullptr;
};

const PakNode* ScanFolder(const PakFolder& folder, std::wstring_view pattern, size_t start, uint32_t* place) {
    for (size_t i = start; i < folder.nodes.size(); ++i) {
        const PakNode& node = folder.nodes[i];
        bool dot = node.key.find(L'.') == std::wstring::npos;
        if (PakMatchWildcard(pattern, node.key, dot)) {
            *place = static_cast<uint32_t>(i);
            return &node;
        }
    }
    return nullptr;
}

// Walks a path to its folder and looks its last component up. Index lock held.
// `pattern_out` receives the last component.
bool FindPath(PakRegistry& reg, const wchar_t* path, Match& match, std::wstring* pattern_out) {
    std::wstring key(path);
    NormaliseKey(key);
    const std::wstring& prefix = ProgramPrefix(reg);
    std::wstring_view rest(key);
    if (!prefix.empty() && rest.substr(0, prefix.size()) == prefix) rest.remove_prefix(prefix.size());

    const PakFolder* folder = &reg.root;
    for (size_t sep = rest.find(L'\\'); sep != std::wstring_view::npos; sep = rest.find(L'\\')) {
        const PakNode* node = folder->Find(rest.substr(0, sep), nullptr);
        if (!node || !node->children) return false;
        folder = node->children.get();
        rest.remove_prefix(sep + 1);
    }
    if (pattern_out) pattern_out->assign(rest);
    match.folder = folder;
    match.node =
        HasWildcard(rest) ? ScanFolder(*folder, rest, 0, &match.place) : folder->Find(rest, &match.place);
    return match.node != nullptr;
}

// ---- opening and merging ----

// Logs a fault of an archive and keeps it for PakProblems.
void NoteProblem(const std::wstring& what, const std::wstring& path) {
    WriteLogLineW(L"%ls \"%ls\"", what.c_str(), LoggedPathW(path.c_str()).c_str());
    PakRegistry& reg = Registry();
    std::lock_guard lock(reg.problems_mutex);
    reg.problems.push_back(os::Utf8FromWide(what + L" \"" + path + L"\""));
}

void LogRejected(const wchar_t* path, const wchar_t* reason) {
    NoteProblem(std::wstring(L"Archive rejected: ") + reason, path ? path : L"(NULL)");
}

// Reads up to `size` bytes; what the file lacks is left as it was. `got` counts
// the bytes that arrived.
bool ReadUpTo(_CFile& file, uint8_t* data, uint32_t size, uint32_t* got_out = nullptr) {
    uint32_t done = 0;
    while (done < size) {
        uint32_t got = 0;
        if (!file.Read(data + done, size - done, &got)) return false;
        if (got == 0) break;
        done += got;
    }
    if (got_out) *got_out = done;
    return true;
}

// Reads exactly `size` bytes, growing the buffer as the bytes arrive, so that a
// recorded size larger than the file never allocates more than the file holds.
bool ReadGrowing(_CFile& file, std::vector<uint8_t>& out, uint32_t size) {
    constexpr uint32_t kStep = 1u << 20;
    out.clear();
    while (out.size() < size) {
        uint32_t step = std::min<uint32_t>(kStep, size - static_cast<uint32_t>(out.size()));
        size_t at = out.size();
        out.resize(at + step);
        if (!file.ReadExact(out.data() + at, step)) return false;
    }
    return true;
}

struct Frame {
    PakFolder* folder;
    uint64_t remaining;
};

// Merges an inflated index into the tree. Index lock held. False when an entry
// runs past the end of the index (the entries before it stay merged).
bool MergeIndex(PakFolder& root, const uint8_t* data, size_t size, uint32_t top_count, uint16_t archive) {
    std::vector<Frame> stack{{&root, top_count}};
    size_t pos = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.remaining == 0) {
            stack.pop_back();
            continue;
        }
        --frame.remaining;
        PakFolder* folder = frame.folder;

        if (size - pos < kEntrySize) return false;
        const uint8_t* e = data + pos;
        const uint8_t* name = e + kEntrySize;
        const void* nul = std::memchr(name, 0, size - pos - kEntrySize);
        if (!nul) return false;
        size_t name_length = static_cast<const uint8_t*>(nul) - name;
        pos += kEntrySize + name_length + 1;

        EntryFields fields;
        fields.offset = Get64(e);
        fields.size = Get64(e + 8);
        fields.packed = Get32(e + 16);
        fields.check = Get32(e + 20);
        fields.attributes = Get32(e + 24);
        fields.creation_time = Get64(e + 28);
        fields.access_time = Get64(e + 36);
        fields.write_time = Get64(e + 44);
        fields.archive = archive;
        std::wstring key =
            ToWide(reinterpret_cast<const char*>(name), static_cast<int>(name_length), CP_THREAD_ACP);
        NormaliseKey(key);

        uint32_t place = 0;
        const PakNode* found = folder->Find(key, &place);
        PakNode* node = found ? &folder->nodes[place] : nullptr;
        if (fields.attributes & kAttributeFolder) {
            if (!node) node = &folder->Insert(std::move(key), fields);
            if (!node->children) node->children = std::make_unique<PakFolder>();
            // Children merge into the node of that name whatever it came from.
            stack.push_back({node->children.get(), static_cast<uint32_t>(fields.size)});
        } else if (!node) {
            folder->Insert(std::move(key), fields);
        } else if (node->fields.write_time < fields.write_time) {
            // Newer wins; on equal times the node merged first stays.
            node->fields = fields;
            if (node->children) node->children->Clear();
        }
    }
    return true;
}

void IndexThread(std::vector<uint8_t> index, uint32_t top_count, uint16_t archive, os::Event* event,
                 std::wstring path) {
    PakRegistry& reg = Registry();
    bool ok;
    {
        std::lock_guard lock(reg.index_lock);
        ok = MergeIndex(reg.root, index.data(), index.size(), top_count, archive);
        ++reg.generation;
    }
    if (!ok) NoteProblem(L"Archive index damaged, merge stopped:", path);
    if (ok && top_count == 0) NoteProblem(L"Archive holds no entries:", path);
    index.clear();
    index.shrink_to_fit();
    if (event) event->Set();
}

bool FailOpen(const wchar_t* path, const wchar_t* reason, os::Event* event) {
    LogRejected(path, reason);
    if (event) event->Set();
    return false;
}

}  // namespace

bool PakOpen(const wchar_t* path, os::Event* event) {
    if (!path) return FailOpen(path, L"no path", event);
    PakRegistry& reg = Registry();
    {
        // The program folder may have changed since the last mount (tests).
        std::lock_guard lock(reg.index_lock);
        reg.prefix_ready = false;
    }

    auto archive = std::make_unique<PakArchive>();
    archive->path = path;
    if (!archive->file.Open(path, os::kGenericRead, os::kFileShareRead, os::kOpenExisting,
                            os::kFileFlagRandomAccess | os::kFileAttributeNormal))
        return FailOpen(path, L"cannot open", event);

    // Bytes a short read does not deliver keep these defaults, so an empty file is
    // an archive without entries.
    uint8_t header[kHeaderSize] = {'P', 'A', 'K', 0, kHeaderSize, 0};
    uint32_t header_read = 0;
    if (!ReadUpTo(archive->file, header, kHeaderSize, &header_read))
        return FailOpen(path, L"cannot read", event);
    if (header_read == 0)
        NoteProblem(L"Archive file is empty:", path);
    else if (header_read < kHeaderSize)
        NoteProblem(L"Archive header cut short:", path);
    if (std::memcmp(header, "PAK", 4) != 0) return FailOpen(path, L"not an archive", event);
    if (Get16(header + 10) != 0) return FailOpen(path, L"unknown version", event);
    archive->header_size = Get16(header + 4);

    uint8_t block[kBlockSize] = {kBlockSize};
    if (!archive->file.Seek64(archive->header_size) || !ReadUpTo(archive->file, block, kBlockSize))
        return FailOpen(path, L"cannot read", event);
    archive->index_offset = Get32(block);
    const uint32_t top_count = Get32(block + 8);
    const uint32_t index_size = Get32(block + 12);
    archive->packed_index_size = Get32(block + 16);
    const uint32_t packed_size = archive->packed_index_size;

    if (index_size > kMaxIndexSize || index_size > packed_size * kMaxDeflateRatio + kRatioSlack)
        return FailOpen(path, L"index size out of range", event);
    std::vector<uint8_t> packed;
    if (!archive->file.Seek64(static_cast<uint64_t>(archive->header_size) + archive->index_offset) ||
        !ReadGrowing(archive->file, packed, packed_size))
        return FailOpen(path, L"index cut short", event);

    std::vector<uint8_t> index(index_size);
    if (packed_size > 0 || index_size > 0) {
        ZStream stream;
        if (stream.begin_inflate() != Z_OK) return FailOpen(path, L"out of memory", event);
        const uint8_t* in = packed.data();
        size_t in_size = packed.size();
        uint8_t* out = index.data();
        size_t out_size = index.size();
        if (stream.pump(in, in_size, out, out_size, Z_FINISH) != Z_STREAM_END || out_size != 0)
            return FailOpen(path, L"index damaged", event);
    }
    packed.clear();
    packed.shrink_to_fit();

    std::lock_guard lock(reg.read_lock);
    if (reg.archives.size() >= kMaxArchives) return FailOpen(path, L"too many archives", event);
    const auto number = static_cast<uint16_t>(reg.archives.size());
    reg.archives.push_back(std::move(archive));
    try {
        reg.threads.emplace_back(IndexThread, std::move(index), top_count, number, event, std::wstring(path));
    } catch (const std::system_error&) {
        reg.archives.pop_back();
        return FailOpen(path, L"cannot start its indexing thread", event);
    }
    return true;
}

int PakMountAll(const wchar_t* pattern) {
    if (!pattern) return 0;
    std::wstring wide(pattern);
    std::vector<os::FindData> found;
    if (!os::FindFiles(os::Utf8FromWide(wide), found)) return 0;
    std::wstring folder = wide.substr(0, wide.find_last_of(L"\\/") + 1);  // npos + 1 == 0

    PakRegistry& reg = Registry();
    int result = 0;
    for (const os::FindData& entry : found) {
        os::Event* event;
        {
            std::lock_guard lock(reg.events_mutex);
            event = reg.events.emplace_back(std::make_unique<os::Event>(true, false)).get();
        }
        result = PakOpen((folder + os::WideFromUtf8(entry.name)).c_str(), event) ? 1 : 0;
        if (!result) break;
    }
    return result;
}

void PakWaitAll() {
    PakRegistry& reg = Registry();
    std::vector<os::Event*> waiting;
    {
        std::lock_guard lock(reg.events_mutex);
        for (const auto& e : reg.events) waiting.push_back(e.get());
    }
    // Events live until PakShutdown, which the waiter does not race with.
    for (os::Event* e : waiting) e->Wait();
}

bool PakAllIndexed() {
    PakRegistry& reg = Registry();
    std::lock_guard lock(reg.events_mutex);
    for (const auto& e : reg.events)
        if (!e->IsSet()) return false;
    return true;
}

bool PakFindEntry(DataFindRecord* record, const wchar_t* path) {
    if (!record) return false;
    PakRegistry& reg = Registry();
    std::lock_guard lock(reg.index_lock);

    Match match;
    if (path) {
        std::wstring pattern;
        bool found = FindPath(reg, path, match, &pattern);
        record->pattern = std::move(pattern);
        if (!found) {
            record->folder = nullptr;
            return false;
        }
    } else {
        // Continue only where the tree is still the one the record walked.
        if (!record->folder || record->generation != reg.generation) return false;
        match.folder = record->folder;
        match.node = ScanFolder(*match.folder, record->pattern, record->position + 1, &match.place);
        if (!match.node) {
            record->folder = nullptr;
            return false;
        }
    }

    const EntryFields& f = match.node->fields;
    record->name = match.node->key;
    record->size = f.size;
    record->attributes = f.attributes;
    record->creation_time = f.creation_time;
    record->access_time = f.access_time;
    record->write_time = f.write_time;
    record->position = match.place;
    record->folder = match.folder;
    record->generation = reg.generation;
    return true;
}

bool PakReadMember(const wchar_t* path, void* buffer, uint32_t capacity, uint32_t* size_out) {
    if (!path) return false;
    PakRegistry& reg = Registry();
    EntryFields member;
    {
        std::lock_guard lock(reg.index_lock);
        Match match;
        if (!FindPath(reg, path, match, nullptr)) return false;
        member = match.node->fields;
    }
    if (!buffer) {
        if (size_out) *size_out = static_cast<uint32_t>(member.size);
        return true;
    }

    const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(capacity, member.size));
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t room = wanted;
    bool failed = false;
    if (wanted > 0) {
        std::lock_guard lock(reg.read_lock);
        PakArchive* archive =
            member.archive < reg.archives.size() ? reg.archives[member.archive].get() : nullptr;
        uint64_t base = archive ? archive->DataBase() : 0;
        if (!archive || !reg.read_buffer || member.offset > UINT64_MAX - base ||
            !archive->file.Seek64(base + member.offset)) {
            failed = true;
        } else {
            ZStream stream;
            failed = stream.begin_inflate() != Z_OK;
            uint32_t remaining = member.packed;
            // Inflate chunk by chunk straight into the caller's buffer, stopping
            // once the bytes asked for are there.
            while (!failed && remaining > 0 && room > 0 && !stream.ended()) {
                const uint32_t chunk = std::min(kReadChunk, remaining);
                if (!archive->file.ReadExact(reg.read_buffer.get(), chunk)) {
                    failed = true;
                    break;
                }
                remaining -= chunk;
                const uint8_t* in = reg.read_buffer.get();
                size_t in_size = chunk;
                int ret = stream.pump(in, in_size, out, room, remaining == 0 ? Z_FINISH : Z_NO_FLUSH);
                // Z_BUF_ERROR only says that the input or the room ran out; an end
                // of input before the bytes asked for shows as room left below.
                if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) failed = true;
            }
        }
    }
    const uint32_t produced = wanted - static_cast<uint32_t>(room);
    if (size_out) *size_out = produced;
    if (failed || room != 0) {
        std::wstring archive_path;
        {
            std::lock_guard lock(reg.read_lock);
            if (member.archive < reg.archives.size()) archive_path = reg.archives[member.archive]->path;
        }
        NoteProblem(std::wstring(L"Archive member cannot be read: ") + path + L" in", archive_path);
        return false;
    }
    return true;
}

bool PakMemberCheck(const wchar_t* path, uint32_t* check) {
    if (!path || !check) return false;
    PakRegistry& reg = Registry();
    std::lock_guard lock(reg.index_lock);
    Match match;
    if (!FindPath(reg, path, match, nullptr)) return false;
    *check = match.node->fields.check;
    return true;
}

uint32_t PakCheckValue(const void* data, size_t size) {
    uLong crc = crc32(0, nullptr, 0);
    const auto* bytes = static_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt step = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, step);
        bytes += step;
        size -= step;
    }
    return static_cast<uint32_t>(crc);
}

std::vector<std::string> PakProblems() {
    PakRegistry& reg = Registry();
    std::lock_guard lock(reg.problems_mutex);
    return reg.problems;
}

// Greedy with backtracking to the last '*', which accepts exactly what the
// recursive definition accepts without its cost.
bool PakMatchWildcard(std::wstring_view pattern, std::wstring_view name, bool dot) {
    const size_t length = name.size() + (dot ? 1 : 0);
    auto at = [&](size_t i) { return i < name.size() ? name[i] : L'.'; };
    size_t p = 0;
    size_t n = 0;
    size_t star = std::wstring_view::npos;
    size_t mark = 0;
    while (n < length) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == L'?' || UpperAscii(pattern[p]) == UpperAscii(at(n)))) {
            ++p;
            ++n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

void PakShutdown() {
    Registry().Shutdown();
}
