#include "field/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "field/subset_draw.h"
#include "graphics/d3d_app.h"
#include "graphics/d3d_object.h"
#include "tests/field/field_mesh.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/x_writer.h"

namespace model_test {

namespace d3d = platform::d3d;
using quenlow::field::CModel;
using quenlow::field::SSubset;

class FieldModelTest : public graphics_test::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // Two quads: material 0 on the left, material 1 on the right.
        sandbox_.WriteFile("program/mesh/pair.x", field_test::QuadMesh({{-2, -1, 0, 1, 0, 1, 0, 0, ""},
                                                                        {0, -1, 2, 1, 0, 0, 1, 0, ""}}));
        D3D_SetView({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
        D3D_SetProjection(0.8f, 4.0f / 3.0f, 1.0f, 100.0f);
    }

    // Layer of material i is layers[i]; every subset records its draws.
    quenlow::field::subset_preparer_t Preparer(std::vector<int32_t> layers) {
        return [this, layers](MeshFrame*, MeshContainer*, SSubset& s) -> HRESULT {
            s.layer = s.attribute < layers.size() ? layers[s.attribute] : 0;
            s.draw = [this](CModel& m, MeshFrame*, MeshContainer*, SSubset& subset, void*) {
                drawn.emplace_back(&m, subset.layer);
                return true;
            };
            return S_OK;
        };
    }

    std::shared_ptr<CModel> Place(const quenlow::field::subset_preparer_t& prepare, float z,
                                  bool private_copy) {
        auto model = std::make_shared<CModel>();
        d3d::Matrix at;
        d3d::MatrixTranslation(&at, 0, 0, z);
        EXPECT_EQ(model->Load("mesh\\pair.x", prepare, nullptr, private_copy), S_OK);
        model->SetMatrix(at);
        return model;
    }

    // A model of its own mesh whose pieces run `on_update` as it advances.
    std::shared_ptr<CModel> Walked(std::function<void()> on_update);

    std::vector<std::pair<CModel*, int32_t>> drawn;
};

TEST_F(FieldModelTest, ModelsShareTheirMeshUnlessPrivate) {
    auto a = Place(Preparer({0, 0}), 0, false);
    auto b = Place(Preparer({0, 0}), 0, false);
    auto c = Place(Preparer({0, 0}), 0, true);
    ASSERT_NE(a->mesh(), nullptr);
    EXPECT_EQ(a->mesh(), b->mesh());
    EXPECT_NE(a->mesh(), c->mesh());
    EXPECT_EQ(quenlow::field::FieldModels().size(), 3u);
    auto missing = std::make_shared<CModel>();
    EXPECT_TRUE(d3d::Failed(missing->Load("mesh\\none.x", nullptr, nullptr, false)));
    EXPECT_EQ(missing->mesh(), nullptr);
    EXPECT_EQ(quenlow::field::DrawModels(1, quenlow::field::kAllLayers, ~0u, nullptr), S_OK);
    b.reset();
    EXPECT_EQ(quenlow::field::FieldModels().size(), 3u);  // a, c and the empty one
}

TEST_F(FieldModelTest, LayersRunAcrossModelsLowestFirst) {
    auto a = Place(Preparer({0, 3}), 0, false);
    auto b = Place(nullptr, 5, false);  // shares a's mesh and its subsets
    auto hidden = Place(nullptr, 2, false);
    hidden->SetFlags(hidden->flags() & static_cast<uint8_t>(~CModel::kVisible));
    EXPECT_EQ(quenlow::field::HighestLayer(1), 3);
    EXPECT_EQ(quenlow::field::HighestLayer(9), -1);
    std::vector<int32_t> hooked;
    a->hook = [&](CModel&, int32_t before, int32_t, int32_t layer, uint32_t, void*) {
        if (before) hooked.push_back(layer);
        return 0;
    };
    ASSERT_EQ(quenlow::field::DrawModels(1, quenlow::field::kAllLayers, ~0u, nullptr), S_OK);
    const std::vector<std::pair<CModel*, int32_t>> expected = {
        {a.get(), 0}, {b.get(), 0}, {a.get(), 3}, {b.get(), 3}};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(hooked, (std::vector<int32_t>{0, 1, 2, 3}));
    drawn.clear();
    // A subset of another kind or blend mode is not drawn; a hook can skip a model.
    quenlow::field::DrawModels(1, 3, 0x8, nullptr);
    quenlow::field::DrawModels(9, quenlow::field::kAllLayers, ~0u, nullptr);
    b->hook = [](CModel&, int32_t, int32_t, int32_t, uint32_t, void*) { return 1; };
    quenlow::field::DrawModels(1, 3, ~0u, nullptr);
    EXPECT_EQ(drawn, (std::vector<std::pair<CModel*, int32_t>>{{a.get(), 3}}));
}

// A model's visibility is not kept from an earlier layer past a hook: the hook may
// move a model out of view, which is then not drawn at the layers after it.
TEST_F(FieldModelTest, AHookThatMovesAModelAsideIsHeardAtTheNextLayer) {
    auto a = Place(Preparer({0, 3}), 0, false);
    auto b = Place(nullptr, 5, false);
    a->hook = [&](CModel&, int32_t before, int32_t, int32_t layer, uint32_t, void*) {
        if (before && layer == 3) {
            d3d::Matrix aside;
            d3d::MatrixTranslation(&aside, 500, 0, 5);
            b->SetMatrix(aside);
        }
        return 0;
    };
    ASSERT_EQ(quenlow::field::DrawModels(1, quenlow::field::kAllLayers, ~0u, nullptr), S_OK);
    const std::vector<std::pair<CModel*, int32_t>> expected = {{a.get(), 0}, {b.get(), 0}, {a.get(), 3}};
    EXPECT_EQ(drawn, expected);
}

TEST_F(FieldModelTest, SortedDrawsLayerByLayerFarToNear) {
    auto near_model = Place(Preparer({1, 0}), 0, false);
    auto far_model = Place(nullptr, 20, false);
    auto middle = Place(nullptr, 10, false);
    auto hidden = Place(nullptr, 15, false);
    hidden->SetFlags(hidden->flags() & static_cast<uint8_t>(~CModel::kVisible));
    ASSERT_EQ(quenlow::field::DrawSorted(1, quenlow::field::kAllLayers, ~0u, nullptr), S_OK);
    const std::vector<std::pair<CModel*, int32_t>> expected = {{far_model.get(), 0},  {middle.get(), 0},
                                                               {near_model.get(), 0}, {far_model.get(), 1},
                                                               {middle.get(), 1},     {near_model.get(), 1}};
    EXPECT_EQ(drawn, expected);
}

// A model is seen by the sphere around its mesh's box, wherever the mesh's origin
// lies: a quad built 40 units to the right of its origin is off screen where it stands,
// and on screen when its model is moved back by those 40 units.
TEST_F(FieldModelTest, AModelIsSeenByTheSphereAroundItsBoxNotByItsOrigin) {
    sandbox_.WriteFile("program/mesh/aside.x", field_test::QuadMesh({{40, -1, 42, 1, 0, 1, 1, 1, ""}}));
    struct row_t {
        float x;
        bool seen;
    };
    for (const row_t& row : {row_t{0, false}, row_t{-41, true}, row_t{-80, false}}) {
        SCOPED_TRACE(row.x);
        auto model = std::make_shared<CModel>();
        ASSERT_EQ(model->Load("mesh\\aside.x", Preparer({0}), nullptr, true), S_OK);
        d3d::Matrix at;
        d3d::MatrixTranslation(&at, row.x, 0, 0);
        model->SetMatrix(at);
        EXPECT_EQ(quenlow::field::IsModelVisible(*model), row.seen);
        drawn.clear();
        ASSERT_EQ(quenlow::field::DrawModels(1, quenlow::field::kAllLayers, ~0u, nullptr), S_OK);
        EXPECT_EQ(drawn.size(), row.seen ? 1u : 0u);
    }
}

// A model's answer that the fade's ray passes clear of its mesh goes with the mesh: a
// mesh loaded next, which the ray meets, is found met, also where the allocator puts
// it at the address of the one let go (as the optimised build's does; the sanitized
// build's never reuses one at once, and the answer must be the same there).
TEST_F(FieldModelTest, ARayClearOfAMeshLetGoIsNotTakenForItsSuccessor) {
    sandbox_.WriteFile("program/mesh/aside.x", field_test::QuadMesh({{40, -1, 42, 1, 0, 1, 1, 1, ""}}));
    sandbox_.WriteFile("program/mesh/between.x", field_test::QuadMesh({{-1, -1, 1, 1, -5, 1, 1, 1, ""}}));
    const auto box = [](const CModel& model) {
        const quenlow::field::SMeshLayers* layers = quenlow::field::MeshLayers(model.mesh());
        return std::make_pair(layers->minimum, layers->maximum);
    };
    auto model = std::make_shared<CModel>();
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(model->Load("mesh\\aside.x", nullptr, nullptr, true), S_OK);
        const auto [lo, hi] = box(*model);
        ASSERT_TRUE(model->FadeRaysClearOfMesh(quenlow::field::FadeRays(), lo, hi));
        const D3DObject* let_go = model->mesh();
        ASSERT_EQ(model->Load("mesh\\between.x", nullptr, nullptr, true), S_OK);
        const auto [near_lo, near_hi] = box(*model);
        EXPECT_FALSE(model->FadeRaysClearOfMesh(quenlow::field::FadeRays(), near_lo, near_hi));
        if (model->mesh() == let_go) break;  // the case the answer could have outlived its mesh
    }
}

// The answers a model keeps of the fade's rays, per figure, are those found afresh
// while the figures come, go, move, change places in the list or are refilled alike,
// and while the model and the eye move.
TEST_F(FieldModelTest, TheFadeRaysAnswersKeptPerFigureAreThoseFoundAfresh) {
    namespace field = quenlow::field;
    sandbox_.WriteFile("program/mesh/aside.x", field_test::QuadMesh({{40, -1, 42, 1, 0, 1, 1, 1, ""}}));
    auto model = std::make_shared<CModel>();
    ASSERT_EQ(model->Load("mesh\\aside.x", nullptr, nullptr, true), S_OK);
    const field::SMeshLayers* layers = field::MeshLayers(model->mesh());
    // Each ray tested against the whole mesh's box where the model stands.
    const auto afresh = [&] {
        const float lo[3] = {layers->minimum.x, layers->minimum.y, layers->minimum.z};
        const float hi[3] = {layers->maximum.x, layers->maximum.y, layers->maximum.z};
        for (size_t ray = 0; ray < field::FadeRayCount(); ++ray)
            if (!field::RayClearOfBox(field::FadeRayStart(ray), g_d3d_app->eye, model->World(), lo, hi))
                return false;
        return true;
    };
    d3d::Matrix home, moved;
    d3d::MatrixTranslation(&home, 0, 0, 0);
    d3d::MatrixTranslation(&moved, -41, 0, 0);  // the quad across the focus's ray
    const d3d::Vector3 far{41, 0, 10}, behind{41, 0, 0.1f}, other{-30, 0, 5};
    struct step_t {
        const char* what;
        std::vector<d3d::Vector3> figures;
        const d3d::Matrix* place;
        bool clear;
    };
    const step_t steps[] = {
        {"the focus alone", {}, &home, true},
        {"a figure whose ray passes", {far}, &home, true},
        {"a figure behind the quad joins", {far, behind}, &home, false},
        {"the two change places", {behind, far}, &home, false},
        {"the one behind steps out", {far, other}, &home, true},
        {"and back in", {far, behind}, &home, false},
        {"the list refilled alike", {far, behind}, &home, false},
        {"it leaves", {far}, &home, true},
        {"the model moves across the focus's ray", {far}, &moved, false},
        {"and back", {far}, &home, true},
        {"every figure goes", {}, &home, true},
    };
    for (const step_t& step : steps) {
        SCOPED_TRACE(step.what);
        field::FadeFigures() = step.figures;
        model->SetMatrix(*step.place);
        EXPECT_EQ(afresh(), step.clear);
        EXPECT_EQ(model->FadeRaysClearOfMesh(quenlow::field::FadeRays(), layers->minimum, layers->maximum),
                  step.clear);
    }
    // The eye moves: the figure whose ray passed now looks through the quad.
    field::FadeFigures() = {far};
    ASSERT_TRUE(model->FadeRaysClearOfMesh(quenlow::field::FadeRays(), layers->minimum, layers->maximum));
    D3D_SetView({41, 0, -10}, {0, 0, 0}, {0, 1, 0});
    EXPECT_FALSE(afresh());
    EXPECT_FALSE(model->FadeRaysClearOfMesh(quenlow::field::FadeRays(), layers->minimum, layers->maximum));
    field::FadeFigures().clear();
}

// The walk of a model's mesh follows its subsets' callbacks whenever they are set: a
// callback given after the mesh was loaded (and found still) runs at the next update.
TEST_F(FieldModelTest, ACallbackSetAfterLoadingRunsAtTheNextUpdate) {
    auto model = Place(Preparer({0, 0}), 0, false);
    quenlow::field::UpdateModels(0.1, nullptr);
    MeshContainer* container = model->mesh()->root_frame()->container();
    if (!container) container = model->mesh()->root_frame()->child_frame()->container();
    ASSERT_NE(container, nullptr);
    SSubset& s = quenlow::field::SubsetTable(container)->subsets[0];
    int runs = 0;
    s.SetUpdate([&](CModel&, MeshFrame*, MeshContainer*, SSubset&, void*, double) { ++runs; });
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(runs, 1);
    s.SetUpdate(nullptr);
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(runs, 1);
}

// A callback that one model's update gives a shared mesh runs in that same update for
// the models of the mesh after it in the list, and from the next on for all of them.
TEST_F(FieldModelTest, ACallbackSetDuringAnUpdateRunsForTheLaterModelsOfItsMesh) {
    sandbox_.WriteFile("program/mesh/setter.x", field_test::QuadMesh({{-1, -1, 1, 1, 0, 1, 1, 1, ""}}));
    auto before = Place(Preparer({0, 0}), 0, false);
    auto also_before = Place(nullptr, 1, false);
    MeshContainer* container = before->mesh()->root_frame()->container();
    if (!container) container = before->mesh()->root_frame()->child_frame()->container();
    ASSERT_NE(container, nullptr);
    SSubset& shared = quenlow::field::SubsetTable(container)->subsets[0];
    std::vector<CModel*> ran;
    bool given = false;
    auto setter = std::make_shared<CModel>();
    ASSERT_EQ(setter->Load(
                  "mesh\\setter.x",
                  [&](MeshFrame*, MeshContainer*, SSubset& s) -> HRESULT {
                      s.SetUpdate([&](CModel&, MeshFrame*, MeshContainer*, SSubset&, void*, double) {
                          if (given) return;
                          given = true;
                          shared.SetUpdate([&](CModel& model, MeshFrame*, MeshContainer*, SSubset&, void*,
                                               double) { ran.push_back(&model); });
                      });
                      return S_OK;
                  },
                  nullptr, false),
              S_OK);
    auto after = Place(nullptr, 2, false);
    auto also_after = Place(nullptr, 3, false);
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(ran, (std::vector<CModel*>{after.get(), also_after.get()}));
    ran.clear();
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(ran, (std::vector<CModel*>{before.get(), also_before.get(), after.get(), also_after.get()}));
}

TEST_F(FieldModelTest, AdvanceMovesTimeAndCallsUpdates) {
    std::vector<double> steps;
    auto model = Place(
        [&](MeshFrame*, MeshContainer*, SSubset& s) -> HRESULT {
            if (s.attribute == 0)
                s.SetUpdate([&](CModel&, MeshFrame*, MeshContainer*, SSubset&, void*, double step) {
                    steps.push_back(step);
                });
            return S_OK;
        },
        0, false);
    auto global = Place(nullptr, 0, true);
    global->SetFlags(global->flags() | CModel::kGlobalTime);
    const double start = quenlow::field::FieldTime();
    quenlow::field::UpdateModels(0.5, nullptr);
    EXPECT_DOUBLE_EQ(model->time(), 0.5);
    EXPECT_DOUBLE_EQ(global->time(), start + 0.5);
    EXPECT_EQ(steps, (std::vector<double>{0.5}));
    model->SetFlags(model->flags() & static_cast<uint8_t>(~CModel::kAnimated));
    quenlow::field::UpdateModels(0.5, nullptr);
    EXPECT_DOUBLE_EQ(model->time(), 0.5);
}

TEST_F(FieldModelTest, BoundingBoxOfTheMeshInWorldSpace) {
    auto model = Place(nullptr, 0, false);
    const quenlow::field::SMeshLayers* layers = quenlow::field::MeshLayers(model->mesh());
    ASSERT_NE(layers, nullptr);
    EXPECT_FLOAT_EQ(layers->minimum.x, -2.0f);
    EXPECT_FLOAT_EQ(layers->maximum.y, 1.0f);
    EXPECT_NEAR(layers->radius, std::sqrt(5.0f), 1e-5f);
    d3d::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    ASSERT_EQ(quenlow::field::ComputeBoundingBoxMesh(model->mesh(), model->mesh()->root_frame(), &lo, &hi),
              S_OK);
    EXPECT_FLOAT_EQ(lo.x, -2.0f);
    EXPECT_FLOAT_EQ(hi.x, 2.0f);
}

// A quad in frame Outer (doubled and moved 10 along x) and a triangle in its child
// Inner (moved 5 up before Outer doubles it), both flat at y = 0 in their own frames.
const char* const kFramedMesh = R"(xof 0303txt 0032
Frame Outer {
 FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 10,0,0,1;; }
 Mesh Quad {
  4; 0;0;0;, 0;0;1;, 1;0;1;, 1;0;0;;
  2; 3;0,1,2;, 3;0,2,3;;
  MeshMaterialList { 1; 2; 0,0;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } }
 }
 Frame Inner {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;; }
  Mesh Tri {
   3; 0;0;0;, 0;0;1;, 1;0;0;;
   1; 3;0,1,2;;
   MeshMaterialList { 1; 1; 0;; Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } }
  }
 }
}
)";

std::shared_ptr<CModel> FieldModelTest::Walked(std::function<void()> on_update) {
    sandbox_.WriteFile("program/mesh/walked.x", kFramedMesh);
    auto model = std::make_shared<CModel>();
    EXPECT_EQ(model->Load(
                  "mesh\\walked.x",
                  [on_update](MeshFrame*, MeshContainer*, SSubset& s) -> HRESULT {
                      s.SetUpdate([on_update](CModel&, MeshFrame*, MeshContainer*, SSubset&, void*, double) {
                          on_update();
                      });
                      return S_OK;
                  },
                  nullptr, false),
              S_OK);
    return model;
}

// The box takes every container through its frames and the model's place: the quad
// spans x 10..12, z 0..2 doubled and moved, the triangle rides 10 up, and the model
// stands 3 along z.
TEST_F(FieldModelTest, BoundingBoxFollowsTheFramesAndThePlace) {
    sandbox_.WriteFile("program/mesh/framed.x", kFramedMesh);
    auto model = std::make_shared<CModel>();
    ASSERT_EQ(model->Load("mesh\\framed.x", nullptr, nullptr, false), S_OK);
    d3d::Matrix at;
    d3d::MatrixTranslation(&at, 0, 0, 3);
    model->SetMatrix(at);
    D3DObject* mesh = model->mesh();
    ASSERT_NE(mesh, nullptr);
    mesh->world_matrix = model->World();
    mesh->flags |= D3DObject::kFramesChanged;
    mesh->UpdateTransform(0.0);
    d3d::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    ASSERT_EQ(quenlow::field::ComputeBoundingBoxMesh(mesh, mesh->root_frame(), &lo, &hi), S_OK);
    EXPECT_FLOAT_EQ(lo.x, 10);
    EXPECT_FLOAT_EQ(hi.x, 12);
    EXPECT_FLOAT_EQ(lo.y, 0);
    EXPECT_FLOAT_EQ(hi.y, 10);
    EXPECT_FLOAT_EQ(lo.z, 3);
    EXPECT_FLOAT_EQ(hi.z, 5);
    // An open box only widens.
    d3d::Vector3 wide_lo{-1, -1, -1}, wide_hi{20, 20, 20};
    ASSERT_EQ(quenlow::field::ComputeBoundingBoxMesh(mesh, mesh->root_frame(), &wide_lo, &wide_hi), S_OK);
    EXPECT_FLOAT_EQ(wide_lo.x, -1);
    EXPECT_FLOAT_EQ(wide_hi.y, 20);
}

// An update recombines a model's frame matrices only where something changed: a
// model that stands still keeps them (a mark written into one stays), one that moves
// or animates gets them made again, and a subset whose update callback changes its
// layer still moves the layer table.
TEST_F(FieldModelTest, AnUpdateRecombinesOnlyWhatMovedOrAnimated) {
    sandbox_.WriteFile("program/mesh/framed.x", kFramedMesh);
    auto still = std::make_shared<CModel>();
    ASSERT_EQ(still->Load("mesh\\framed.x", nullptr, nullptr, false), S_OK);
    D3DObject* framed = still->mesh();
    MeshFrame* inner = framed->root_frame()->child_frame();
    ASSERT_NE(inner, nullptr);
    // What a draw does: the mesh placed at the model, its frames brought up to date.
    const auto placed = [](CModel& model) -> const MeshFrame& {
        model.mesh()->world_matrix = model.World();
        model.mesh()->UpdateTransform(0.0);
        return *model.mesh()->root_frame()->child_frame();
    };
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_FLOAT_EQ(placed(*still).combined.m[3][1], 10.0f);  // Inner rides 5 up, doubled
    inner->combined.m[0][3] = 42.0f;                          // the mark
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_FLOAT_EQ(placed(*still).combined.m[0][3], 42.0f) << "a still model is recombined";

    // The model moves: its child frame follows.
    d3d::Matrix at;
    d3d::MatrixTranslation(&at, 0, 0, 7);
    still->SetMatrix(at);
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_FLOAT_EQ(placed(*still).combined.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(placed(*still).combined.m[3][2], 7.0f);

    // An animated child frame is recombined as it moves, the model standing still.
    const auto bytes = xwriter::SampleModel().Write(xwriter::Encoding::Text, false);
    sandbox_.WriteFile("program/mesh/walker.x", std::string(bytes.begin(), bytes.end()));
    auto walker = std::make_shared<CModel>();
    ASSERT_EQ(walker->Load("mesh\\walker.x", nullptr, nullptr, false), S_OK);
    ASSERT_NE(walker->mesh()->controller, nullptr);
    ASSERT_EQ(walker->mesh()->SetAnimation(walker->mesh()->FindAnimation("Walk"), 0.0), S_OK);
    quenlow::field::UpdateModels(0.25, nullptr);
    MeshFrame* arm = walker->mesh()->root_frame()->child_frame();
    ASSERT_NE(arm, nullptr);
    arm->combined.m[0][3] = 42.0f;
    quenlow::field::UpdateModels(0.25, nullptr);
    EXPECT_FLOAT_EQ(arm->combined.m[0][3], 0.0f);
    EXPECT_NEAR(arm->combined.m[3][1], 0.5f, 1e-5f);

    // A subset's update callback lifts its layer: the table follows at the end of the update.
    sandbox_.WriteFile("program/mesh/rising.x", kFramedMesh);
    auto rising = std::make_shared<CModel>();
    ASSERT_EQ(rising->Load(
                  "mesh\\rising.x",
                  [](MeshFrame*, MeshContainer*, SSubset& s) -> HRESULT {
                      s.blend = 5;
                      s.SetUpdate([](CModel&, MeshFrame*, MeshContainer*, SSubset& subset, void*, double) {
                          subset.layer = 6;
                      });
                      return S_OK;
                  },
                  nullptr, false),
              S_OK);
    EXPECT_EQ(quenlow::field::HighestLayer(5), 0);
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(quenlow::field::HighestLayer(5), 6);
    // The model takes another mesh: the layers of the one it let go leave the table.
    ASSERT_EQ(rising->Load("mesh\\framed.x", nullptr, nullptr, false), S_OK);
    quenlow::field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(quenlow::field::HighestLayer(5), -1);
}

// Still models only move their time, and each shared mesh is left placed at the last
// of them that holds it: also when a model's update takes that one away (it goes, or
// loads another mesh) after it was found still.
TEST_F(FieldModelTest, AStillMeshIsLeftAtTheLastOfItsModelsThatStillHoldsIt) {
    namespace field = quenlow::field;
    enum class Then { kNothing, kGoes, kLoadsAnother };
    for (const Then then : {Then::kNothing, Then::kGoes, Then::kLoadsAnother}) {
        const auto preparer = Preparer({0, 0});
        std::shared_ptr<CModel> first = Place(preparer, 1, false), second = Place(preparer, 2, false),
                                last = Place(preparer, 3, false);
        D3DObject* shared = first->mesh();
        ASSERT_EQ(last->mesh(), shared);
        // Walked after the three: its update takes the last one away.
        const auto walked = Walked([&] {
            if (then == Then::kGoes) last.reset();
            if (then == Then::kLoadsAnother && last) last->Load("mesh\\walked.x", nullptr, nullptr, false);
        });
        first->SetMatrix(first->Local());  // the mesh stands at the first
        ASSERT_EQ(shared->world_matrix.m[3][2], 1.0f);
        field::UpdateModels(0.5, nullptr);
        EXPECT_EQ(shared->world_matrix.m[3][2], then == Then::kNothing ? 3.0f : 2.0f) << int(then);
        EXPECT_EQ(first->time(), 0.5) << int(then);
        EXPECT_EQ(second->time(), 0.5) << int(then);
    }
}

// A model that does not advance is none of the still models their mesh is left at,
// even among them, when the last of those goes during the update.
TEST_F(FieldModelTest, AStillMeshIsNotLeftAtAModelThatDoesNotAdvance) {
    namespace field = quenlow::field;
    const auto preparer = Preparer({0, 0});
    std::shared_ptr<CModel> first = Place(preparer, 1, false), idle = Place(preparer, 5, false),
                            last = Place(preparer, 3, false);
    idle->SetFlags(idle->flags() & static_cast<uint8_t>(~CModel::kAnimated));
    const auto walked = Walked([&] { last.reset(); });
    field::UpdateModels(0.5, nullptr);
    EXPECT_EQ(first->mesh()->world_matrix.m[3][2], 1.0f);
    EXPECT_EQ(idle->time(), 0.0);
}

// An update walks the models as they stood when it began: one that went during it
// is not advanced, and one made during it (even in the room of one that went) waits
// for the next update.
TEST_F(FieldModelTest, AModelMadeDuringAnUpdateWaitsForTheNext) {
    namespace field = quenlow::field;
    const auto preparer = Preparer({0, 0});
    std::shared_ptr<CModel> made, going;
    const auto walked = Walked([&] {
        if (!going) return;
        going.reset();
        made = Place(preparer, 2, false);
    });
    going = Place(preparer, 1, false);
    const std::shared_ptr<CModel> stays = Place(preparer, 3, false);
    field::UpdateModels(0.5, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->time(), 0.0);
    EXPECT_EQ(stays->time(), 0.5);
    EXPECT_EQ(stays->mesh()->world_matrix.m[3][2], 3.0f);
    field::UpdateModels(0.25, nullptr);
    EXPECT_EQ(made->time(), 0.25);
    EXPECT_EQ(stays->time(), 0.75);
}

// An update run inside a model's update walks the models as they stood when it began,
// and the update around it goes on over those it began with: one gone during the
// inner walk is passed over by both, one made during it waits for the next update.
TEST_F(FieldModelTest, AnUpdateInsideAnUpdateWalksTheModelsOfItsOwnStart) {
    namespace field = quenlow::field;
    const auto preparer = Preparer({0, 0});
    std::shared_ptr<CModel> made, going;
    int calls = 0;
    const auto walked = Walked([&] {
        if (++calls == 1) {
            field::UpdateModels(0.25, nullptr);
        } else if (calls == 2) {
            going.reset();
            made = Place(preparer, 2, false);
        }
    });
    going = Place(preparer, 1, false);
    const std::shared_ptr<CModel> first = Place(preparer, 3, false), last = Place(preparer, 4, false);
    field::UpdateModels(0.5, nullptr);
    ASSERT_GE(calls, 2);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->time(), 0.0);
    EXPECT_EQ(walked->time(), 0.75);
    EXPECT_EQ(first->time(), 0.75);
    EXPECT_EQ(last->time(), 0.75);
    EXPECT_EQ(last->mesh()->world_matrix.m[3][2], 4.0f);
}

// The models that fade a piece are kept as they start and stop: one gone while it
// faded is not asked of again when its mesh's layers are next rebuilt, and the
// "alpha" group it raised goes with it.
TEST_F(FieldModelTest, AModelGoneWhileItFadedIsNotAskedOfAgain) {
    namespace field = quenlow::field;
    sandbox_.WriteFile("program/mesh/shared.x", kFramedMesh);
    // Every update walks the mesh, and so rebuilds its layers.
    const auto prepare = [](MeshFrame*, MeshContainer*, SSubset& s) -> HRESULT {
        s.blend = 5;
        s.SetUpdate([](CModel&, MeshFrame*, MeshContainer*, SSubset&, void*, double) {});
        return S_OK;
    };
    auto fading = std::make_shared<CModel>(), other = std::make_shared<CModel>();
    ASSERT_EQ(fading->Load("mesh\\shared.x", prepare, nullptr, false), S_OK);
    ASSERT_EQ(other->Load("mesh\\shared.x", prepare, nullptr, false), S_OK);
    ASSERT_EQ(fading->mesh(), other->mesh());
    MeshContainer* container = fading->mesh()->root_frame()->container();
    if (!container) container = fading->mesh()->root_frame()->child_frame()->container();
    ASSERT_NE(container, nullptr);
    const SSubset& s = field::SubsetTable(container)->subsets[0];
    fading->SetSubsetFade(s, 0.5f);
    field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(field::HighestLayer(field::kBlendAlpha), 0);
    fading.reset();
    field::UpdateModels(0.1, nullptr);
    EXPECT_EQ(field::HighestLayer(field::kBlendAlpha), -1);
    EXPECT_EQ(field::HighestLayer(5), 0);
}

}  // namespace model_test
