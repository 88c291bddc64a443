// The title's extras flags, their scrambled file and the scene menu of an item.
#include "system/title/title_extras.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "olib/file.h"
#include "olib/log.h"
#include "olib/xorshift.h"
#include "scenario/message/message_fonts.h"
#include "scenario/script_api/title_services.h"
#include "scenario/windows/script_window.h"
#include "system/title/title_process.h"

namespace quenlow::system::title {

namespace title_extras_local {

// Keeps the seen flags of the title's extras and lets the player pick a part of an item. SetMeFlag
// and SetFullCompFlag set bits in the shared title tables and append the names to the seen list;
// SaveTitleFlags writes that list, scrambled, to the flag file. OpenExtrasMenu reads the same bits
// to enable its rows, and OnExtrasMenuEvent leaves the chosen row in the one menu record. Bit
// positions follow the order of the parts in an item's name.
constexpr uint32_t kBits = 8;  // parts an item may have: one flag byte
constexpr uint32_t kDisabledRow = 8;
// Stored in the file's first word and also passed to the scrambler; the two must agree or the list
// cannot be restored.
constexpr uint32_t kWrittenMode = 2;

bool IsPlaceholder(const std::string& name) {
    return !name.empty() && name[0] == '*';
}

// Writes the low byte first whatever the host's byte order: 2 becomes 02 00 00 00.
void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bit of the first item holding the name (-1 when none); `item` gets its index.
// `what` names the caller in the line that a ninth part logs.
int32_t FindPart(const std::string& name, const char* what, size_t* item) {
    const scenario::title_tables_t& t = scenario::TitleTables();
    // Stays within the shorter table, so a returned index is valid for both names and flags.
    const size_t count = std::min(t.names.size(), t.flags.size());
    for (size_t i = 0; i < count; ++i) {
        const std::vector<std::string> parts = scenario::TitleItemNames(t.names[i]);
        for (size_t k = 0; k < parts.size(); ++k) {
            // A flag byte has no bit for a ninth part. The rest of this item is given up, but the
            // search goes on with the next item.
            if (k >= kBits) {
                WriteLogLine("Title: %s error: item(\"%s\") fname(\"%s\")", what, t.names[i].c_str(),
                             name.c_str());
                break;
            }
            if (strcasecmp(parts[k].c_str(), name.c_str()) == 0) {
                *item = i;
                return static_cast<int32_t>(k);
            }
        }
    }
    return -1;
}

// Ends each name with a zero byte, so "a" and "bc" take five bytes. Callers append after setting a
// bit that was clear, which keeps repeats out.
void AppendSeen(const std::string& name) {
    std::string& seen = scenario::TitleTables().seen_names;
    seen += name;
    seen += '\0';
}

}  // namespace title_extras_local

bool SetMeFlag(const std::string& name, bool save) {
    using namespace title_extras_local;
    scenario::title_tables_t& t = scenario::TitleTables();
    if (t.names.empty() || name.empty() || IsPlaceholder(name)) return false;
    size_t item = 0;
    const int32_t k = FindPart(name, "SetMeFlag", &item);
    if (k < 0) return false;
    const auto bit = static_cast<uint8_t>(1u << k);
    // A name already seen counts as success but is neither appended nor saved again.
    if ((t.flags[item] & bit) != 0) return true;
    t.flags[item] |= bit;
    AppendSeen(name);
    if (save) SaveTitleFlags();
    return true;
}

bool FindFlag(const std::string& name) {
    using namespace title_extras_local;
    const scenario::title_tables_t& t = scenario::TitleTables();
    if (name.empty() || IsPlaceholder(name)) return false;
    size_t item = 0;
    const int32_t k = FindPart(name, "FindFlag", &item);
    // The shift binds tighter than the mask: flags 5 with k = 2 gives 5 >> 2 = 1, so the bit is
    // set.
    return k >= 0 && (t.flags[item] >> k & 1) != 0;
}

bool SetFullCompFlag(bool save) {
    using namespace title_extras_local;
    scenario::title_tables_t& t = scenario::TitleTables();
    if (t.names.empty()) return false;
    for (size_t i = 0; i < t.names.size(); ++i) {
        // Stopping here, or at a ninth part below, leaves the bits and names already added in
        // memory and skips the save.
        if (i >= t.flags.size()) {
            WriteLogLine("Title: SetFullCompFlag error: %d < %d", static_cast<int>(t.flags.size()),
                         static_cast<int>(i));
            return false;
        }
        const std::vector<std::string> parts = scenario::TitleItemNames(t.names[i]);
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k >= kBits) {
                WriteLogLine("Title: SetFullCompFlag error: item(\"%s\") %d", t.names[i].c_str(), 0);
                return false;
            }
            const auto bit = static_cast<uint8_t>(1u << k);
            if (IsPlaceholder(parts[k]) || (t.flags[i] & bit) != 0) continue;
            t.flags[i] |= bit;
            AppendSeen(parts[k]);
        }
    }
    if (save) SaveTitleFlags();
    return true;
}

bool ScrambleTitleFlags(uint32_t mode, uint32_t seed, uint32_t code, uint8_t* data, size_t size) {
    if (mode == 0) return true;
    if (mode != 1 && mode != 2) return false;
    uint32_t v = seed;
    for (size_t i = 0; i < size / 4; ++i) {
        // The running value is changed at the start of every 256 words: mode 2 inverts it, mode 1
        // makes it 1 if it was zero and 0 otherwise. Mode 2 with seed 0 and code 5 gives
        // 0xFFFFFFFF, then 4 after the wrapping addition, then 9 for the second word.
        if ((i & 0xFF) == 0) v = mode == 2 ? ~v : (v == 0 ? 1u : 0u);
        v += code;
        uint8_t* word = data + 4 * i;
        // The value never depends on the data, so a second pass with the same mode, seed and code
        // undoes the first. Working by bytes fixes the order and needs no alignment.
        for (int b = 0; b < 4; ++b) word[b] ^= static_cast<uint8_t>(v >> (8 * b));
    }
    return true;
}

std::string BuildTitleFlagFile(const std::string& seen, uint32_t seed, uint32_t code) {
    using namespace title_extras_local;
    std::string file;
    PutLe32(file, kWrittenMode);
    PutLe32(file, seed);
    file += seen;
    // The eight header bytes stay plain, since a reader needs the mode and seed to restore the
    // rest. The pointer is taken after the last append, which could have moved the buffer.
    ScrambleTitleFlags(kWrittenMode, seed, code, reinterpret_cast<uint8_t*>(file.data()) + 8, seen.size());
    return file;
}

bool SaveTitleFlags() {
    const scenario::title_tables_t& t = scenario::TitleTables();
    // A scramble code of 0 counts as not set.
    if (t.seen_names.empty() || t.scramble_code == 0 || t.flag_file.empty()) return false;
    const std::string file = BuildTitleFlagFile(t.seen_names, xorshift128_next(), t.scramble_code);
    return WriteBufferSafely(t.flag_file.c_str(), file.data(), static_cast<uint32_t>(file.size()), false) !=
           0;
}

// ---- the scene menu ---------------------------------------------------------------------------

namespace title_extras_local {

// The one window the record owns.
std::unique_ptr<scenario::ScriptWindow>& ExtrasWindow() {
    static std::unique_ptr<scenario::ScriptWindow> window;
    return window;
}

// Compares addresses without touching the window, so a pointer to a window that has left the list
// can be tested.
bool IsLive(const scenario::ScriptWindow* window) {
    const std::vector<scenario::ScriptWindow*>& all = scenario::ScriptWindow::All();
    return window && std::find(all.begin(), all.end(), window) != all.end();
}

}  // namespace title_extras_local

TitleExtrasMenu& ExtrasMenu() {
    static TitleExtrasMenu menu;
    return menu;
}

void TitleExtrasMenu::Close() {
    std::unique_ptr<scenario::ScriptWindow>& owned = title_extras_local::ExtrasWindow();
    // Destroys the window only if the record still points to the owned one and it is in the live
    // list; the fields are reset in either case.
    if (owned.get() == window && title_extras_local::IsLive(window)) owned.reset();
    window = nullptr;
    rows = 0;
    chosen = -1;
}

bool TitleExtrasMenu::IsOpen() const {
    return window && title_extras_local::IsLive(window);
}

void OpenExtrasMenu(int32_t item, const std::vector<std::string>& captions) {
    using namespace title_extras_local;
    scenario::title_tables_t& t = scenario::TitleTables();
    t.extras_item = item;
    if (item < 0 || static_cast<size_t>(item) >= t.names.size()) return;
    const size_t parts = scenario::TitleItemNames(t.names[static_cast<size_t>(item)]).size();
    TitleExtrasMenu& menu = ExtrasMenu();
    if (parts <= 1) {
        // No window is needed: the choice is there at once, as if row 0 had been picked.
        menu.chosen = 0;
        return;
    }
    if (static_cast<size_t>(item) >= t.flags.size()) return;
    ReleaseTitleBalloon();
    // Comes before the part limit, so an item with more than eight parts closes the old menu and
    // opens none.
    menu.Close();
    if (parts > kBits) return;

    auto window = std::make_unique<scenario::ScriptWindow>();
    window->font = scenario::NewMessageFont(scenario::DefaultMessageFontDesc());
    const auto height = static_cast<int32_t>(scenario::BaseTextHeight() * 1.2);
    // On failure the local pointer frees the new window, and the record stays closed.
    if (!window->Open(height, 0x7FFFFFFF, &OnExtrasMenuEvent, nullptr, 0)) return;
    window->flags |= scenario::ScriptWindow::frame_style;
    const uint8_t seen = t.flags[static_cast<size_t>(item)];
    for (size_t k = 0; k < parts; ++k) {
        scenario::CMenuEntry row;
        row.text = k < captions.size() ? captions[k] : std::string();
        row.value = static_cast<int32_t>(k);
        // With seen = 5 and three parts, rows 0 and 2 are enabled and row 1 is grey.
        const bool enabled = (seen >> k & 1) != 0;
        row.flags = enabled ? 0 : kDisabledRow;
        row.colour = static_cast<int32_t>(enabled ? 0xFFFFFFFFu : 0xFF808080u);
        window->AddEntry(row);
    }
    window->Layout();
    // Must come before the move below, which empties the local pointer; Activate therefore goes
    // through the record.
    menu.window = window.get();
    menu.rows = static_cast<uint32_t>(parts);
    ExtrasWindow() = std::move(window);
    menu.window->Activate();
}

int32_t OnExtrasMenuEvent(scenario::ScriptWindow* window, int32_t event, intptr_t row, void*) {
    TitleExtrasMenu& menu = ExtrasMenu();
    switch (event) {
        case 1: {
            if (row < 0) return 1;
            // Read before any Close, which may destroy the window that holds the entries.
            const bool disabled =
                window && static_cast<size_t>(row) < window->entries.size() &&
                (window->entries[static_cast<size_t>(row)].flags & title_extras_local::kDisabledRow);
            if (disabled) {
                PlayTitleSound("se003");
                return 1;
            }
            // Close sets the choice to -1, so the row has to be stored after it.
            menu.Close();
            menu.chosen = static_cast<int32_t>(row);
            PlayTitleSound("se001");
            SwallowTitleButton(true);
            return 1;
        }
        case 2:
            menu.Close();
            PlayTitleSound("se002");
            SwallowTitleButton(false);
            return 1;
        default:
            return 0;
    }
}

}  // namespace quenlow::system::title
