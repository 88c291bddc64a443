// A fake field-model service for the effects that show field meshes: every load makes
// a box map that records how the effect places, advances and freezes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "puppet/field_model.h"

namespace effects_test {

class FakeFieldMap : public puppet::field_map_i {
public:
    FakeFieldMap(const platform::d3d::Vector3& lo, const platform::d3d::Vector3& hi) : lo(lo), hi(hi) {}
    D3DObject* mesh_object() override { return nullptr; }
    void compute_bounding_box(platform::d3d::Vector3* min, platform::d3d::Vector3* max) override {
        *min = lo;
        *max = hi;
    }
    void walk_mesh_containers(const std::function<void(MeshContainer*)>&) override {}
    void set_matrix(const platform::d3d::Matrix& m) override { matrices.push_back(m); }
    void advance(double) override { ++advances; }
    uint8_t model_flags() const override { return flags; }
    void set_model_flags(uint8_t f) override { flags = f; }

    platform::d3d::Vector3 lo, hi;
    std::vector<platform::d3d::Matrix> matrices;
    int advances = 0;
    uint8_t flags = kDrawn | kAnimated;
};

// Loads a new box of the given corners for every path (nothing while `loads` is off);
// holds the last one and notes every one it made and the path it was asked for.
class FakeFieldModels : public puppet::field_model_service_i {
public:
    FakeFieldModels(const platform::d3d::Vector3& lo, const platform::d3d::Vector3& hi) : lo_(lo), hi_(hi) {}
    std::shared_ptr<puppet::field_map_i> find_by_path(const char*) override { return nullptr; }
    std::shared_ptr<puppet::field_map_i> load(const char* path) override {
        if (!loads) return nullptr;
        last = std::make_shared<FakeFieldMap>(lo_, hi_);
        made.push_back(last);
        paths.emplace_back(path ? path : "");
        return last;
    }

    bool loads = true;
    std::shared_ptr<FakeFieldMap> last;
    std::vector<std::weak_ptr<FakeFieldMap>> made;
    std::vector<std::string> paths;

private:
    platform::d3d::Vector3 lo_, hi_;
};

}  // namespace effects_test
