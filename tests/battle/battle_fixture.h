// The test bench of the floors and battle units: record files written as bytes into
// a sandbox program folder (through the game data's bench), btRoom records, a
// battle system fake with a placement test and actors, and a message that records
// what is filled into it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/actor.h"
#include "battle/base/bt_message.h"
#include "battle/base/system.h"
#include "olib/xorshift.h"
#include "tests/data/data_fixture.h"

namespace quenlow::battle_testing {

using data_testing::Fld1;
using data_testing::Record;

// A btRoom record: id, then the sixteen layout values in record order.
inline std::string RoomRecord(uint32_t id, const std::vector<int32_t>& values) {
    std::string bytes(68, '\0');
    std::memcpy(bytes.data(), &id, 4);
    for (size_t i = 0; i < values.size() && i < 16; ++i) std::memcpy(bytes.data() + 4 + 4 * i, &values[i], 4);
    return bytes;
}

// The built-in layout values, to be changed field by field.
inline std::vector<int32_t> BuiltInRoomValues() {
    return {5, 5, 1, 1, 2, 2, 9, 9, 10, 10, 13, 13, 6, 6, 21, 15};
}

// Keeps the program-wide generator as it was around a test.
class GlobalStateGuard {
public:
    GlobalStateGuard() : saved_(xorshift128_state()) {}
    ~GlobalStateGuard() { xorshift128_state() = saved_; }

private:
    xorshift128_state_t saved_;
};

class FloorTest : public data_testing::DataTest {
protected:
    void WriteRooms(const std::vector<std::string>& records) { WriteData("btRoom", Fld1(68, records)); }

    GlobalStateGuard state_guard_;
};

// An actor that records what it was asked to do.
class FakeActor : public battle::actors::actor_t {
public:
    void remove_attachment(const std::shared_ptr<void>& attachment) override {
        removed.push_back(attachment);
    }
    void adopt_pending_node(std::shared_ptr<void> node) override { adopted.push_back(std::move(node)); }

    std::vector<std::shared_ptr<void>> removed;
    std::vector<std::shared_ptr<void>> adopted;
};

class FakeSystem : public battle::system_t {
public:
    bool can_place_rect(const stratum::both_edge_t& rect, const info::unitinf_t*) override {
        ++placement_tests;
        return placeable ? placeable(rect) : true;
    }
    std::shared_ptr<battle::actors::actor_t> find_actor(int32_t object_id) override {
        const auto it = actors.find(object_id);
        return it != actors.end() ? it->second : nullptr;
    }

    int32_t living_chain_count(int32_t) override { return living_chain; }

    std::function<bool(const stratum::both_edge_t&)> placeable;
    int32_t living_chain = 0;
    std::map<int32_t, std::shared_ptr<FakeActor>> actors;
    int placement_tests = 0;
};

// A message that records its fills as "kind:colour:text".
class RecordingMessage : public battle::bt_message_t {
public:
    battle::bt_message_t& fill(int32_t kind, const char* text, const char* colour) override {
        fills.push_back(std::to_string(kind) + ":" + (colour ? colour : "-") + ":" + (text ? text : ""));
        return *this;
    }
    battle::bt_message_t& fill_text(int32_t kind, const counted_string_t& text, const char* colour) override {
        return fill(kind, text.c_str(), colour);
    }
    counted_string_t to_narrow() const override { return {}; }

    std::vector<std::string> fills;
};

// A btUnit record image with an id, kind, size and flag word.
inline info::unitinf_t UnitRecord(int32_t id, int32_t kind = 0, int32_t size = 1, uint32_t unit_flags = 0) {
    info::unitinf_t record{};
    record.write_i32(0, id);
    record.write_i32(12, kind);
    record.write_i32(16, size);
    record.write_i32(68, static_cast<int32_t>(unit_flags));
    return record;
}

}  // namespace quenlow::battle_testing
