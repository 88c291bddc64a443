// The layer list: replacing by name, removing, looking up by prefix and exact name,
// the drawing order, captures and copies of missing layers, the current layer name,
// and layers removed while the list is stepped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/image_cache.h"
#include "olib/file_ids.h"
#include "scenario/layers/layer_actions.h"
#include "tests/graphics/image_cache_probe.h"
#include "tests/scenario/scene_fixture.h"

namespace layers_test {

using scenario_test::SceneTest;
namespace sc = quenlow::scenario;

using LayerListTest = SceneTest;

TEST_F(LayerListTest, SameNameReplacesAndStarRemovesAllButOne) {
    ASSERT_EQ(sc::CreateColorLayer("BG", 0xFF0000FFu, 0, 8, 8), S_OK);
    ASSERT_EQ(sc::CreateColorLayer("A", 0xFF00FF00u, 1, 8, 8), S_OK);
    ASSERT_EQ(sc::CreateColorLayer("bg", 0xFFFF0000u, 2, 8, 8), S_OK);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "bg"}));
    EXPECT_EQ(sc::FindLayerPlane("BG")->colour, 0xFFFF0000u);
    ASSERT_EQ(sc::CreateColorLayer("B", 0xFF00FF00u, 1, 8, 8), S_OK);
    sc::RemoveLayers("*BG");
    EXPECT_EQ(Names(), (std::vector<std::string>{"bg"}));
    sc::RemoveLayers(nullptr);
    EXPECT_TRUE(Names().empty());
}

TEST_F(LayerListTest, FindLayerTakesAPrefixAndFindLayerPlaneAnExactName) {
    ASSERT_EQ(sc::CreateColorLayer("sp0001x", 0xFF0000FFu, 0, 8, 8), S_OK);
    ASSERT_EQ(sc::CreateColorLayer("sp0001", 0xFF00FF00u, 0, 8, 8), S_OK);
    ASSERT_NE(sc::FindLayer("SP"), nullptr);
    EXPECT_EQ(sc::FindLayer("SP")->name, "sp0001x");
    EXPECT_EQ(sc::FindLayerPlane("SP"), nullptr);
    ASSERT_NE(sc::FindLayerPlane("SP0001"), nullptr);
    EXPECT_EQ(sc::FindLayerPlane("SP0001")->colour, 0xFF00FF00u);
}

TEST_F(LayerListTest, EqualPrioritiesDrawTheRightPlaneFirstAndKeepASpriteInPlace) {
    ASSERT_EQ(sc::CreateColorLayer("left", 0xFF0000FFu, 5, 8, 8), S_OK);
    ASSERT_EQ(sc::CreateColorLayer("right", 0xFF00FF00u, 5, 8, 8), S_OK);
    sc::FindLayerPlane("right")->position.x = 40.0f;
    ASSERT_EQ(sc::CreateColorLayer("low", 0xFF00FF00u, 1, 8, 8), S_OK);
    sc::SortSceneLayers();
    EXPECT_EQ(Names(), (std::vector<std::string>{"low", "right", "left"}));
    // A sprite between two planes of its priority keeps its place in the list.
    WriteSprite("cells", TwoCells({{"a", "s10 p1"}}));
    ASSERT_NE(sc::CreateSpriteLayer("spr", "cells"), nullptr);
    sc::SceneLayers().back()->priority = 5;
    ASSERT_EQ(sc::CreateColorLayer("last", 0xFF00FF00u, 5, 8, 8), S_OK);
    sc::FindLayerPlane("last")->position.x = 80.0f;
    sc::SortSceneLayers();
    EXPECT_EQ(Names(), (std::vector<std::string>{"low", "right", "left", "spr", "last"}));
}

TEST_F(LayerListTest, MissingSourcesAddNothing) {
    ASSERT_EQ(sc::CreateColorLayer("target", 0xFF0000FFu, 0, 8, 8), S_OK);
    // A capture of a missing layer succeeds; the layer of the target name is gone all the same.
    EXPECT_EQ(sc::CaptureLayer("target", "nothing", 1.0f, 0), S_OK);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(sc::CreatePictureLayer("copy", 0, "#nothing", 0, 1.0f, 1.0f), E_FAIL);
    EXPECT_EQ(sc::CreateSpriteLayer("copy", "#nothing"), nullptr);
    EXPECT_TRUE(Names().empty());
}

TEST_F(LayerListTest, ACopyTakesTheSourcesTextureAndLooks) {
    WriteFlat("visual", "pic", 8, 4, 0xFF00FF00u);
    ASSERT_EQ(sc::ShowPicture("pic", "src", 0, -1, -1.0f, -1.0f), S_OK);
    CLayer* source = sc::FindLayerPlane("src");
    ASSERT_NE(source, nullptr);
    source->position = {20.0f, 10.0f, 3.0f};
    source->colour = 0x80FFFFFFu;
    ASSERT_EQ(sc::ShowPicture("#src", "copy", 0, -1, -1.0f, -1.0f), S_OK);
    CLayer* copy = sc::FindLayerPlane("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->texture, source->texture);
    EXPECT_EQ(copy->position.x, 20.0f);
    EXPECT_EQ(copy->position.z, 0.0f);
    EXPECT_EQ(copy->colour, 0x80FFFFFFu);
}

TEST_F(LayerListTest, ShowPictureDefaults) {
    ASSERT_EQ(sc::ShowPicture("", "", 0xFF102030u, -1, -1.0f, -1.0f), S_OK);
    const sc::SceneLayer* bg = sc::FindLayer("BG");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->priority, 0);
    EXPECT_EQ(bg->plane->drawn_width, 1280.0f);
    EXPECT_EQ(bg->plane->drawn_height, 720.0f);
    ASSERT_EQ(sc::ShowPicture("", "named", 0xFF102030u, -1, 16.0f, 8.0f), S_OK);
    EXPECT_EQ(sc::FindLayer("named")->priority, 1);
    EXPECT_EQ(sc::CurrentLayerName(), "named");
}

// A scene's picture is shown once: it is not kept in the image cache, which other
// loads still fill.
TEST_F(LayerListTest, AScenesPictureIsNotKeptInTheImageCache) {
    WriteFlat("visual", "pic", 8, 4, 0xFF00FF00u);
    ClearImageFileCache();
    ASSERT_EQ(sc::ShowPicture("pic", "", 0, -1, -1.0f, -1.0f), S_OK);
    ASSERT_NE(sc::FindLayer("BG"), nullptr);
    EXPECT_EQ(ImageCacheEntryCount(), 0u);
    EXPECT_EQ(image_cache_bypass, 0) << "the setting comes back";
    ImageBytes bytes;
    LoadImageFile(&bytes, GetDataPathA(g_data_file_table, 18, "visual\\pic"), true);
    EXPECT_EQ(ImageCacheEntryCount(), 1u);
}

TEST_F(LayerListTest, AnEmptyNameActsOnTheLayerNamedLast) {
    ASSERT_EQ(sc::ShowPicture("", "first", 0xFF000000u, -1, 8.0f, 8.0f), S_OK);
    ASSERT_EQ(sc::ShowPicture("", "second", 0xFF000000u, -1, 8.0f, 8.0f), S_OK);
    sc::AddLayerAction(4, 0, 0, 0, 0, "", 0, 0.5f, 0.0f, 0.0);
    sc::AddLayerAction(0, 0, 0, 0, 0, "", 0, 0.0f, 0.0f, 0.0);
    EXPECT_EQ(sc::FindLayerPlane("second")->colour >> 24, 127u);
    EXPECT_EQ(sc::FindLayerPlane("first")->colour >> 24, 255u);
}

TEST_F(LayerListTest, LayersRemovedDuringTheStepLeaveTheWalkIntact) {
    // Three layers end in the same step; the walk passes every one of them once.
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_EQ(sc::CreateColorLayer(name, 0xFFFFFFFFu, 0, 8, 8), S_OK);
        sc::FindLayerPlane(name)->program.emplace_back(sc::kActionEnd, 0.0f, 0.0f, 0.0, 0);
    }
    ASSERT_EQ(sc::CreateColorLayer("stays", 0xFFFFFFFFu, 0, 8, 8), S_OK);
    sc::FindLayerPlane("stays")->program.emplace_back(sc::kActionPriority, 0.0f, 0.0f, 0.0, 0);
    sc::FindLayerPlane("stays")->program.back().first = 7;
    sc::StepSceneLayers(1.0 / 60.0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"stays"}));
    EXPECT_EQ(sc::FindLayer("stays")->priority, 7);
}

}  // namespace layers_test
