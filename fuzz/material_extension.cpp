// Mesh material extensions: the text beside a mesh is parsed into material
// entries, which are looked up by name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "field/xfile_extend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quenlow::field::CXFileExtend loader;
    loader.set_path("fuzz.txt");
    loader.LoadFromMemory(data, size);
    for (const auto& entry : loader.entries) {
        if (entry.layer < 0 || entry.layer > 15 || entry.frames.size() > loader.kMaxFrames) std::abort();
        if (loader.FindEntry(entry.kind, entry.name.c_str()) == nullptr) std::abort();
    }
    return 0;
}
