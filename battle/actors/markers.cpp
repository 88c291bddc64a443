/*
 * Decides for one actor at a time whether its marker shows, and keeps the book of remembered units
 * that is saved with the battle. `evaluate_marker` takes the first reason that applies: kind,
 * memory, view, then detection. A sighting writes both the actor's flag and the book, and the book
 * rebuilds its saved bytes only after its set has changed.
 */
#include "battle/actors/markers.h"

#include "battle/actors/actor.h"
#include "olib/tagged_convert.h"
#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"
#include "olib/log.h"

namespace quenlow::Interface {

namespace {

constexpr int32_t kNeverShown = 0;
constexpr int32_t kAlwaysShown = 13;

bool rememberable(int32_t kind) {
    return kind >= 1 && kind <= 6;
}

}  // namespace

// Bit 0 is never returned, as it stands for the floor reveal. Kinds 5 and 6 share bit 6, and 7 to
// 12 share bit 1.
int32_t marker_detection_bit(int32_t kind) {
    switch (kind) {
        case 1: return 2;
        case 2: return 5;
        case 3: return 4;
        case 4: return 3;
        case 5:
        case 6: return 6;
        default: return kind >= 7 && kind <= 12 ? 1 : -1;
    }
}

bool& marker_blind() {
    static bool blind = false;
    return blind;
}

void marker_book_t::remember(int32_t unit) {
    // Only a unit that was not yet in the set makes the saved bytes stale.
    if (remembered.insert(unit).second) serialized_current = false;
}

void marker_book_t::forget(int32_t unit) {
    if (remembered.erase(unit) != 0) serialized_current = false;
}

void marker_book_t::backup(tagged_writer_t& writer) {
    if (!serialized_current) {
        tagged_writer_t array = tagged_writer_t::open_root_array();
        for (int32_t unit : remembered) array.put_int32(unit);
        serialized = array.close_scope();
        serialized_current = true;
    }
    writer.put_string(std::string_view("marker"));
    writer.put_binary(serialized.data(), serialized.size());
}

std::set<int32_t> marker_book_t::restore(const tagged_node_t& document) {
    serialized.clear();
    std::set<int32_t> units;
    if (const tagged_node_t* value = document.find("marker"); value && value->is_scalar()) {
        const tagged_bytes_t bytes = tagged_get_binary(*value);
        if (bytes.ok) serialized.assign(bytes.begin, bytes.end);
    }
    if (!serialized.empty()) {
        tagged_node_t root;
        const uint8_t* cursor = serialized.data();
        tagged_parse(root, cursor, serialized.data() + serialized.size(), false);
        bool bad = !root.is_array();
        for (size_t i = 0; !bad && i < root.size(); ++i) {
            const tagged_result_t<int32_t> unit = tagged_to_int(*root.at(i));
            // One bad entry rejects the whole list: 4, 9, 0 restores nothing, not 4 and 9.
            if (unit.ok && unit.value != 0)
                units.insert(unit.value);
            else
                bad = true;
        }
        if (bad) {
            // Outside input: a block that is not a list of unit ids restores nothing.
            WriteLogLine("marker: the saved block is not a list of unit ids");
            units.clear();
        }
    }
    // The units are only returned; the caller has to remember them again, or the next backup
    // writes an empty list.
    remembered.clear();
    serialized_current = false;
    return units;
}

void evaluate_marker(actor_t& a, marker_book_t& book) {
    const int32_t kind = a.marker_kind;
    if (kind == kNeverShown) {
        a.marker_shown = false;
        return;
    }
    if (kind == kAlwaysShown || a.marker_remembered) {
        a.marker_shown = true;
        return;
    }
    if (a.marker_in_view && !marker_blind()) {
        // Expired entries are dropped from the back only. That is enough, because a live entry
        // anywhere stops the loop and keeps the list from being empty.
        auto& list = a.marker_concealers;
        while (!list.empty() && list.back().expired()) list.pop_back();
        if (list.empty()) {
            a.marker_shown = true;
            if (rememberable(kind)) {
                a.marker_remembered = true;
                book.remember(a.unit);
            }
            return;
        }
    }
    const int32_t bit = marker_detection_bit(kind);
    const uint32_t word = static_cast<uint32_t>(book.detection) & 0xFFu;
    // A concealed marker can still show here. Kind 5 has bit 6, so detection 0x40 shows it, while
    // 0x100 is masked to 0 and shows nothing.
    a.marker_shown = word != 0 && bit >= 0 && (word >> bit & 1u) != 0;
}

void reset_marker(actor_t& a, marker_book_t& book) {
    a.marker_shown = false;
    if (a.marker_kind == kAlwaysShown) {
        // Kind 13 gets the flag on the actor alone; the book is not told, so the unit is not
        // saved.
        a.marker_remembered = true;
    } else if (a.marker_remembered) {
        a.marker_remembered = false;
        book.forget(a.unit);
    }
}

void conceal_marker(actor_t& a, marker_book_t& book, const std::weak_ptr<void>& concealer) {
    if (concealer.expired()) return;
    auto& list = a.marker_concealers;
    while (!list.empty() && list.back().expired()) list.pop_back();
    // The list does not keep the concealer alive: once its owner lets go, the next evaluation in
    // view shows the marker. A marker already remembered stays shown in spite of it.
    list.push_back(concealer);
    evaluate_marker(a, book);
}

}  // namespace quenlow::Interface
