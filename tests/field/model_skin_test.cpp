// Models that share one skinned mesh, skinned by the workers during the update of all
// models: each model's pieces read the skin of its own place, and the mesh is left
// with the skin of the last, as skinning each model at once gives.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "field/model.h"
#include "graphics/d3d_object.h"
#include "graphics/mesh_jobs.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/x_writer.h"

namespace model_skin_test {

namespace d3d = platform::d3d;
using quenlow::field::CModel;
using quenlow::field::SSubset;

// The positions of a mesh's vertices, in order.
std::vector<float> Positions(const d3d::Mesh& mesh) {
    std::vector<float> out(size_t{mesh.vertex_count()} * 3);
    for (uint32_t v = 0; v < mesh.vertex_count(); ++v)
        std::memcpy(&out[size_t{v} * 3], mesh.vertices() + size_t{v} * mesh.stride(), 3 * sizeof(float));
    return out;
}

const MeshContainer* SkinnedContainer(const MeshFrame* frame) {
    for (; frame; frame = frame->sibling_frame()) {
        for (const MeshContainer* c = frame->container(); c; c = c->next_container())
            if (c->skin_info && c->mesh) return c;
        if (const MeshContainer* c = SkinnedContainer(frame->child_frame())) return c;
    }
    return nullptr;
}

struct skin_case_t {
    const char* name;
    bool pieces_read_skin;  // the pieces have update callbacks, which read the skinned vertices
};

class SharedSkinTest : public graphics_test::GraphicsTest, public ::testing::WithParamInterface<skin_case_t> {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // Large enough that a worker is still skinning when a reader that did not wait
        // for it looks.
        const std::vector<uint8_t> bytes =
            xwriter::GridModel(32, 32, 4).Write(xwriter::Encoding::Text, false);
        sandbox_.WriteFile("program/mesh/grid.x", std::string(bytes.begin(), bytes.end()));
    }

    // What each model's pieces found in the skinned mesh as it advanced, in order.
    std::vector<std::pair<CModel*, std::vector<float>>> seen;
};

TEST_P(SharedSkinTest, EachModelIsSkinnedAtItsOwnPlaceAsSkinningAtOnceDoes) {
    const bool reads = GetParam().pieces_read_skin;
    const quenlow::field::subset_preparer_t prepare = [&](MeshFrame*, MeshContainer*, SSubset& s) -> HRESULT {
        if (reads)
            s.SetUpdate([this](CModel& model, MeshFrame*, MeshContainer* c, SSubset&, void*, double) {
                seen.emplace_back(&model, Positions(*c->mesh));
            });
        return S_OK;
    };
    // Several models in a row, so that the workers are at one model's skin while the
    // next moves the shared frames.
    std::vector<std::shared_ptr<CModel>> models;
    for (int i = 0; i < 8; ++i) {
        models.push_back(std::make_shared<CModel>());
        ASSERT_EQ(models.back()->Load("mesh\\grid.x", i == 0 ? prepare : nullptr, nullptr, false), S_OK);
        ASSERT_EQ(models.back()->mesh(), models.front()->mesh()) << "not shared";
    }
    ASSERT_EQ(models.front()->mesh()->controller, nullptr);
    const MeshContainer* skinned = SkinnedContainer(models.front()->mesh()->root_frame());
    ASSERT_NE(skinned, nullptr);
    for (int frame = 0; frame < 4; ++frame) {
        // Every model stands somewhere else at every frame.
        for (size_t i = 0; i < models.size(); ++i) {
            d3d::Matrix at;
            d3d::MatrixTranslation(&at, 40.0f * static_cast<float>(i) + static_cast<float>(frame),
                                   0.5f * static_cast<float>(frame), 0);
            models[i]->SetMatrix(at);
        }
        seen.clear();
        quenlow::field::UpdateModels(1.0 / 30, nullptr);
        ASSERT_FALSE(MeshJobsRunning());
        const auto batch = std::move(seen);
        const std::vector<float> batch_left = Positions(*skinned->mesh);
        // Outside a batch each queued skin is done at once.
        ASSERT_EQ(MeshJobBatchDepth(), 0);
        seen.clear();
        for (const auto& model : models)
            ASSERT_EQ(quenlow::field::AdvanceModel(*model, 1.0 / 30, nullptr), S_OK);
        ASSERT_EQ(batch.size(), seen.size());
        for (size_t k = 0; k < seen.size(); ++k) {
            EXPECT_EQ(batch[k].first, seen[k].first);
            EXPECT_TRUE(batch[k].second == seen[k].second)
                << "frame " << frame << ": the pieces of model " << k << " read another skin";
        }
        EXPECT_TRUE(batch_left == Positions(*skinned->mesh)) << "frame " << frame;
    }
    EXPECT_EQ(seen.size(), reads ? models.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(Pieces, SharedSkinTest,
                         ::testing::Values(skin_case_t{"ReadTheSkin", true},
                                           skin_case_t{"LeaveItToTheDraw", false}),
                         [](const ::testing::TestParamInfo<skin_case_t>& info) { return info.param.name; });

}  // namespace model_skin_test
