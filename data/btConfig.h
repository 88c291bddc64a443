// The battle configuration: the rules' tuning constants (level caps, capacities,
// chances, factors), read from the tagged document "data\btConfig.dat" whose root
// array holds one value per config id.
//
// The table loads on first access and checks its layout markers (ids that must
// hold 0xFEEBBEEF, so that values shifted in the file are reported). The persistent
// data's reset frees the values, and the next access loads them again. Every getter
// takes the caller's default for an id the file does not hold. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "olib/any.h"
#include "olib/tagged_value.h"

namespace quenlow {

class config_table_t {
public:
    constexpr explicit config_table_t(const char* table_name) : name(table_name) {}
    config_table_t(const config_table_t&) = delete;
    config_table_t& operator=(const config_table_t&) = delete;

    // Loads when no values are held, then checks the markers.
    void ensure();
    // The value of an id, or null when the id is not below the number of values.
    const any::CAny* find(uint32_t id);
    // The low 32 bits of the value read as an integer; the default when absent.
    int32_t get_int(uint32_t id, int32_t fallback);
    // The value read as a double; the default when absent.
    double get_double(uint32_t id, double fallback);
    // Frees the values; the next access loads again.
    void reset() { values.reset(); }
    bool loaded() const { return values != nullptr; }

    const char* name;
    uint8_t copy_keys = 0;
    uint8_t throw_when_missing = 0;
    std::unique_ptr<std::vector<any::CAny>> values;

private:
    void load();
    void check_markers();
};

extern config_table_t btConfig;

// The ids that must hold the marker 0xFEEBBEEF.
inline constexpr uint32_t config_marker_ids[16] = {70,  84,  89,  99,  109, 127, 137, 143,
                                                   147, 164, 168, 175, 187, 206, 209, 214};
inline constexpr uint32_t kConfigMarker = 0xFEEBBEEFu;

// One element of the document as a table value (null for an unsupported type,
// which is logged with its index).
any::CAny config_value_from_tagged(const tagged_node_t& node, uint32_t index);

// The getters over btConfig.
int32_t config_table_get_int(uint32_t id, int32_t fallback);
double config_table_get_double(uint32_t id, double fallback);

}  // namespace quenlow
