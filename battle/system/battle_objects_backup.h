// The battle objects' part of a backup: every unit and floor object written as an
// object document into one array, and read back with fresh ids, the holds relinked
// from the saved ids to the new ones.
//
// A backup is outside input (a save can be edited): the document is parsed with the
// parser's limits, a document that does not parse or whose entries are not objects
// is refused as a whole with a log line and the battle is left as it was; an object
// whose record is unknown or whose cell lies off the grid is skipped; a direction
// outside 0..7 reads as 4.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "olib/tagged_value.h"
#include "olib/tagged_writer.h"

namespace quenlow::battle {
class system_t;
namespace unit {
class unit_t;
class lower_t;
class object_t;
}  // namespace unit

// One object's keys in an object scope of the array.
void write_object_document(const unit::object_t& object, tagged_writer_t& array);
// The units (in id order) or the floor objects (in index order), each as an object
// scope of the array.
void write_units(const system_t& system, tagged_writer_t& array);
void write_floor_objects(const system_t& system, tagged_writer_t& array);

// The load factories (no registration); null when the record for "race" is missing,
// the cell is off the grid, or the document is no object. With `taken` (the ids this
// restore has given so far) an object keeps its saved id when that is an object id
// not taken yet; otherwise, and without `taken`, it gets a new one.
std::shared_ptr<unit::unit_t> load_unit(system_t& system, const tagged_node_t& document, int32_t& saved_id,
                                        std::set<int32_t>* taken = nullptr);
std::shared_ptr<unit::lower_t> load_floor_object(system_t& system, const tagged_node_t& document,
                                                 std::set<int32_t>* taken = nullptr);

// Replaces the battle's units and floor objects with those of the two arrays (a
// battle's whole backup keeps them under keys of its own); false, nothing changed,
// when either is not an array of objects. `saved_ids`, when given, receives the
// restored objects' saved ids mapped to their new ones.
bool restore_battle_objects(system_t& system, const tagged_node_t* units, const tagged_node_t* lowers,
                            std::map<int32_t, int32_t>* saved_ids = nullptr);

}  // namespace quenlow::battle
