// The battle benchmarks' small fixtures: a battle system that places anything, and
// record and record-table images written as bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/base/system.h"

namespace battle_bench {

namespace battle = quenlow::battle;
namespace stratum = quenlow::stratum;

class BenchSystem : public battle::system_t {
public:
    bool can_place_rect(const stratum::both_edge_t&, const quenlow::info::unitinf_t*) override {
        return true;
    }
    std::shared_ptr<battle::actors::actor_t> find_actor(int32_t) override { return nullptr; }
    int32_t living_chain_count(int32_t) override { return 0; }
};

inline std::string Record(size_t size, const std::vector<std::pair<size_t, int32_t>>& words) {
    std::string bytes(size, '\0');
    for (const auto& [offset, value] : words) std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

// A record table image: "FLD1", the image size, the record size and count, the records.
inline std::string Table(uint32_t record_size, const std::vector<std::string>& records) {
    std::string body;
    for (const auto& r : records) body += r;
    const uint32_t header[3] = {static_cast<uint32_t>(16 + body.size()), record_size,
                                static_cast<uint32_t>(records.size())};
    std::string image = "FLD1";
    image.append(reinterpret_cast<const char*>(header), sizeof header);
    return image + body;
}

}  // namespace battle_bench
