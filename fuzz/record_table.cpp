// Record files ("FLD0"/"FLD1" and bare arrays): validated for a few record sizes,
// then loaded as the game's unit, skill and floor tables (which sort their records
// when they load), whose lookups run.
#include <cstddef>
#include <cstdint>

#include "data/record_tables.h"
#include "fuzz/fuzz_support.h"
#include "olib/odlFLD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint32_t element : {1u, 4u, 12u, 64u, 1000u}) {
        const quenlow::fld_records_t records = quenlow::fld_read_records(data, data + size, "fuzz", element);
        volatile uint8_t sink = 0;
        if (records.first != nullptr && records.count > 0)
            sink = records.first[size_t{records.count} * element - 1];  // the last byte is inside
        (void)sink;
    }
    fuzz_support::Folders();
    for (const char* name :
         {"program/data/btUnit.dat", "program/data/btSkill.dat", "program/data/btFloor.dat"})
        fuzz_support::WriteFile(name, data, size);
    quenlow::reset_record_tables();
    const int32_t id = size >= 4 ? static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                                        static_cast<uint32_t>(data[3]) << 24)
                                 : 0;
    quenlow::find_unitinf(id);
    quenlow::find_skillinf(&id);
    quenlow::find_skillinf_by_value(id);
    quenlow::find_floorinf(id);
    quenlow::reset_record_tables();
    return 0;
}
