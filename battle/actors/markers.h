// Actor markers: whether a unit shows on the radar.
//
// A marker shows while its unit is in view (unless concealed or the process-wide
// marker blind is on), while it is remembered, or while the implement's detection
// word has the bit of its kind. Kinds 1 to 6 seen in view are remembered; the
// remembered units are also kept in a set that the battle backup writes under
// "marker" and the restore reads back. Bit 0 of the detection word reveals the whole
// floor on the radar, through `marker_book_t::floor_reveal`, which the screen
// installs. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace quenlow {
class tagged_writer_t;
class tagged_node_t;
}  // namespace quenlow

namespace quenlow::Interface {

class actor_t;

// What the implement object keeps for the markers of its actors.
struct marker_book_t {
    int32_t detection = 0;  // only the low byte is tested
    bool last_floor_reveal = false;
    std::set<int32_t> remembered;
    std::vector<uint8_t> serialized;  // the saved form of `remembered`
    bool serialized_current = false;
    // Reveals (true) or hides (false) the whole floor on the radar and redraws it.
    std::function<void(bool reveal)> floor_reveal;
    // Redraws the radar map.
    std::function<void()> redraw_radar;

    void remember(int32_t unit);
    void forget(int32_t unit);
    // Writes the key "marker" and the saved form into an open object.
    void backup(tagged_writer_t& writer);
    // Reads the "marker" value of a backup document; the remembered set is left empty.
    // A missing or malformed block gives the empty set.
    std::set<int32_t> restore(const tagged_node_t& document);
};

// The bit of the detection word that reveals a kind; -1 for none.
int32_t marker_detection_bit(int32_t kind);
bool& marker_blind();

void evaluate_marker(actor_t& actor, marker_book_t& book);
// Hides the marker until the next evaluation; forgets it unless its kind is 13.
void reset_marker(actor_t& actor, marker_book_t& book);
void conceal_marker(actor_t& actor, marker_book_t& book, const std::weak_ptr<void>& concealer);

}  // namespace quenlow::Interface
