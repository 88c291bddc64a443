// The title's data files (layout, track, balloon and page files), the cells a layout
// makes and the page table's stepping.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>

#include "graphics/d3d_texture.h"
#include "olib/file.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "scenario/layers/scene_screen.h"
#include "scenario/script_api/title_services.h"
#include "system/title/title_state.h"

namespace quenlow::system::title {

namespace title_data_local {

// Both the stride of the balloon file and its least size: LoadTitleBalloonData refuses a file
// shorter than one record.
constexpr size_t kBalloonRecord = 64;
// The limit for one record. Going over it only cuts the record short, while going over the file's
// limit below makes AddItem fail.
constexpr int64_t kMostCells = 1024;
// Cells one layout file may make in all: a screen's worth many times over.
constexpr int64_t kMostFileCells = 4096;

// Reads four bytes, lowest first, so 01 02 00 00 gives 513. The caller must have checked that at +
// 4 lies within bytes. The step through uint8_t keeps a byte of 0x80 or more from being
// sign-extended over the higher bytes.
int32_t Le32At(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// The bits are copied with memcpy, since reading an integer through a float pointer would be
// undefined behaviour.
float FloatAt(std::string_view bytes, size_t at) {
    const uint32_t bits = static_cast<uint32_t>(Le32At(bytes, at));
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A zero-terminated text in a field of `size` bytes; the field may lack its NUL.
std::string TextAt(std::string_view bytes, size_t at, size_t size) {
    const char* field = bytes.data() + at;
    return std::string(field, strnlen(field, size));
}

// A leading "*" marks a field as deliberately unset. An empty text does not count, so callers that
// care test for it separately.
bool IsNone(const std::string& text) {
    return !text.empty() && text[0] == '*';
}

// Whether a record applies on page g: 0 on every page, n > 0 on page n only, n < 0
// on every page but -n (negated in 64 bits: the least filter names no page there is).
bool PassesPage(int32_t filter, int32_t page) {
    // With filter -2 a record shows on pages 1 and 3 but not on 2. When CurrentTitlePage gives -1
    // for no page, positive filters fail and negative ones other than 1's opposite, -1, still pass
    // on the same rule.
    if (filter == 0) return true;
    if (filter > 0) return page == filter;
    return page != -int64_t{filter};
}

// The extras item's seen value: 2 seen, 1 not seen, 0 neither (outside, a "*"
// placeholder, or no flag byte for it).
int32_t ExtrasValue(int32_t index) {
    const scenario::title_tables_t& t = scenario::TitleTables();
    if (index < 0 || static_cast<size_t>(index) >= t.names.size()) return 0;
    const std::string& names = t.names[static_cast<size_t>(index)];
    // The flags may be fewer than the names, so their length is checked on its own before the flag
    // is read.
    if (IsNone(names) || static_cast<size_t>(index) >= t.flags.size()) return 0;
    return t.flags[static_cast<size_t>(index)] != 0 ? 2 : 1;
}

// A picture of "bmp\title\"; none when the name leaves that folder.
TextureRef LoadTitlePicture(const std::string& name) {
    // The confinement check is made on the bare name, before the folder prefix could hide how it
    // starts. Every failure gives an empty reference, which AddItem takes as a failed load.
    const std::string inside = "title\\" + name;
    if (!scenario::ConfinedTitleName(name) || !g_data_file_table) return {};
    const char* path = GetDataPathA(g_data_file_table, 18, inside.c_str());
    D3DTexture* texture = nullptr;
    if (!path || !d3d::Succeeded(
                     D3DTexture::NewFromFile(path, 0, 0, d3d::Format::Unknown, d3d::Pool::Managed, &texture)))
        return {};
    return TextureRef::Adopt(texture);
}

// Whether the data file of that name exists; a name that leaves the data folder
// counts as existing, so that reading it fails.
bool DataFileExists(const std::string& name) {
    if (!scenario::ConfinedTitleName(name) || !g_data_file_table) return true;
    const char* path = GetDataPathA(g_data_file_table, 5, name.c_str());
    return !path || FileExistsA(path, nullptr, nullptr) != 0;
}

// A script of the script folder only: a name from data with a separator, a colon or
// a ".." part runs nothing.
bool PlainScriptName(const std::string& name) {
    return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace title_data_local

// Decodes fixed-offset records. The offsets rest on 32-byte names: three from 4 end at 100, where
// the layer starts. The last field ends at 252, so kBytes may not be smaller. A partial record at
// the end is ignored, and input shorter than one record gives an empty list.
std::vector<TitleLayoutRecord> ReadTitleLayout(std::string_view bytes) {
    using namespace title_data_local;
    constexpr size_t kName = TitleLayoutRecord::kNameBytes;
    std::vector<TitleLayoutRecord> records;
    for (size_t at = 0; at + TitleLayoutRecord::kBytes <= bytes.size(); at += TitleLayoutRecord::kBytes) {
        TitleLayoutRecord r;
        r.id = Le32At(bytes, at);
        for (size_t k = 0; k < 3; ++k) r.pictures[k] = TextAt(bytes, at + 4 + k * kName, kName);
        r.layer = Le32At(bytes, at + 100);
        r.flags = static_cast<uint32_t>(Le32At(bytes, at + 104));
        r.columns = Le32At(bytes, at + 108);
        r.rows = Le32At(bytes, at + 112);
        r.most = Le32At(bytes, at + 116);
        r.order = Le32At(bytes, at + 120);
        r.cell_width = Le32At(bytes, at + 124);
        r.cell_height = Le32At(bytes, at + 128);
        r.pitch_x = Le32At(bytes, at + 132);
        r.pitch_y = Le32At(bytes, at + 136);
        r.x = Le32At(bytes, at + 140);
        r.y = Le32At(bytes, at + 144);
        // Three x, y pairs, one for each picture: 148 and 152, then 156 and 160, then 164 and 168,
        // ending where the script name begins.
        for (size_t k = 0; k < 3; ++k)
            r.sources[k] = {Le32At(bytes, at + 148 + k * 8), Le32At(bytes, at + 152 + k * 8)};
        r.script = TextAt(bytes, at + 172, kName);
        r.label = TextAt(bytes, at + 204, kName);
        r.left_result = Le32At(bytes, at + 236);
        r.right_result = Le32At(bytes, at + 240);
        r.extras_filter = Le32At(bytes, at + 244);
        r.page_filter = Le32At(bytes, at + 248);
        records.push_back(std::move(r));
    }
    return records;
}

// Same scheme as ReadTitleLayout: a short tail is dropped, and the fields fill 48 bytes. The
// elapsed time comes from the file too, so a track can start part of the way through.
std::vector<CTitleTrack> ReadTitleTracks(std::string_view bytes) {
    using namespace title_data_local;
    std::vector<CTitleTrack> tracks;
    for (size_t at = 0; at + CTitleTrack::kBytes <= bytes.size(); at += CTitleTrack::kBytes) {
        CTitleTrack t;
        t.record_id = Le32At(bytes, at);
        t.state_mask = static_cast<uint32_t>(Le32At(bytes, at + 4));
        t.start = FloatAt(bytes, at + 8);
        t.duration = FloatAt(bytes, at + 12);
        t.elapsed = FloatAt(bytes, at + 16);
        t.type = Le32At(bytes, at + 20);
        t.curve = Le32At(bytes, at + 24);
        t.reverse = Le32At(bytes, at + 28);
        t.a = FloatAt(bytes, at + 32);
        t.b = FloatAt(bytes, at + 36);
        t.c = FloatAt(bytes, at + 40);
        t.d = FloatAt(bytes, at + 44);
        tracks.push_back(t);
    }
    return tracks;
}

std::vector<std::string> ReadTitleBalloonTexts(std::string_view bytes) {
    using namespace title_data_local;
    std::vector<std::string> texts;
    for (size_t at = 0; at + kBalloonRecord <= bytes.size(); at += kBalloonRecord)
        texts.push_back(TextAt(bytes, at, kBalloonRecord));
    return texts;
}

std::vector<int32_t> ReadTitlePageCounts(std::string_view bytes) {
    std::vector<int32_t> counts;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        counts.push_back(title_data_local::Le32At(bytes, at));
    return counts;
}

// One list for the whole program, made on the first call. LoadTitleBalloonData replaces its
// contents, so references to single texts must not be held across a load.
std::vector<std::string>& TitleBalloonTexts() {
    static std::vector<std::string> texts;
    return texts;
}

bool LoadTitleBalloonData(const std::string& name) {
    std::string bytes;
    // A missing file is no error: the texts loaded earlier stay in use. They also stay when the
    // read below fails.
    if (!title_data_local::DataFileExists(name)) return true;
    if (!scenario::ReadTitleDataFile(name, &bytes) || bytes.size() < title_data_local::kBalloonRecord) {
        WriteLogLine("Title: LoadBalloon error.");
        return false;
    }
    TitleBalloonTexts() = ReadTitleBalloonTexts(bytes);
    return true;
}

// Gives -1 when the mode is out of range or has no page entry yet; StepTitlePage and AddItem both
// rely on that value.
int32_t CurrentTitlePage() {
    const scenario::title_tables_t& t = scenario::TitleTables();
    if (t.mode < 0 || static_cast<size_t>(t.mode) >= t.current_pages.size()) return -1;
    return t.current_pages[static_cast<size_t>(t.mode)];
}

void StepTitlePage(int32_t delta) {
    scenario::title_tables_t& t = scenario::TitleTables();
    if (t.mode < 0 || static_cast<size_t>(t.mode) >= t.page_counts.size()) return;
    const size_t mode = static_cast<size_t>(t.mode);
    const int32_t count = t.page_counts[mode];
    // A count of -1 marks a mode whose page does not step.
    if (count == -1) return;
    // The sum is made in 64 bits so that a large delta cannot overflow.
    const int64_t p = static_cast<int64_t>(CurrentTitlePage()) + delta;
    // The page list may be shorter than the count list; the modes filled in on the way get -1, no
    // page.
    if (t.current_pages.size() <= mode) t.current_pages.resize(mode + 1, -1);
    // Pages run from 1 to count and wrap at the ends. With count 5, stepping 5 by 1 gives 1 and
    // stepping 1 by -1 gives 5. A longer jump lands on the end as well, not on a remainder: 4 by 3
    // gives 1.
    t.current_pages[mode] = p <= 0 ? count : p > count ? 1 : static_cast<int32_t>(p);
}

// Cells of one record id share a track list, so the set of lists already visited keeps a list from
// moving once per cell. Items without tracks are skipped.
void CTitleState::AdvanceTracks(double step) {
    std::unordered_set<const std::vector<CTitleTrack>*> advanced;
    for (const std::unique_ptr<CTitleItem>& item : items) {
        if (!item->tracks || !advanced.insert(item->tracks.get()).second) continue;
        for (CTitleTrack& track : *item->tracks) {
            if (track.duration == 0.0f) continue;
            track.elapsed = static_cast<float>(track.elapsed + step);
            // Duration 0 marks a finished track, whose elapsed time then stands still. With start
            // 10, duration 20 and steps of 16, elapsed goes to 16, then 32, and as 30 <= 32 the
            // track ends there.
            if (track.start + track.duration <= track.elapsed) track.duration = 0.0f;
        }
    }
}

// Turns a layout file into items, one per cell that passes the filters, appended in record order.
// An unreadable or empty layout, a failed picture or too many cells gives false; items appended
// before that point remain in the list.
bool CTitleState::AddItem(const std::string& layout_name, const std::string& track_name) {
    using namespace title_data_local;
    std::string layout_bytes, track_bytes;
    if (!scenario::ReadTitleDataFile(layout_name, &layout_bytes)) return false;
    const std::vector<TitleLayoutRecord> records = ReadTitleLayout(layout_bytes);
    if (records.empty()) return false;
    std::vector<CTitleTrack> tracks;
    if (!track_name.empty()) {
        // A track file that does not exist leaves the items without tracks, but one that exists
        // and cannot be read, or holds no whole record, fails the call.
        if (DataFileExists(track_name)) {
            if (!scenario::ReadTitleDataFile(track_name, &track_bytes)) return false;
            tracks = ReadTitleTracks(track_bytes);
            if (tracks.empty()) return false;
        }
    }
    // One list per record id, shared by every cell of the records of that id.
    std::map<int32_t, title_tracks_t> tracks_of;
    for (const CTitleTrack& t : tracks) {
        // The lookup inserts a null list for a new id, filled in just below. Tracks keep their
        // file order within a list, and the lists are new on each call.
        title_tracks_t& list = tracks_of[t.record_id];
        if (!list) list = std::make_shared<std::vector<CTitleTrack>>();
        list->push_back(t);
    }
    const int32_t page = CurrentTitlePage();
    const scenario::scene_screen_t& screen = scenario::scene_screen;
    int64_t file_cells = 0;
    for (const TitleLayoutRecord& r : records) {
        if (!PassesPage(r.page_filter, page)) continue;
        // Negative counts become 0, which gives no positions, so the loop below never divides by a
        // zero row or column count.
        const int32_t columns = std::max(r.columns, 0), rows = std::max(r.rows, 0);
        int64_t positions = std::min<int64_t>(static_cast<int64_t>(columns) * rows, std::max(r.most, 0));
        // A record from data may ask for billions of cells; the screen holds far fewer.
        if (positions > kMostCells) {
            WriteLogLine("Title: too many cells in record %d: %lld", r.id, static_cast<long long>(positions));
            positions = kMostCells;
        }
        const bool plain_script = IsNone(r.script) || PlainScriptName(r.script);
        if (!plain_script) WriteLogLine("Title: refused script name \"%s\"", r.script.c_str());
        // Counts positions before the extras filter, and only for records that pass the page
        // filter. Four records of 1024 cells just fit; one more cell is refused.
        if (file_cells + positions > kMostFileCells) {
            WriteLogLine("Title: layout %s asks for more than %lld cells; refused from record %d on",
                         layout_name.c_str(), static_cast<long long>(kMostFileCells), r.id);
            return false;
        }
        file_cells += positions;
        for (int64_t n = 0; n < positions; ++n) {
            // The loop indexes: x runs fastest row by row, y column by column.
            int32_t xi = 0, yi = 0;
            // With 3 columns and 2 rows, n = 3 gives column 0, row 1 in order 1, and column 1, row
            // 1 in order 2. Order 3 runs along the diagonal, and with any other order all cells
            // stay at the record's origin.
            const int32_t fast = static_cast<int32_t>(n % (r.order == 2 ? rows : columns));
            const int32_t slow = static_cast<int32_t>(n / (r.order == 2 ? rows : columns));
            if (r.order == 1)
                xi = fast, yi = slow;
            else if (r.order == 2)
                yi = fast, xi = slow;
            else if (r.order == 3)
                xi = yi = std::max(fast, slow);
            const int32_t number = static_cast<int32_t>(n);
            auto item = std::make_unique<CTitleItem>();
            // A result of -1 is kept for every cell; otherwise cells count up from the base, so
            // base 10 gives 12 at n = 2. The sum is made in double, which holds it exactly, and
            // then limited to 32 bits.
            item->left_result =
                r.left_result == -1 ? -1 : SaturateToInt32(static_cast<double>(r.left_result) + number);
            item->right_result =
                r.right_result == -1 ? -1 : SaturateToInt32(static_cast<double>(r.right_result) + number);
            if (r.extras_filter != -1) {
                const int32_t extras =
                    SaturateToInt32(static_cast<double>(page == 0 ? -1 : r.left_result) + number);
                // A skipped cell still uses up its number, so the cells after it keep their
                // positions and results.
                if (ExtrasValue(extras) != r.extras_filter) continue;
                // An entry not yet seen loses its left result but keeps its extras index, which
                // was worked out from the record's own value.
                if (r.extras_filter == 1) item->left_result = -1;
                item->extras_index = extras;
            }
            const double left = static_cast<double>(r.x) + static_cast<double>(xi) * r.pitch_x,
                         top = static_cast<double>(r.y) + static_cast<double>(yi) * r.pitch_y;
            const double s = screen.scale;
            item->screen.left = SaturateToInt32(left * s + screen.left);
            item->screen.top = SaturateToInt32(top * s + screen.top);
            // The right edge is the integer left edge plus the scaled width, not the scaled right
            // edge, so all cells of a record have the same size whatever fraction their position
            // had.
            item->screen.right =
                SaturateToInt32(static_cast<double>(item->screen.left) + SaturateToInt32(r.cell_width * s));
            item->screen.bottom =
                SaturateToInt32(static_cast<double>(item->screen.top) + SaturateToInt32(r.cell_height * s));
            for (size_t k = 0; k < 3; ++k) {
                title_rect_t& src = item->sources[k];
                // Source cells lie edge to edge, stepping by the cell size instead of the pitch,
                // and are not scaled by the screen.
                src.left = SaturateToInt32(static_cast<double>(r.sources[k][0]) +
                                           static_cast<double>(xi) * r.cell_width);
                src.top = SaturateToInt32(static_cast<double>(r.sources[k][1]) +
                                          static_cast<double>(yi) * r.cell_height);
                if (!r.pictures[k].empty() && !IsNone(r.pictures[k])) {
                    item->picture_names[k] = r.pictures[k];
                    item->pictures[k] = LoadTitlePicture(r.pictures[k]);
                    if (!item->pictures[k]) return false;
                    // The source wraps into its picture, keeping its size.
                    const int32_t w = static_cast<int32_t>(item->pictures[k]->width);
                    const int32_t h = static_cast<int32_t>(item->pictures[k]->height);
                    // With cells 64 wide and a picture 128 wide, column 3 starts at 192, which
                    // wraps to 64. The test for zero avoids a division by zero.
                    if (w > 0) src.left %= w;
                    if (h > 0) src.top %= h;
                }
                // Worked out after the wrap; done before it, the right edge would no longer match
                // the left.
                src.right = SaturateToInt32(static_cast<double>(src.left) + r.cell_width);
                src.bottom = SaturateToInt32(static_cast<double>(src.top) + r.cell_height);
            }
            item->script = IsNone(r.script) ? kTitleScript : r.script;
            // A refused script name also costs the item its label.
            item->label = IsNone(r.label) || !plain_script ? std::string() : r.label;
            item->layer = r.layer;
            item->flags = r.flags;
            item->record_id = r.id;
            // Uses find, as operator[] would add an empty entry. Records without tracks leave the
            // pointer null, which AdvanceTracks expects.
            if (const auto found = tracks_of.find(r.id); found != tracks_of.end())
                item->tracks = found->second;
            items.push_back(std::move(item));
        }
    }
    return true;
}

}  // namespace quenlow::system::title
