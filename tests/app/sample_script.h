// The bytes of a script of the sample game folder, for tests that run it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace app_test {

inline std::string SampleScript(const char* name) {
    std::ifstream in(std::string(QUENLOW_SAMPLE_GAME) + "/script/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace app_test
