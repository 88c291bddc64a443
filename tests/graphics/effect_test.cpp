// Shader effects: loads that fail for want of a program, the current effect across
// Begin, End and the last release, the search by path, and the device reset; the
// programs are fakes registered under the effect's file name.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "graphics/d3d_effect.h"
#include "graphics/d3d_texture.h"
#include "olib/file_ids.h"
#include "tests/graphics/graphics_fixture.h"

namespace graphics_test {
namespace effect_test {

// These counts sit outside the fakes, in the fixture, so a test can still read them after the
// effect and its program are destroyed. reset_result is what the fake answers to OnResetDevice; a
// test changes it to make a restore fail.
struct Calls {
    int begins = 0, ends = 0, lost = 0, reset = 0;
    d3d::Result reset_result = d3d::kOk;
};

// A program that draws nothing: it counts the calls the tests ask about and succeeds in the rest.
// It does not own calls_, so the counts must outlive it.
class FakeEffect : public d3d::Effect {
public:
    explicit FakeEffect(Calls* calls) : calls_(calls) {}
    // The comma operator counts first and then yields kOk as the result.
    d3d::Result Begin(uint32_t*, uint32_t) override { return ++calls_->begins, d3d::kOk; }
    d3d::Result BeginPass(uint32_t) override { return d3d::kOk; }
    d3d::Result CommitChanges() override { return d3d::kOk; }
    d3d::Result EndPass() override { return d3d::kOk; }
    d3d::Result End() override { return ++calls_->ends, d3d::kOk; }
    d3d::Result SetTechnique(const char*) override { return d3d::kOk; }
    d3d::Result SetFloat(const char*, float) override { return d3d::kOk; }
    d3d::Result SetVector(const char*, const d3d::Vector4&) override { return d3d::kOk; }
    d3d::Result SetMatrix(const char*, const d3d::Matrix&) override { return d3d::kOk; }
    d3d::Result SetTexture(const char*, std::shared_ptr<d3d::BaseTexture>) override { return d3d::kOk; }
    d3d::Result OnLostDevice() override { return ++calls_->lost, d3d::kOk; }
    // The count goes up even when the answer is a failure, so a test can tell a restore that was
    // tried and failed from one not reached.
    d3d::Result OnResetDevice() override { return ++calls_->reset, calls_->reset_result; }

private:
    Calls* calls_;
};

class EffectTest : public GraphicsTest {
protected:
    // The two .fx names get both a file and a registered program, while plain.fxo gets a file
    // only, which is what makes its load fail.
    void SetUp() override {
        GraphicsTest::SetUp();
        for (const char* name : {"glow.fx", "blur.fx"}) {
            sandbox_.WriteFile(std::string("program/shader/") + name, "technique t {}");
            // The lambda runs at each load. calls_[name] creates a zeroed entry on first use, and
            // std::map does not move its entries, so the pointer given to the fake stays good when
            // the other effect adds its own.
            d3d::RegisterEffectProgram(name, [this, name](d3d::Device*, const void*, size_t) {
                return std::make_shared<FakeEffect>(&calls_[name]);
            });
        }
        sandbox_.WriteFile("program/shader/plain.fxo", "compiled bytes");
    }
    // The registered lambdas hold this fixture's address, so both names get a null program before
    // the fixture goes. calls_ is a member and still exists while the base takes the device down,
    // so a fake ended there can still count.
    void TearDown() override {
        d3d::RegisterEffectProgram("glow.fx", nullptr);
        d3d::RegisterEffectProgram("blur.fx", nullptr);
        GraphicsTest::TearDown();
    }
    // Looks the name up under file id 14, which gives the .fx files. A failed load is reported but
    // does not stop the test, so callers assert on the pointer before using it.
    D3DEffect* Make(const char* name) {
        D3DEffect* effect = nullptr;
        EXPECT_EQ(D3DEffect::New(&effect, GetDataPathA(g_data_file_table, 14, name)), S_OK);
        return effect;
    }
    // Keyed by the file name with its extension, as in "glow.fx".
    std::map<std::string, Calls> calls_;
};

// The field's programs stand in for shader model 2.0; other effect files still fail (below).
TEST_F(EffectTest, TheDeviceOffersShaderModelTwo) {
    EXPECT_EQ(g_d3d_app->caps.vertex_shader_version, d3d::VertexShaderVersion(2, 0));
    EXPECT_EQ(g_d3d_app->caps.pixel_shader_version, d3d::PixelShaderVersion(2, 0));
}

TEST_F(EffectTest, AnEffectWithoutAProgramFailsWithItsLogLines) {
    LogCapture log;
    // Starts as a non-null value that is never dereferenced, so the null seen afterwards must have
    // been written by the failing New.
    D3DEffect* effect = reinterpret_cast<D3DEffect*>(1);
    const char* path = GetDataPathA(g_data_file_table, 13, "plain");
    EXPECT_EQ(D3DEffect::New(&effect, path), d3d::kInvalidData);
    EXPECT_EQ(effect, nullptr);
    EXPECT_TRUE(EffectRegistry().empty());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("\"plain.fxo\""), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("D3DEffect::Load: "), std::string::npos);
    EXPECT_NE(log.lines()[1].find(std::string("\"") + path + "\""), std::string::npos) << log.lines()[1];
    // A file that is not there fails without a line of the effect's own.
    LogCapture quiet;
    EXPECT_EQ(D3DEffect::New(&effect, GetDataPathA(g_data_file_table, 14, "missing")), E_OUTOFMEMORY);
    EXPECT_EQ(quiet.count_containing("D3DEffect"), 0u);
}

TEST_F(EffectTest, OneEffectIsCurrentAtATime) {
    D3DEffect* glow = Make("glow");
    D3DEffect* blur = Make("blur");
    ASSERT_TRUE(glow && blur);
    EXPECT_EQ(glow->name, "glow.fx");
    LogCapture log;
    // blur's Begin finds glow still begun and ends it, which takes glow's end count from 0 to 1
    // and writes the one log line.
    EXPECT_EQ(glow->Begin(), S_OK);
    EXPECT_EQ(blur->Begin(), S_OK);  // ends glow, naming it
    EXPECT_EQ(D3DEffect::Current(), blur);
    EXPECT_EQ(calls_["glow.fx"].ends, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("D3DEffect::Begin: glow.fx"), std::string::npos);

    EXPECT_EQ(glow->End(), S_OK);  // not current: ended, the current one stays
    EXPECT_EQ(calls_["glow.fx"].ends, 2);
    EXPECT_EQ(D3DEffect::Current(), blur);

    // The count goes from 1 to 2 and back to 1. A release that is not the last must leave the
    // current effect alone.
    blur->AddRef();
    EXPECT_EQ(blur->Release(), 1);
    EXPECT_EQ(D3DEffect::Current(), blur);
    EXPECT_EQ(blur->Release(), 0);  // the last reference of the current effect
    EXPECT_EQ(D3DEffect::Current(), nullptr);
    // The test did not call End on blur, so this one end comes from its last release.
    EXPECT_EQ(calls_["blur.fx"].ends, 1);
    EXPECT_EQ(log.count_containing("D3DEffect::destructor: blur.fx"), 1u);
    // glow still has its reference, so it alone stays registered until the teardown.
    EXPECT_EQ(EffectRegistry().size(), 1u);
}

TEST_F(EffectTest, EffectsAreFoundByPathInAnyCaseAndSurviveAReset) {
    D3DEffect* glow = Make("glow");
    ASSERT_TRUE(glow);
    std::string upper = glow->path;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(D3DEffect::Find(upper.c_str()), glow);
    EXPECT_EQ(D3DEffect::Find("shader\\other.fx"), nullptr);
    EXPECT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    EXPECT_EQ(calls_["glow.fx"].lost, 1);
    EXPECT_EQ(calls_["glow.fx"].reset, 1);
    // The teardown releases what is left.
    g_d3d_app.reset();
    EXPECT_TRUE(EffectRegistry().empty());
}

// Gets the test's vector back from the integer handed over at registration, so the vector must
// live until the callback is removed.
void RecordReset(int phase, int ok, uintptr_t user) {
    reinterpret_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(phase, ok);
}

// An effect that cannot come back fails the reset there: the effects after it and every
// texture wait for the next reset, and the callbacks hear that it failed.
TEST_F(EffectTest, AnEffectThatFailsAfterAResetStopsTheRestores) {
    D3DEffect* glow = Make("glow");
    D3DEffect* blur = Make("blur");
    ASSERT_TRUE(glow && blur);
    // A render target in the default pool loses its contents in a device reset and has to be
    // created again, so its texture pointer shows whether the restores got that far.
    D3DTexture* target = nullptr;
    ASSERT_EQ(
        D3DTexture::New(4, 4, d3d::kUsageRenderTarget, d3d::Format::A8R8G8B8, d3d::Pool::Default, &target),
        S_OK);
    std::vector<std::pair<int, int>> phases;
    g_d3d_app->AddResetCallback(&RecordReset, reinterpret_cast<uintptr_t>(&phases));
    calls_["glow.fx"].reset_result = d3d::kInvalidCall;
    LogCapture log;
    EXPECT_EQ(g_d3d_app->Reset(nullptr), d3d::kInvalidCall);
    EXPECT_EQ(calls_["glow.fx"].reset, 1);
    // glow was made first and is restored first. Its failure ends the loop, so blur is not tried.
    EXPECT_EQ(calls_["blur.fx"].reset, 0);
    EXPECT_FALSE(target->texture);
    // Both phases are heard, 0 and then 1, each with ok as 0.
    EXPECT_EQ(phases, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(log.count_containing("D3DApplication::Reset"), 1u);

    calls_["glow.fx"].reset_result = d3d::kOk;
    // With glow answering kOk again, the same call reaches what was left over: blur's count goes
    // from 0 to 1 and the target has a texture again.
    EXPECT_EQ(g_d3d_app->Reset(nullptr), S_OK);
    EXPECT_EQ(calls_["blur.fx"].reset, 1);
    EXPECT_TRUE(target->texture);
    // Removal takes the same pair of function and user value as the registration, and must come
    // before phases goes out of scope.
    g_d3d_app->RemoveResetCallback(&RecordReset, reinterpret_cast<uintptr_t>(&phases));
    target->Release();
}

}  // namespace effect_test
}  // namespace graphics_test
