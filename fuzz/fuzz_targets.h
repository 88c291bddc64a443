// The fuzz targets linked into the replay program (built without libFuzzer), each
// under its own name, so that one program replays any target's seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz_support {

struct fuzz_target_t {
    const char* name;
    int (*test_one_input)(const uint8_t* data, size_t size);
};

// Every target of fuzz/CMakeLists.txt, in the order it names them.
const std::vector<fuzz_target_t>& FuzzTargets();

}  // namespace fuzz_support
