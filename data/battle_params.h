// The battle parameter document "btParam": named parameter sets addressed by
// numeric id, read by the battle actions ("usage-rate", "life", "deliverable" ...).
//
// The document loads on the first lookup and stays until btparam_reset (the
// game-data reset drops it, so the next lookup reads the file again). A missing or
// malformed document answers every id with an empty parameter object, every number
// with the caller's default and every lottery with an empty list. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "data/drop_tables.h"
#include "olib/odlDeserialize.h"

namespace quenlow {

struct btparam_holder_t {
    data_document_t document;
    // Id -> its parameter object (a node of the document).
    std::map<int32_t, const tagged_node_t*> objects;
};

// Reads "data\btParam.dat" into a new holder (empty when missing or malformed).
std::unique_ptr<btparam_holder_t> btparam_load();
// Installs a holder (null: none, the next lookup loads again); the old one is freed.
void btparam_reset(std::unique_ptr<btparam_holder_t> holder);

// The parameter object of an id, or a shared empty object.
const tagged_node_t& btparam_find(int32_t id);
// A numeric member (the first number of an array), else the default.
double btparam_number(const tagged_node_t& object, std::string_view name, double fallback);
// As btparam_number, but an array member is read at the index the function gives
// for its element count: the first number at or after it, or the last element when
// the index is past the end.
using btparam_index_fn = std::function<size_t(size_t element_count)>;
double btparam_number_at(const tagged_node_t& object, std::string_view name, double fallback,
                         const btparam_index_fn& index);
// The weighted ids of "deliverable" element n (the last one when n is past the end).
drop_lottery_t btparam_deliverable_lottery(const tagged_node_t& object, uint32_t n);

}  // namespace quenlow
