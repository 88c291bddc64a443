// The game data's test bench: a sandbox program folder where record files and
// documents are written as bytes, a capture of the log, and every table and the
// configuration dropped before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "data/btConfig.h"
#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "platform/os/debug_output.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"

namespace quenlow::data_testing {

using LogCapture = testing_support::LogCapture;

// A record of `size` bytes with 32-bit fields at byte offsets.
inline std::string Record(size_t size, std::initializer_list<std::pair<size_t, int32_t>> fields) {
    std::string bytes(size, '\0');
    for (const auto& [offset, value] : fields) std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

// One "btImage" record: id, icon, anchor and source rectangle, picture name.
inline std::string ImageRecord(int32_t id, const float geometry[6], const std::string& name) {
    std::string r(64, '\0');
    const int32_t head[2] = {id, 0};
    std::memcpy(r.data(), head, 8);
    std::memcpy(r.data() + 8, geometry, 24);
    std::memcpy(r.data() + 32, name.data(), std::min<size_t>(name.size(), 31));
    return r;
}

// An "FLD1" image of the records (the recorded size and count as given, or true).
inline std::string Fld1(uint32_t record_size, const std::vector<std::string>& records,
                        int64_t recorded_size = -1) {
    std::string body;
    for (const auto& r : records) body += r;
    std::string image = "FLD1";
    const uint32_t header[3] = {static_cast<uint32_t>(16 + body.size()),
                                recorded_size < 0 ? record_size : static_cast<uint32_t>(recorded_size),
                                static_cast<uint32_t>(records.size())};
    image.append(reinterpret_cast<const char*>(header), sizeof header);
    return image + body;
}

class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFileIdTables();
        reset_record_tables();
        btConfig.reset();
    }
    void TearDown() override {
        reset_record_tables();
        btConfig.reset();
    }
    // "data\<name>.dat" in the program folder.
    void WriteData(const std::string& name, const std::string& bytes) {
        sandbox.WriteFile("program/data/" + name + ".dat", bytes);
    }
    void WriteData(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteData(name, std::string(bytes.begin(), bytes.end()));
    }

    testing_support::Sandbox sandbox;
    LogCapture log;
};

}  // namespace quenlow::data_testing
