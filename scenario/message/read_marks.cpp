/*
 * Keeps two tables in memory, read texts as bit sets and taken choices as number lists, and
 * mirrors each in its own file. The first mark of either kind loads its table through
 * LoadMarksFile, which parses with a bounds-checked reader. Read texts are written later, by
 * SaveReadMarksIfChanged, while a new choice writes its whole table at once. The loaded flags
 * decide whether a mark may touch a table, so an unreadable file is never replaced by a nearly
 * empty one through marking.
 */
#include "scenario/message/read_marks.h"

#include <algorithm>
#include <cstring>

#include "engine/script/script_name.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "platform/os/files.h"
#include "platform/os/text.h"
#include "scenario/layers/scene_settings.h"
#include "scenario/layers/scene_state.h"

namespace quenlow::scenario {

namespace read_marks_local {

// One script's read texts. The bit vector grows to the highest text marked, so a text beyond its
// end is unread.
struct text_record_t {
    std::string script;
    std::vector<uint8_t> bits;
};
// One script's choices: the outer index is the selection number, the inner list holds the values
// taken, in the order they were first taken.
struct choice_record_t {
    std::string script;
    std::vector<std::vector<uint32_t>> selections;
};

// The loaded flags are set by the marking functions, not by the load functions. `dirty` covers the
// read texts only, since choices are written as they are made.
struct marks_t {
    std::vector<text_record_t> texts;
    bool current_unread = false;
    bool dirty = false;
    int32_t last_text_no = -1;
    bool texts_loaded = false;
    std::vector<choice_record_t> choices;
    bool choices_loaded = false;
};

marks_t& Marks() {
    static marks_t marks;
    return marks;
}

// A null script gives the empty key, so such marks share one record.
std::string KeyOf(const char* script) {
    return script ? script::base_name_of(script) : std::string();
}

// The pointer goes into the vector and is invalid once a record is added; callers take a new one
// from back() after push_back.
template <class Record>
Record* FindRecord(std::vector<Record>& records, const std::string& key) {
    for (Record& r : records)
        if (script::equal_ignoring_case(r.script, key)) return &r;
    return nullptr;
}

// Reads little-endian fields, refusing anything past the end.
class marks_reader_t {
public:
    marks_reader_t(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool u32(uint32_t& out) {
        // at_ never passes size_, so the unsigned subtraction cannot wrap. The other reads rely on
        // the same rule.
        if (size_ - at_ < 4) return false;
        std::memcpy(&out, data_ + at_, 4);
        at_ += 4;
        return true;
    }
    bool text(std::string& out) {
        // The terminator is searched for only in the bytes left, so an unterminated name fails
        // instead of running past the end. The position then moves past the zero byte too.
        const void* end = std::memchr(data_ + at_, 0, size_ - at_);
        if (!end) return false;
        const size_t n = static_cast<const uint8_t*>(end) - (data_ + at_);
        out.assign(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n + 1;
        return true;
    }
    bool bytes(std::vector<uint8_t>& out, uint32_t n) {
        if (size_ - at_ < n) return false;
        out.assign(data_ + at_, data_ + at_ + n);
        at_ += n;
        return true;
    }
    // A count of items at least `each` bytes long cannot exceed what is left.
    bool count(uint32_t& out, size_t each) { return u32(out) && out <= (size_ - at_) / each; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}
void PutText(std::vector<uint8_t>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// Layout: a record count, then per record a zero-terminated name, a byte count and that many bit
// bytes. On failure `out` may be partly filled; LoadMarksFile clears it.
bool ParseTexts(const uint8_t* data, size_t size, std::vector<text_record_t>& out) {
    marks_reader_t in(data, size);
    uint32_t count = 0;
    // The smallest record is 5 bytes, an empty name's terminator and a 4-byte count. Checking this
    // before the resize keeps a damaged count from asking for a huge allocation: with 50 bytes
    // left, at most 10 records pass.
    if (!in.count(count, 5)) return false;
    out.resize(count);
    for (text_record_t& r : out) {
        uint32_t n = 0;
        if (!in.text(r.script) || !in.u32(n) || !in.bytes(r.bits, n)) return false;
    }
    return true;
}

bool ParseChoices(const uint8_t* data, size_t size, std::vector<choice_record_t>& out) {
    marks_reader_t in(data, size);
    uint32_t count = 0;
    if (!in.count(count, 5)) return false;
    out.resize(count);
    for (choice_record_t& r : out) {
        uint32_t lists = 0;
        // A list takes at least its own 4-byte count, and each value below takes 4 bytes, hence
        // the two limits of 4.
        if (!in.text(r.script) || !in.count(lists, 4)) return false;
        r.selections.resize(lists);
        for (auto& list : r.selections) {
            uint32_t n = 0;
            if (!in.count(n, 4)) return false;
            list.resize(n);
            for (uint32_t& v : list)
                if (!in.u32(v)) return false;
        }
    }
    return true;
}

// Only kUnreadable makes the load functions return false; the other results leave a table that
// marking can use.
constexpr int kLoaded = 1, kMissing = 0, kUnparsable = -1, kUnreadable = -2;

// A missing or unparsable file starts the table empty; an unreadable one is tried
// again on the next mark.
template <class Records, class Parse>
int LoadMarksFile(const wchar_t* path, Records& out, Parse parse) {
    out.clear();
    platform::os::FindData info;
    // An empty path, as the path functions return without a save path table, also counts as
    // missing.
    if (!path || !*path || !platform::os::GetFileInfo(platform::os::Utf8FromWide(path), info))
        return kMissing;
    uint32_t size = 0;
    local_block_t data = LoadFileToMemory(path, &size, 0);
    if (!data) return kUnreadable;
    if (parse(data.get(), size, out)) return kLoaded;
    out.clear();
    const std::string from = platform::os::Utf8FromWide(path);
    // Moving the damaged file aside keeps its contents from being overwritten by the next save.
    const bool moved = platform::os::MoveFileReplacing(from, from + ".bad", true);
    WriteLogLine("[ReadMarks] %s cannot be read; %s, marking starts empty", from.c_str(),
                 moved ? "set aside as .bad" : "left in place");
    return kUnparsable;
}

bool WriteMarksFile(const wchar_t* path, const std::vector<uint8_t>& bytes) {
    return path && WriteBufferSafely(path, bytes.data(), static_cast<uint32_t>(bytes.size()), true) != 0;
}

}  // namespace read_marks_local

// ---- read texts ---------------------------------------------------------------------------------

bool MarkTextRead(const char* script, int32_t text_no) {
    using namespace read_marks_local;
    marks_t& m = Marks();
    // Cleared before anything can fail, so an early return does not leave the previous page's
    // answer behind.
    m.current_unread = false;
    if (text_no < 0) return false;
    if (!m.texts_loaded) {
        // The clear resets texts_loaded as well, so the flag is set only after a successful load.
        // When the load fails nothing is marked and the next call tries again.
        ClearReadMarks();
        if (!LoadReadMarks(ReadMarksPath().c_str())) return false;
        m.texts_loaded = true;
    }
    const std::string key = KeyOf(script);
    // Text 13 lies in byte 1 (13 >> 3) under the mask 0x20 (13 & 7 is 5).
    const size_t byte = static_cast<size_t>(text_no) >> 3;
    text_record_t* r = FindRecord(m.texts, key);
    if (!r) {
        m.texts.push_back({key, {}});
        r = &m.texts.back();
    }
    if (r->bits.size() < byte + 1) r->bits.resize(byte + 1, 0);
    const uint8_t bit = static_cast<uint8_t>(1u << (text_no & 7));
    // The old bit must be read before it is set below; a text already read leaves `dirty` alone.
    m.current_unread = (r->bits[byte] & bit) == 0;
    if (m.current_unread) m.dirty = true;
    r->bits[byte] |= bit;
    // Reaching an unread text ends a requested skip, unless skipping unseen text is allowed.
    if (!settings::msg_skip_unseen && m.current_unread) SceneState().skip_requested = 0;
    m.last_text_no = text_no;
    return m.current_unread;
}

bool IsPageUnread() {
    return read_marks_local::Marks().current_unread;
}

bool ReadMarksDirty() {
    return read_marks_local::Marks().dirty;
}

bool SaveReadMarks(const wchar_t* path) {
    using namespace read_marks_local;
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(Marks().texts.size()));
    for (const text_record_t& r : Marks().texts) {
        PutText(out, r.script);
        PutU32(out, static_cast<uint32_t>(r.bits.size()));
        out.insert(out.end(), r.bits.begin(), r.bits.end());
    }
    return WriteMarksFile(path, out);
}

bool LoadReadMarks(const wchar_t* path) {
    using namespace read_marks_local;
    return LoadMarksFile(path, Marks().texts, ParseTexts) != kUnreadable;
}

void ClearReadMarks() {
    read_marks_local::Marks().texts.clear();
    read_marks_local::Marks().texts_loaded = false;
    read_marks_local::Marks().dirty = false;
    read_marks_local::Marks().current_unread = false;
}

std::wstring ReadMarksPath() {
    return g_save_path_table ? GetDataPathW(g_save_path_table, 1, 900) : std::wstring();
}

std::wstring ChoiceMarksPath() {
    return g_save_path_table ? GetDataPathW(g_save_path_table, 1, 901) : std::wstring();
}

void SaveReadMarksIfChanged() {
    // A failed write leaves `dirty` set, so a later call made on an unread page writes the whole
    // table again.
    if (IsPageUnread() && ReadMarksDirty() && SaveReadMarks(ReadMarksPath().c_str()))
        read_marks_local::Marks().dirty = false;
}

// ---- taken choices ----------------------------------------------------------------------------------

bool MarkChoiceTaken(const char* script, int32_t select_no, int32_t choice) {
    using namespace read_marks_local;
    if (select_no < 0) return false;
    marks_t& m = Marks();
    if (!m.choices_loaded) {
        ClearChoiceMarks();
        if (!LoadChoiceMarks(ChoiceMarksPath().c_str())) return false;
        m.choices_loaded = true;
    }
    const std::string key = KeyOf(script);
    const auto n = static_cast<size_t>(select_no);
    choice_record_t* r = FindRecord(m.choices, key);
    const auto value = static_cast<uint32_t>(choice);
    // The search comes before any record is created, so a repeated choice changes nothing and
    // writes no file.
    if (r && r->selections.size() > n) {
        const auto& list = r->selections[n];
        if (std::find(list.begin(), list.end(), value) != list.end()) return false;
    }
    if (!r) {
        m.choices.push_back({key, {}});
        r = &m.choices.back();
    }
    // Selection numbers index the list directly: number 3 in a new record makes four lists, the
    // first three empty.
    if (r->selections.size() < n + 1) r->selections.resize(n + 1);
    r->selections[n].push_back(value);
    // The return value tells whether the choice was new, whatever the write gave. Each write holds
    // the whole table, so a later one includes this choice too.
    SaveChoiceMarks(ChoiceMarksPath().c_str());
    return true;
}

bool LoadChoiceMarks(const wchar_t* path) {
    using namespace read_marks_local;
    return LoadMarksFile(path, Marks().choices, ParseChoices) != kUnreadable;
}

// Must write the same field order ParseChoices reads: name, list count, then each list as its
// length and values.
bool SaveChoiceMarks(const wchar_t* path) {
    using namespace read_marks_local;
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(Marks().choices.size()));
    for (const choice_record_t& r : Marks().choices) {
        PutText(out, r.script);
        PutU32(out, static_cast<uint32_t>(r.selections.size()));
        for (const auto& list : r.selections) {
            PutU32(out, static_cast<uint32_t>(list.size()));
            for (uint32_t v : list) PutU32(out, v);
        }
    }
    return WriteMarksFile(path, out);
}

void ClearChoiceMarks() {
    read_marks_local::Marks().choices.clear();
    read_marks_local::Marks().choices_loaded = false;
}

}  // namespace quenlow::scenario
