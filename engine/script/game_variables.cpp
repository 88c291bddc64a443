/*
 * Keeps the game's variables in maps that live as long as the process, and turns such a map into a
 * block of bytes and back. Each value is a bare 8-byte cell that does not remember its type, so
 * the getter chosen decides how the bits are read. Reading and patching a chunk both check the
 * magic and then go through WalkChunk, which verifies the whole layout and returns cell offsets
 * before either touches a value. Writing measures the chunk first, since its length stands in the
 * head before the entries.
 */
#include "engine/script/game_variables.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "olib/log.h"

namespace {

constexpr uint8_t kChunkMagic[4] = {'S', 'C', 'R', ' '};
constexpr uint32_t kChunkVersion = 1;
constexpr size_t kCellSize = 8;

// Builds the value byte by byte, lowest first, so neither the machine's byte order nor the
// alignment of the pointer matters.
uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// Lowest byte first, to match ReadU32: 300 is appended as 2C 01 00 00.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

NamedVarCell ReadCell(const uint8_t* at) {
    return static_cast<NamedVarCell>(ReadU32(at)) | (static_cast<NamedVarCell>(ReadU32(at + 4)) << 32);
}

void StoreCell(uint8_t* at, NamedVarCell cell) {
    for (size_t i = 0; i < kCellSize; ++i) at[i] = static_cast<uint8_t>(cell >> (8 * i));
}

bool HasMagic(std::span<const uint8_t> chunk) {
    // The size test comes first so that memcmp does not read past a chunk shorter than four bytes.
    return chunk.size() >= sizeof(kChunkMagic) &&
           std::memcmp(chunk.data(), kChunkMagic, sizeof(kChunkMagic)) == 0;
}

// The cell is kept as an offset and not a pointer, so that UpdateVariableChunk can apply it to its
// own writable view of the bytes.
struct chunk_entry_t {
    std::string name;
    size_t cell_offset;  // from the start of the chunk
};

// Every entry of a chunk whose magic was checked, or nothing when the chunk does
// not hold together: the length field must cover the head and stay within the
// bytes given, and each name's terminator and cell must lie inside that length.
std::optional<std::vector<chunk_entry_t>> WalkChunk(std::span<const uint8_t> chunk, const char* who) {
    if (chunk.size() < kVariableChunkHeadSize) {
        WriteLogLine("error: %s: variable chunk is cut short (%zu bytes).", who, chunk.size());
        return std::nullopt;
    }
    // The length follows the 4-byte magic and the 4-byte version. Bytes beyond it are ignored, so
    // the span may be longer than the chunk.
    const uint32_t total = ReadU32(chunk.data() + 8);
    if (total < kVariableChunkHeadSize || total > chunk.size()) {
        WriteLogLine("error: %s: variable chunk length %u does not fit %zu bytes.", who, total, chunk.size());
        return std::nullopt;
    }
    std::vector<chunk_entry_t> entries;
    size_t at = kVariableChunkHeadSize;
    while (at < total) {
        const uint8_t* begin = chunk.data() + at;
        const uint8_t* end = chunk.data() + total;
        const uint8_t* terminator = std::find(begin, end, uint8_t{0});
        if (terminator == end) {
            WriteLogLine("error: %s: variable name at %zu has no terminator.", who, at);
            return std::nullopt;
        }
        const size_t cell_offset = static_cast<size_t>(terminator - chunk.data()) + 1;
        // The terminator was found before the end, so cell_offset is at most total and the
        // unsigned subtraction cannot wrap. For a first entry "HP", the name starts at 12, its
        // zero is at 14 and the cell at 15, so total must be at least 23.
        if (total - cell_offset < kCellSize) {
            WriteLogLine("error: %s: variable cell at %zu is cut short.", who, cell_offset);
            return std::nullopt;
        }
        entries.push_back(
            {std::string(reinterpret_cast<const char*>(begin), static_cast<size_t>(terminator - begin)),
             cell_offset});
        at = cell_offset + kCellSize;
    }
    return entries;
}

}  // namespace

// ---- the process-wide stores ---------------------------------------------------------------

NamedVarMap& NamedVariables() {
    // Created at the first call, so code that runs during static initialisation in another file
    // can already use it.
    static NamedVarMap map;
    return map;
}

NamedVarMap& GlobalVariables() {
    static NamedVarMap map;
    return map;
}

std::vector<std::string>& MemoryVariableNames() {
    static std::vector<std::string> names;
    return names;
}

// ---- named variables -----------------------------------------------------------------------

NamedVarCell GetNamedVarBits(const std::string& name) {
    const NamedVarMap& map = NamedVariables();
    // Looks up with find and not operator[], which would create a zero entry for each unknown name
    // that is merely read.
    auto it = map.find(name);
    return it != map.end() ? it->second : 0;
}

int32_t GetNamedVarInt(const std::string& name) {
    return CellFirst(GetNamedVarBits(name));
}

double GetNamedVar64(const std::string& name) {
    const NamedVarCell bits = GetNamedVarBits(name);
    double value;
    // Copies the bits without converting: a cell set through SetNamedVar does not read here as the
    // same number, except that an all-zero cell is 0.0 in this view too.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool HasNamedVar(const std::string& name) {
    return NamedVariables().count(name) != 0;
}

void SetNamedVar(const std::string& name, int32_t value) {
    // The sign is not carried into the high half: -1 is stored as 0x00000000FFFFFFFF, so CellFirst
    // gives -1 and CellSecond gives 0.
    NamedVariables()[name] = MakeCell(value, 0);
}

void SetNamedVar64(const std::string& name, double value) {
    NamedVarCell bits;
    std::memcpy(&bits, &value, sizeof(bits));
    NamedVariables()[name] = bits;
}

void SetNamedVarBits(const std::string& name, NamedVarCell bits) {
    NamedVariables()[name] = bits;
}

void EraseNamedVar(const std::string& name) {
    NamedVariables().erase(name);
}

void ClearNamedVariables() {
    NamedVariables().clear();
}

// ---- memory variable names -----------------------------------------------------------------

void AddMemoryVariableName(const std::string& name) {
    auto& names = MemoryVariableNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

void AddDefaultMemoryVariables() {
    for (const char* name : {"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"})
        AddMemoryVariableName(name);
}

// ---- the "SCR " chunk ------------------------------------------------------------------------

bool WriteVariableChunk(std::vector<uint8_t>& out, const NamedVarMap& source) {
    // A name holding a zero byte would read back as a shorter name and shift every
    // entry after it; such a name is left out of the chunk.
    auto writable = [](const std::string& name) { return name.find('\0') == std::string::npos; };
    // Summed in 64 bits so that the test against the 32-bit limit sees the true size. One variable
    // "HP" makes 12 + 2 + 1 + 8 = 23. The filter must be the same as in the writing loop, or the
    // length field would disagree with the bytes.
    uint64_t total = kVariableChunkHeadSize;
    for (const auto& [name, cell] : source)
        if (writable(name)) total += name.size() + 1 + kCellSize;
    // Tested before the first append, so a failure leaves the caller's buffer as it was.
    if (total > UINT32_MAX) {
        WriteLogLine("error: WriteVariableChunk: %zu variables do not fit one chunk.", source.size());
        return false;
    }
    out.reserve(out.size() + total);
    out.insert(out.end(), std::begin(kChunkMagic), std::end(kChunkMagic));
    AppendU32(out, kChunkVersion);
    AppendU32(out, static_cast<uint32_t>(total));
    for (const auto& [name, cell] : source) {
        if (!writable(name)) {
            WriteLogLine("error: WriteVariableChunk: variable name with a zero byte left out.");
            continue;
        }
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        for (size_t i = 0; i < kCellSize; ++i) out.push_back(static_cast<uint8_t>(cell >> (8 * i)));
    }
    return true;
}

bool ReadVariableChunk(NamedVarMap& target, std::span<const uint8_t> chunk) {
    target.clear();
    if (!HasMagic(chunk)) return false;
    auto entries = WalkChunk(chunk, "ReadVariableChunk");
    if (!entries) return false;
    for (const chunk_entry_t& entry : *entries)
        target.emplace(entry.name, ReadCell(chunk.data() + entry.cell_offset));
    return true;
}

bool UpdateVariableChunk(std::span<uint8_t> chunk, const NamedVarMap& source) {
    if (source.empty() || !HasMagic(chunk)) return false;
    auto entries = WalkChunk(chunk, "UpdateVariableChunk");
    if (!entries) return false;
    // Entries unknown to the source keep their bytes, and source names absent from the chunk are
    // not added. A repeated name is patched at each place.
    for (const chunk_entry_t& entry : *entries) {
        auto it = source.find(entry.name);
        if (it != source.end()) StoreCell(chunk.data() + entry.cell_offset, it->second);
    }
    return true;
}
