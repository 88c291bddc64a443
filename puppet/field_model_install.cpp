/*
 * Loads field maps by path and shares them through a case-blind table of weak handles. A lookup
 * finds a map only while someone still holds it; a load makes a fresh map and records it for later
 * lookups. A wrapped map may have no model, so its methods check for one and then do nothing or
 * return null or 0. Callers reach the service through a global pointer, which has to be installed
 * first.
 */
#include "puppet/field_model_install.h"

#include <strings.h>

#include <map>
#include <memory>
#include <string>

#include "field/field_map.h"
#include "field/xfile_extend.h"
#include "graphics/d3d_object.h"

namespace puppet {

namespace field_model_install_local {

namespace field = quenlow::field;

class installed_map_t : public field_map_i {
public:
    std::unique_ptr<field::CFieldMap> map = std::make_unique<field::CFieldMap>();

    D3DObject* mesh_object() override { return model() ? model()->mesh() : nullptr; }
    void compute_bounding_box(platform::d3d::Vector3* min, platform::d3d::Vector3* max) override {
        D3DObject* mesh = mesh_object();
        if (!mesh) return;
        // The frames must follow the model's current world matrix before the vertices are
        // measured; the zero step adds no animation time. The corners are only widened, so the
        // caller has to give them starting values.
        mesh->world_matrix = model()->World();
        mesh->flags |= D3DObject::kFramesChanged;
        mesh->UpdateTransform(0.0);
        field::ComputeBoundingBoxMesh(mesh, mesh->root_frame(), min, max);
    }
    void walk_mesh_containers(const std::function<void(MeshContainer*)>& visit) override {
        if (D3DObject* mesh = mesh_object()) walk(mesh->root_frame(), visit);
    }
    void set_matrix(const platform::d3d::Matrix& matrix) override {
        if (model()) model()->SetMatrix(matrix);
    }
    void advance(double step) override {
        if (model() && (model()->flags() & field::CModel::kAnimated) != 0)
            field::AdvanceModel(*model(), step, nullptr);
    }
    uint8_t model_flags() const override { return model() ? model()->flags() : 0; }
    void set_model_flags(uint8_t flags) override {
        if (model()) model()->SetFlags(flags);
    }
    field::CModel* model() const { return map->model().get(); }

private:
    // Siblings are walked in a loop and children by recursion, so the stack grows with the depth
    // of the tree, not its width.
    static void walk(MeshFrame* frame, const std::function<void(MeshContainer*)>& visit) {
        for (MeshFrame* f = frame; f; f = f->sibling_frame()) {
            for (MeshContainer* c = f->container(); c; c = c->next_container()) visit(c);
            walk(f->child_frame(), visit);
        }
    }
};

struct case_blind_t {
    bool operator()(const std::string& a, const std::string& b) const {
        // Neither of "A.x" and "a.X" is less than the other, so both spellings share one entry.
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

class service_t : public field_model_service_i {
public:
    std::shared_ptr<field_map_i> find_by_path(const char* path) override {
        if (!path) return nullptr;
        const auto found = loaded_.find(path);
        if (found == loaded_.end()) return nullptr;
        std::shared_ptr<field_map_i> map = found->second.lock();
        if (!map) loaded_.erase(found);
        return map;
    }
    std::shared_ptr<field_map_i> load(const char* path) override {
        if (!path) return nullptr;
        auto map = std::make_shared<installed_map_t>();
        const std::unique_ptr<field::CXFileExtend> extension = field::LoadMaterialExtension(path);
        if (!map->map->Load(path, extension.get(), nullptr, nullptr, false)) return nullptr;
        // Replaces an entry of the same path: holders of the earlier map keep it, but lookups now
        // find this one. A failed load returns earlier and leaves the table as it was.
        loaded_[path] = map;
        return map;
    }

private:
    std::map<std::string, std::weak_ptr<field_map_i>, case_blind_t> loaded_;
};

}  // namespace field_model_install_local

void install_field_model_service() {
    // Static, so the global pointer stays valid after the return, and a second call installs the
    // same service with its table intact.
    static field_model_install_local::service_t service;
    field_model_service = &service;
}

void place_field_map(field_map_i& map, const platform::d3d::Matrix& matrix) {
    map.set_matrix(matrix);
}

}  // namespace puppet
