// Field descriptions: an "_env" text is parsed into a description record, and the
// record's camera limits must come out ordered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "field/field_extend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quenlow::field::SFieldExtend record;
    quenlow::field::CFieldExtend loader(record);
    loader.set_path("fuzz_env.txt");
    loader.LoadFromMemory(data, size);
    if (record.limits.lower[3] > record.limits.upper[3]) std::abort();
    return 0;
}
