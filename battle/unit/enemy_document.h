// The enemy's status as a document of its own: the bytes an enemy writes under "npc"
// in a battle backup, and reads back when it is restored.
//
// The document is one array: level, peak level, HP (DBL_MAX: full), a legacy 0, the
// race override, the carried items (null for none, one item's array, or an array
// of an empty string followed by one array per item), the spawn level and the take
// amount (null while unset). A document that ends after its fourth element is the
// older form, whose fourth element names one carried item.
//
// The bytes are outside input (a save can be edited): they are parsed with the
// parser's limits, and a value missing or of the wrong type takes its default.
#pragma once

#include <cstdint>
#include <vector>

namespace quenlow::battle::unit {

struct enemy_status_t;

std::vector<uint8_t> write_enemy_status_document(const enemy_status_t& status);
// Reads the document over the status as it stands (its defaults); experience is
// not in the document and is left to the caller's band clamp.
void read_enemy_status_document(enemy_status_t& status, const std::vector<uint8_t>& bytes);

}  // namespace quenlow::battle::unit
