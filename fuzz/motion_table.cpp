// Motion documents: read into a table, then every part's time resolved against a
// timing record.
#include "battle/act/motion_table.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quenlow::battle::act;
    motion_table_t table;
    read_motion_bytes(table, data, size);
    timing_t timing;
    timing.point1 = 0.25;
    timing.point3 = 0.5;
    timing.point6 = 1.0;
    double sum = 0.0;
    for (const auto& [key, motion] : table)
        for (const auto& channel : motion.channels)
            for (const auto& [group, times] : channel)
                for (const auto& [t, parts] : times)
                    sum += resolve_part_time(timing, group, t) * double(parts.size());
    (void)sum;
    return 0;
}
