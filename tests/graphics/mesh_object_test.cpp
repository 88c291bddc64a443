// Models from .x files: loading, animation, the skinning pool and drawing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "graphics/d3d_font.h"
#include "graphics/d3d_object.h"
#include "graphics/font_faces.h"
#include "graphics/mesh_jobs.h"
#include "olib/file_ids.h"
#include "tests/graphics/golden.h"
#include "tests/graphics/mesh_probe.h"
#include "tests/graphics/sprite_fixture.h"
#include "tests/graphics/x_writer.h"

namespace graphics_test {
namespace mesh_object_test {

using xwriter::Encoding;

// Adds to the device a recording sound service, a texture for the sample model, and helpers that
// write a model file and load it through the game's own path.
class MeshTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        quenlow::graphic::set_sprite_sound_service(&sounds_);
        // wood.png: a 2 × 2 picture, white and blue over green and white.
        const auto png = Png(2, 2, {0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFF}, true);
        sandbox_.WriteFile("program/mesh/wood.png", std::string(png.begin(), png.end()));
    }
    // The models go first, while the device and the sound service are still there. The processor
    // count, thread refusal and batch depth are global to the process, so they return to their
    // defaults even after a test that stopped early.
    void TearDown() override {
        ShutdownMeshObjects();
        SetMeshProcessorCount(0);
        RefuseMeshThreads(false);
        MeshJobBatchDepth() = 0;
        quenlow::graphic::set_sprite_sound_service(nullptr);
        GraphicsTest::TearDown();
    }
    // Writes the model in the encoding asked for and returns the path that file id 21 gives for
    // it.
    std::string WriteModel(const std::string& name, const xwriter::Writer& w, Encoding e = Encoding::Text,
                           bool doubles = false) {
        const auto bytes = w.Write(e, doubles);
        sandbox_.WriteFile("program/mesh/" + name + ".x", std::string(bytes.begin(), bytes.end()));
        return GetDataPathA(g_data_file_table, 21, name.c_str());
    }
    // Loads a text-encoded sample model. The caller gets one reference to release, or null after a
    // reported failure.
    D3DObject* Load(const std::string& name, const xwriter::ModelOptions& opt = {}) {
        D3DObject* o = nullptr;
        EXPECT_EQ(D3DObject::NewFromFile(&o, WriteModel(name, xwriter::SampleModel(opt)).c_str()), S_OK);
        return o;
    }
    static MeshContainer* Body(D3DObject* o) { return o->root_frame()->container(); }
    // Copies the working vertices out, so later skinning does not alter what was saved.
    static std::vector<uint8_t> Vertices(const MeshContainer* c) {
        return {c->mesh->vertices(),
                c->mesh->vertices() + size_t{c->mesh->vertex_count()} * c->mesh->stride()};
    }
    // The position opens the vertex as three floats, so y is 4 bytes in. memcpy reads it without
    // assuming alignment.
    static float VertexY(const MeshContainer* c, uint32_t v) {
        float y;
        std::memcpy(&y, c->mesh->vertices() + size_t{v} * c->mesh->stride() + 4, 4);
        return y;
    }

    FakeSpriteSounds sounds_;
};

TEST_F(MeshTest, LoadsFramesMaterialsBaseTransformAndEventsInEveryEncoding) {
    // Text and binary, plain and zipped, with 32-bit and 64-bit floats both covered; the checks in
    // the loop are the same for all four.
    const struct {
        Encoding e;
        bool doubles;
        const char* name;
    } cases[] = {{Encoding::Text, false, "t32"},
                 {Encoding::Binary, true, "b64"},
                 {Encoding::TextZip, true, "tz64"},
                 {Encoding::BinaryZip, false, "bz32"}};
    xwriter::ModelOptions opt;
    // Scale, then angles in degrees about x, y and z, then translation.
    const float base[9] = {2, 3, 4, 10, 20, 30, 5, 6, 7};
    std::copy(base, base + 9, opt.base);
    d3d::Matrix s, ry, rx, rz, t;
    d3d::MatrixScaling(&s, 2, 3, 4);
    // The factor is pi / 180, from degrees to radians.
    d3d::MatrixRotationY(&ry, 20 * 0.017453292f);
    d3d::MatrixRotationX(&rx, 10 * 0.017453292f);
    d3d::MatrixRotationZ(&rz, 30 * 0.017453292f);
    d3d::MatrixTranslation(&t, 5, 6, 7);
    // Vectors multiply from the left, so the scale acts first and the translation last, with the
    // turn about y before x and z. Another order gives another matrix.
    const d3d::Matrix want = s * ry * rx * rz * t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case so that the count of one loaded sound below belongs to this file
        // alone.
        sounds_.loaded.clear();
        D3DObject* o = nullptr;
        const std::string path = WriteModel(c.name, xwriter::SampleModel(opt), c.e, c.doubles);
        ASSERT_EQ(D3DObject::NewFromFile(&o, path.c_str()), S_OK);
        EXPECT_EQ(o->name, std::string(c.name) + ".x");
        EXPECT_EQ(D3DObject::FindByName(o->name.c_str()), o);
        MeshFrame* root = o->root_frame();
        EXPECT_EQ(root->name, "Root");
        EXPECT_EQ(root->child_frame()->name, "Arm");
        MeshContainer* body = Body(o);
        ASSERT_NE(body, nullptr);
        // "wood#floor.png" loads wood.png and names the material "floor"; "#plain.png" names only.
        EXPECT_EQ(body->material_names, (std::vector<std::string>{"floor", "plain"}));
        ASSERT_TRUE(body->textures[0]);
        EXPECT_EQ(body->textures[0]->width, 2u);
        EXPECT_FALSE(body->textures[1]);
        EXPECT_EQ(body->material_flags, (std::vector<int32_t>{0, 0}));
        // Ambient follows diffuse.
        EXPECT_FLOAT_EQ(body->materials[1].material.ambient.r, 1.0f);
        EXPECT_FLOAT_EQ(body->materials[1].material.ambient.g, 0.0f);
        ASSERT_TRUE(body->bind_mesh);
        // Skinning reads bind_mesh and writes mesh. They must be two meshes, or each update would
        // start from vertices already moved.
        EXPECT_NE(body->bind_mesh, body->mesh);
        // The bone points at the frame's own matrix and does not copy it, so an updated frame
        // reaches skinning without another step.
        EXPECT_EQ(body->bone_matrices[1], &root->child_frame()->combined);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(o->base_matrix.m[i / 4][i % 4], want.m[i / 4][i % 4], 1e-5f);
        ASSERT_TRUE(o->events);
        const MeshEventBlock& walk = o->events->at("Walk");
        EXPECT_EQ(walk.hold, 0);
        ASSERT_EQ(walk.entries.size(), 2u);
        // This is the sound that another test hears at 0.5 s, so times count 4800 to the second.
        EXPECT_EQ(walk.entries[0].time, 2400);
        EXPECT_TRUE(walk.entries[0].sound);
        EXPECT_EQ(walk.entries[1].kind, 3);
        EXPECT_EQ(walk.entries[1].value, 42);
        EXPECT_EQ(sounds_.loaded.size(), 1u);
        EXPECT_NE(sounds_.loaded[0].find("se005"), std::string::npos);
        EXPECT_EQ(o->animation_count, 2);
        // Found in any case: "walk" is the set named "Walk".
        EXPECT_EQ(o->FindAnimation("walk"), 0);
        EXPECT_EQ(o->FindAnimation("IDLE"), 1);
        EXPECT_TRUE(o->flags & D3DObject::kEventsAssigned);
        o->Release();
    }
    // The last release of each object must have taken its containers along.
    EXPECT_EQ(MeshObjectCount(), 0u);
    EXPECT_EQ(MeshContainerCount(), 0u);
}

TEST_F(MeshTest, MaterialNamesComeFromTheNameListWhenCountsAllow) {
    // A MeshMaterialName object inside the mesh names its materials in order; extra names are ignored.
    for (const auto& [names, want] :
         std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>>{
             {{"a", "b", "c"}, {"a", "b"}}, {{"a"}, {"a", "plain"}}}) {
        xwriter::Writer w = xwriter::SampleModel();
        // MeshMaterialName is not a standard .x template, so the file has to declare it before
        // using it.
        w.templates.push_back(
            "template MeshMaterialName { <DC475F64-B932-4f21-95D2-9254B8D0157D> DWORD nMaterials; array "
            "STRING "
            "names[nMaterials]; }");
        // The count comes first and the strings follow. It must equal their number, since the
        // template sizes its array by it.
        xwriter::Node list{"MeshMaterialName", "", {xwriter::I(static_cast<int64_t>(names.size()))}, {}, {}};
        for (const auto& n : names) list.data.push_back(xwriter::S(n));
        // Relies on the layout of the sample model, where the mesh is the third child of the
        // second top-level node.
        w.nodes[1].children[2].children.push_back(list);
        D3DObject* o = nullptr;
        ASSERT_EQ(D3DObject::NewFromFile(&o, WriteModel("named", w, Encoding::Binary).c_str()), S_OK);
        // With three names for two materials the third is dropped; with one, the second material
        // keeps its own name, "plain".
        EXPECT_EQ(Body(o)->material_names, want);
        o->Release();
    }
}

TEST_F(MeshTest, BadFilesLeaveNoObjectAndALogLine) {
    xwriter::ModelOptions missing;
    // The skin names a bone "Tail", but no frame has that name.
    missing.missing_bone = "Tail";
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"truncated", "xof 0303txt 0032\nFrame A { 1; 2;", "unterminated"},
        {"bone without frame",
         [&] {
             const auto b = xwriter::SampleModel(missing).Write(Encoding::Text, false);
             return std::string(b.begin(), b.end());
         }(),
         "bone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use the same file name, so the second overwrites the first.
        sandbox_.WriteFile("program/mesh/bad.x", c.bytes);
        LogCapture log;
        D3DObject* o = nullptr;
        EXPECT_TRUE(d3d::Failed(D3DObject::NewFromFile(&o, GetDataPathA(g_data_file_table, 21, "bad"))));
        EXPECT_EQ(o, nullptr);
        EXPECT_GE(log.count_containing("D3DObject::LoadObject"), 1u);
        EXPECT_GE(log.count_containing(c.reason), 1u);
        // A load that fails midway must also give back the frames and containers it had already
        // built.
        EXPECT_EQ(MeshObjectCount(), 0u);
        EXPECT_EQ(MeshContainerCount(), 0u);
    }
}

// A device record replaced without the shut-down's own releases takes the fonts and the
// models with it before their textures, so none of them outlives a texture it holds.
TEST_F(MeshTest, TheDeviceTeardownReleasesFontsAndModelsBeforeTheTextures) {
    // Neither the model nor the font below is released here; the teardown has to find both by
    // itself.
    ASSERT_NE(Load("model"), nullptr);
    // A copy of the preset, so the height changed next does not reach the shared table.
    FontDesc desc = FacePresets()[1].records[0];
    desc.lf.lfHeight = 16;
    D3DFont* font = nullptr;
    ASSERT_EQ(D3DFont::New(&font, &desc, 0), S_OK);
    // Without this, the empty registry at the end would prove nothing.
    ASSERT_FALSE(TextureRegistry().empty());
    g_d3d_app.reset();
    EXPECT_TRUE(FontList().empty());
    EXPECT_EQ(MeshObjectCount(), 0u);
    EXPECT_TRUE(TextureRegistry().empty());
}

TEST_F(MeshTest, AnimationSwitchesAndCrossFadesOnTwoTracks) {
    D3DObject* o = Load("anim");
    d3d::AnimationController& c = *o->controller;
    // The first switch does not fade, whatever transition is asked.
    ASSERT_EQ(o->SetAnimation(0, 0.5), S_OK);
    // Each switch goes to the other track, so the first goes from 0 to 1 and the next comes back
    // to 0.
    EXPECT_EQ(o->track, 1);
    d3d::TrackDesc d0, d1;
    c.GetTrackDesc(0, &d0);
    c.GetTrackDesc(1, &d1);
    EXPECT_FALSE(d0.enable);
    EXPECT_TRUE(d1.enable);
    EXPECT_FLOAT_EQ(d1.weight, 1.0f);
    EXPECT_DOUBLE_EQ(o->GetAnimationLength(-1), 1.0);
    o->UpdateTransform(0.5);
    // m[3][1] is the y part of the translation. "Walk" lifts the arm by one unit in its second, so
    // half a second gives 0.5.
    EXPECT_NEAR(o->root_frame()->child_frame()->transformation.m[3][1], 0.5f, 1e-5f);
    EXPECT_NEAR(c.GetTime(), 0.5, 1e-9);

    // A transition longer than the new animation (0.5 s) is cut to its period.
    ASSERT_EQ(o->SetAnimation(1, 2.0), S_OK);
    EXPECT_EQ(o->track, 0);
    c.GetTrackDesc(1, &d1);
    EXPECT_FLOAT_EQ(d1.speed, 0.0f);  // the old one freezes on its pose
    o->UpdateTransform(0.25);
    c.GetTrackDesc(0, &d0);
    c.GetTrackDesc(1, &d1);
    EXPECT_NEAR(d0.weight, 0.5f, 1e-5f);
    EXPECT_NEAR(d1.weight, 0.5f, 1e-5f);
    // Halfway between the frozen lift (0.5) and the still arm (0).
    EXPECT_NEAR(o->root_frame()->child_frame()->transformation.m[3][1], 0.25f, 1e-5f);
    // 0.25 + 0.3 = 0.55 s is past the fade of 0.5 s, so the old track is off and only the still
    // arm counts.
    o->UpdateTransform(0.3);
    c.GetTrackDesc(1, &d1);
    EXPECT_FALSE(d1.enable);
    EXPECT_NEAR(o->root_frame()->child_frame()->transformation.m[3][1], 0.0f, 1e-5f);
    o->Release();
}

TEST_F(MeshTest, EndOfAnimationHoldsOrLoopsAndEventsReachTheOwner) {
    // One callback as the owner saw it. A null event means the end of the animation and is stored
    // as kind -1.
    struct Seen {
        std::string set;
        int32_t kind;
    };
    std::vector<Seen> seen;
    for (int hold : {0, 1}) {
        SCOPED_TRACE(hold);
        seen.clear();
        sounds_.played.clear();
        xwriter::ModelOptions opt;
        opt.walk_hold = hold;
        D3DObject* o = Load(hold ? "hold" : "loop", opt);
        o->event_callback = [&](D3DObject*, const std::string& set, const MeshEvent* e, uint32_t user) {
            EXPECT_EQ(user, 7u);
            seen.push_back({set, e ? e->kind : -1});
        };
        o->event_user = 7;
        ASSERT_EQ(o->SetAnimation(0, 0), S_OK);
        // Small steps, so events are met in order as time passes them.
        for (int i = 0; i < 45; ++i) o->UpdateTransform(1.0 / 30);  // 1.5 s of a 1 s animation
        const float y = o->root_frame()->child_frame()->transformation.m[3][1];
        // The sound event at 0.5 s plays; the kind-3 event at 0.25 s and the end go to the owner.
        EXPECT_EQ(sounds_.played.size(), hold ? 1u : 2u);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[0].set, "Walk");
        EXPECT_EQ(seen[0].kind, 3);
        EXPECT_EQ(seen[1].kind, -1);
        if (hold) {
            EXPECT_EQ(seen.size(), 2u);  // nothing after the end
            EXPECT_EQ(o->track_active[o->track], 0);
            EXPECT_GT(y, 0.9f);  // on its last pose
        } else {
            // Kind 3 at 0.25 s, the end at 1 s, and kind 3 again at 1.25 s.
            EXPECT_EQ(seen.size(), 3u);   // the second pass's kind-3 event
            EXPECT_NEAR(y, 0.5f, 0.05f);  // looped
        }
        o->Release();
    }
}

TEST_F(MeshTest, SwitchingPastTheEndFreezesTheOldTrackOnThePoseItShows) {
    for (int hold : {0, 1}) {
        SCOPED_TRACE(hold);
        xwriter::ModelOptions opt;
        opt.walk_hold = hold;
        D3DObject* o = Load(hold ? "held" : "looping", opt);
        ASSERT_EQ(o->SetAnimation(0, 0), S_OK);
        // 38 / 30 is 1.2667 s, so a looping walk shows its pose at 0.2667 and a held one its last.
        for (int i = 0; i < 38; ++i) o->UpdateTransform(1.0 / 30);  // 1.27 s of a 1 s animation
        const float shown = o->root_frame()->child_frame()->transformation.m[3][1];
        // Saved before the switch, because SetAnimation changes o->track.
        const uint32_t old_track = static_cast<uint32_t>(o->track);
        ASSERT_EQ(o->SetAnimation(1, 0.4), S_OK);
        d3d::TrackDesc d;
        o->controller->GetTrackDesc(old_track, &d);
        EXPECT_TRUE(d.enable);
        // The frozen position must stay below the period, so that it does not wrap round to the
        // first pose.
        EXPECT_LT(d.position, 1.0);
        if (hold)
            EXPECT_GT(d.position, 0.999);  // its last pose, just below the period
        else
            EXPECT_NEAR(d.position, 0.2667, 0.01);  // where the loop was
        // A step this short recomputes the pose while the fade of 0.4 s has hardly begun, so any
        // jump seen here would come from the freeze itself.
        o->UpdateTransform(1e-6);
        EXPECT_NEAR(o->root_frame()->child_frame()->transformation.m[3][1], shown, 0.01f);
        o->Release();
    }
}

TEST_F(MeshTest, AStepIsCutIntoThirtiethsOfASecond) {
    D3DObject* o = Load("steps");
    o->SetAnimation(0, 0);
    // 0.1 s makes three steps of a thirtieth, and their sum must lose nothing.
    o->AdvanceTime(0.1);
    EXPECT_NEAR(o->controller->GetTime(), 0.1, 1e-12);
    EXPECT_NEAR(o->elapsed, 0.1, 1e-12);
    // A NaN added to the clock would stay in it for good, so elapsed has to be unchanged.
    o->AdvanceTime(std::numeric_limits<double>::quiet_NaN());  // ignored
    EXPECT_NEAR(o->elapsed, 0.1, 1e-12);
    o->Release();
}

TEST_F(MeshTest, SkinningThroughThePoolEqualsSkinningAtOnce) {
    // Four processors give three workers, as checked below.
    SetMeshProcessorCount(4);
    std::vector<D3DObject*> objects;
    for (int i = 0; i < 6; ++i) {
        objects.push_back(Load("pool" + std::to_string(i)));
        objects.back()->SetAnimation(0, 0);
        // Each object has its own place and its own time, so a job that wrote to the wrong object
        // would show in the comparison.
        objects.back()->position = {0.1f * i, 0, 0};
        // position was written directly, so the flag has to be set by hand for the next update to
        // take it in.
        objects.back()->flags |= D3DObject::kPlacementChanged;
        objects.back()->UpdateTransform(0.1 * (i + 1));
    }
    std::vector<std::vector<uint8_t>> at_once;
    for (D3DObject* o : objects) {
        ASSERT_EQ(QueueMeshJob(o, Body(o)), S_OK);  // no batch: at once
        at_once.push_back(Vertices(Body(o)));
        // Zeroed after saving, so a job that did nothing cannot pass with the old vertices.
        std::memset(Body(o)->mesh->vertices(), 0, at_once.back().size());
    }
    EXPECT_EQ(MeshWorkerCount(), 0u);
    // A depth above zero makes QueueMeshJob hand the work to the pool. Each increment needs its
    // decrement, or later calls would go on queueing.
    ++MeshJobBatchDepth();
    for (D3DObject* o : objects) ASSERT_EQ(QueueMeshJob(o, Body(o)), S_OK);
    --MeshJobBatchDepth();
    EXPECT_EQ(MeshWorkerCount(), 3u);
    // The vertices may be read only after this, since the workers write to them until then.
    WaitMeshJobs();
    EXPECT_FALSE(MeshJobsRunning());
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(Vertices(Body(objects[i])), at_once[i]) << i;
    // The arm's quad moved up with the animation: skinning did something.
    EXPECT_GT(VertexY(Body(objects[5]), 5), 1.5f);
    for (D3DObject* o : objects) o->Release();
}

TEST_F(MeshTest, PoolSizeFollowsTheProcessorCount) {
    // One less than the processors, held between 2 and 8: 4 gives 3, 9 gives 8, 16 is cut to 8,
    // and 0 to 3 all give 2.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {9, 8}, {16, 8}};
    for (auto [processors, workers] : cases) EXPECT_EQ(MeshWorkersFor(processors), workers) << processors;
    WaitMeshJobs();  // without workers: returns at once
    EXPECT_EQ(MeshWorkerCount(), 0u);
}

TEST_F(MeshTest, AnObjectReleasedWhileItsJobWaitsIsDestroyedOnTheMainThread) {
    D3DObject* o = Load("released");
    o->SetAnimation(0, 0);
    o->UpdateTransform(0.5);
    // Atomic, because the callback would run on another thread if the object were destroyed there.
    std::atomic<int> destroyed_on_worker{0}, destroyed{0};
    o->on_destroy = [&](D3DObject*, uint32_t) {
        ++destroyed;
        if (OnMeshWorker()) ++destroyed_on_worker;
    };
    // Keeps the job waiting, so the release below surely comes before it is done.
    HoldMeshJobs(true);
    ++MeshJobBatchDepth();
    ASSERT_EQ(QueueMeshJob(o, Body(o)), S_OK);
    ASSERT_EQ(QueueMeshJob(o, Body(o)), S_OK);  // the same container again: one job
    --MeshJobBatchDepth();
    // One reference is left though the container was queued twice: the second call found it
    // waiting and added nothing.
    const int32_t left = o->Release();
    // The hold has to end before the wait, which needs the job finished.
    HoldMeshJobs(false);
    EXPECT_EQ(left, 1);  // the pending job still holds it
    WaitMeshJobs();
    // Waiting drops the job's reference, the last one, on this thread, so the object is destroyed
    // once and not on a worker.
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(destroyed_on_worker.load(), 0);
    EXPECT_EQ(MeshObjectCount(), 0u);
}

TEST_F(MeshTest, WithoutThreadsQueuedJobsAreDoneAtOnce) {
    // Stands for a system that will not start threads. The batch is open, yet the job must be
    // complete when QueueMeshJob returns, with one log line to tell of it.
    RefuseMeshThreads(true);
    D3DObject* o = Load("nothreads");
    o->SetAnimation(0, 0);
    o->UpdateTransform(0.5);
    LogCapture log;
    ++MeshJobBatchDepth();
    EXPECT_EQ(QueueMeshJob(o, Body(o)), S_OK);
    --MeshJobBatchDepth();
    EXPECT_EQ(MeshWorkerCount(), 0u);
    EXPECT_FALSE(MeshJobsRunning());
    // The quad's corner at height 1 lifted by 0.5.
    EXPECT_NEAR(VertexY(Body(o), 5), 1.5f, 1e-5f);
    EXPECT_EQ(log.count_containing("QueueMeshJob"), 1u);
    WaitMeshJobs();
    o->Release();
}

TEST_F(MeshTest, DuplicateSharesNothingMutableAndKeepsItsOwnEvents) {
    D3DObject* o = Load("dup");
    D3DObject* copy = o->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(Body(copy), Body(o));
    EXPECT_NE(Body(copy)->mesh, Body(o)->mesh);
    // The texture is the one thing shared, while the mesh and container are the copy's own.
    EXPECT_EQ(Body(copy)->textures[0].get(), Body(o)->textures[0].get());
    // The bones must follow the copy's frames; pointers into the original would dangle after its
    // release.
    EXPECT_EQ(Body(copy)->bone_matrices[1], &copy->root_frame()->child_frame()->combined);
    o->Release();  // the copy's event keys must not point into the original
    int events = 0;
    copy->event_callback = [&](D3DObject*, const std::string&, const MeshEvent* e, uint32_t) {
        if (e && e->kind == 3) ++events;
    };
    ASSERT_EQ(copy->SetAnimation(0, 0), S_OK);
    // 20 / 30 is 0.667 s, which passes the events at 0.25 s and 0.5 s once each and does not reach
    // the end at 1 s.
    for (int i = 0; i < 20; ++i) copy->UpdateTransform(1.0 / 30);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(sounds_.played.size(), 1u);
    copy->Release();
}

TEST_F(MeshTest, AlphaIsClampedAndAppliedOnceOverTheOriginalColours) {
    D3DObject* o = Load("alpha");
    MeshContainer* c = Body(o);
    ASSERT_EQ(SetContainerAlpha(c, 300), S_OK);
    EXPECT_EQ(c->alpha, 255);
    ASSERT_GE(GetVertexElementOffset(c->bind_mesh.get(), d3d::DeclUsage::Color, 0), 0);
    // The skinning data and the mesh must agree on the vertex format once it includes a colour, or
    // skinning would read the vertices by the wrong layout.
    EXPECT_EQ(c->skin_info->fvf(), c->bind_mesh->fvf());
    const int32_t off = GetVertexElementOffset(c->bind_mesh.get(), d3d::DeclUsage::Color, 0);
    // Reads from c->bind_mesh on each call, so it shows the current colours after each change of
    // alpha.
    auto colour = [&](uint32_t v) {
        uint32_t argb;
        std::memcpy(&argb, c->bind_mesh->vertices() + size_t{v} * c->bind_mesh->stride() + off, 4);
        return argb;
    };
    EXPECT_EQ(colour(0), 0xFFFFFFFFu);
    ASSERT_EQ(o->SetFrameAlpha(o->root_frame(), 128), S_OK);
    EXPECT_EQ(colour(3), 0x80FFFFFFu);
    // The same alpha again must give 0x80 and not 0x40: it is applied to the original colours, not
    // to the last result.
    ASSERT_EQ(SetContainerAlpha(c, 128), S_OK);
    EXPECT_EQ(colour(3), 0x80FFFFFFu);
    // Below the range, so it is clamped to 0, and the colour survives under a zero alpha.
    ASSERT_EQ(SetContainerAlpha(c, -5), S_OK);
    EXPECT_EQ(colour(3), 0x00FFFFFFu);
    // Skinning carries the colours to the working mesh.
    ASSERT_EQ(UpdateSkinnedMeshNow(c), S_OK);
    uint32_t working;
    // The working mesh has the same layout, so the offset found in bind_mesh serves here too.
    std::memcpy(&working, c->mesh->vertices() + 3 * size_t{c->mesh->stride()} + off, 4);
    EXPECT_EQ(working, 0x00FFFFFFu);
    o->Release();
}

TEST_F(MeshTest, DrawsALitTexturedSkinnedMesh) {
    D3DObject* o = Load("draw");
    ASSERT_EQ(o->SetAnimation(0, 0), S_OK);
    o->UpdateTransform(0.5);  // the right quad lifted by 0.5
    d3d::Device* dev = device();
    dev->Clear(0, nullptr, d3d::kClearTarget, 0xFF202020, 1.0f, 0);
    ASSERT_EQ(D3D_SetView({0, 0, -4}, {0, 0, 0}, {0, 1, 0}), S_OK);
    ASSERT_EQ(D3D_SetProjection(d3d::kPi / 3, float(kWidth) / float(kHeight), 0.1f, 100.0f), S_OK);
    // Without the depth test the picture depends on drawing order alone.
    dev->SetRenderState(d3d::rs::kZEnable, 0);
    dev->SetRenderState(d3d::rs::kLighting, 1);
    dev->SetRenderState(d3d::rs::kAmbient, 0xFF202020);
    d3d::Light light;
    light.type = d3d::LightType::Directional;
    light.diffuse = {0.5f, 0.5f, 0.5f, 1};
    // The eye is at z = -4 looking along +z, and the light shines the same way, so the faces
    // turned to the viewer are lit.
    light.direction = {0, 0, 1};
    dev->SetLight(0, light);
    dev->LightEnable(0, true);
    ASSERT_EQ(o->Render(), S_OK);
    // Up to four pixels may be off by more than 2 in a channel, which leaves room for small
    // differences along edges.
    EXPECT_TRUE(MatchesGolden(BackBuffer(), "mesh_skinned.png", 2, 4));
    o->Release();
}

}  // namespace mesh_object_test
}  // namespace graphics_test
