// The output's return after a lost device, over a stand-in audio system with a clock
// the test moves: which driver is started again, how often, and on which thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sound/audio_system.h"
#include "platform/sound/buffer.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sdl_output.h"
#include "tests/sound/platform/output_testing.h"

namespace output_return_test {

namespace ps = platform::sound;
using output_testing::told_t;
using namespace std::chrono_literals;
using clock_point = std::chrono::steady_clock::time_point;

// A guard against an output that never answers, far beyond what it takes.
constexpr auto kGiveUp = 60s;

struct call_t {
    std::string name;
    std::string driver;  // RestartDriver's argument
    clock_point at;
    std::thread::id thread;
};

// What the stand-in system was asked, and how it answers; shared with the test.
struct system_state_t {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<call_t> calls;
    clock_point now{};
    uint64_t clock_reads = 0;
    std::string driver = "pulseaudio";
    bool start_fails = false;
    bool device_stopped = false;
    bool restart_works = false;

    void Record(std::string name, std::string driver_asked = {}) {
        calls.push_back({std::move(name), std::move(driver_asked), now, std::this_thread::get_id()});
        changed.notify_all();
    }
    std::vector<call_t> Calls(const std::string& name) {
        std::lock_guard guard(lock);
        std::vector<call_t> found;
        for (const call_t& c : calls)
            if (c.name == name) found.push_back(c);
        return found;
    }
    // Moves the clock, then waits until the output has read it twice more, so that one
    // whole watch has run at the new time.
    bool SetTimeAndWatch(clock_point when) {
        std::unique_lock guard(lock);
        now = when;
        const uint64_t reads = clock_reads + 2;
        return changed.wait_for(guard, kGiveUp, [&] { return clock_reads >= reads; });
    }
};

class FakeAudioSystem final : public ps::AudioSystem {
public:
    explicit FakeAudioSystem(std::shared_ptr<system_state_t> state) : s_(std::move(state)) {}

    bool StartSubsystem() override {
        std::lock_guard guard(s_->lock);
        s_->Record("StartSubsystem");
        return !s_->start_fails;
    }
    void StopSubsystem() override {
        std::lock_guard guard(s_->lock);
        s_->Record("StopSubsystem");
    }
    bool RestartDriver(const std::string& driver) override {
        std::lock_guard guard(s_->lock);
        s_->Record("RestartDriver", driver);
        if (s_->restart_works) s_->device_stopped = false;
        return s_->restart_works;
    }
    std::string CurrentDriver() override {
        std::lock_guard guard(s_->lock);
        return s_->driver;
    }
    std::string LastError() override { return "no audio driver answered"; }
    bool OpenDevice(uint32_t, ps::AudioFill, void*) override {
        std::lock_guard guard(s_->lock);
        s_->Record("OpenDevice");
        return !s_->device_stopped;
    }
    bool DeviceStopped() override {
        std::lock_guard guard(s_->lock);
        return s_->device_stopped;
    }
    void CloseDevice() override {
        std::lock_guard guard(s_->lock);
        s_->Record("CloseDevice");
    }
    clock_point Now() override {
        std::lock_guard guard(s_->lock);
        ++s_->clock_reads;
        s_->changed.notify_all();
        return s_->now;
    }

private:
    std::shared_ptr<system_state_t> s_;
};

class OutputReturnTest : public ::testing::Test {
protected:
    std::shared_ptr<system_state_t> state_ = std::make_shared<system_state_t>();
    std::shared_ptr<ps::Mixer> mixer_ = std::make_shared<ps::Mixer>(44100);
    // Before the output: its thread tells these until the output is gone.
    told_t told_;
    ps::DeviceDescription description_;
    std::string why_;
    std::unique_ptr<ps::Output> output_;

    void Open() {
        output_ = ps::OpenOutputOver(std::make_unique<FakeAudioSystem>(state_), mixer_, 44100, &description_,
                                     &why_);
        if (!output_) return;
        output_->SetEvents(told_.Listener());
    }
    void TearDown() override { output_.reset(); }
};

TEST_F(OutputReturnTest, TheLostDriverAloneIsStartedAgainEveryTwoSecondsOnTheOwnerThread) {
    const clock_point lost_at = clock_point{} + 100s;
    state_->now = lost_at;
    Open();
    ASSERT_TRUE(output_) << why_;
    EXPECT_EQ(description_.description, "SDL audio (pulseaudio)");
    // The game's music, which plays on by the clock while no device mixes it.
    // (longer than any step of the clock here: one mix counts at most one loop)
    auto voice = std::make_shared<ps::Voice>(output_testing::Stereo16(), 0u, 4u * 44100u * 4u);
    auto music = std::make_shared<ps::Buffer>(mixer_, voice);
    ASSERT_EQ(music->Play(ps::kPlayLooping), ps::kOk);

    {
        std::lock_guard guard(state_->lock);
        state_->device_stopped = true;
        // What SDL would find first now, were it left to choose.
        state_->driver = "alsa";
    }
    ASSERT_TRUE(told_.WaitFor(1, kGiveUp));
    EXPECT_EQ(state_->Calls("CloseDevice").size(), 1u);
    const uint64_t played_at_loss = music->PlayedFrames();

    // Not before two seconds.
    ASSERT_TRUE(state_->SetTimeAndWatch(lost_at + 1500ms));
    EXPECT_TRUE(state_->Calls("RestartDriver").empty());
    EXPECT_EQ(music->PlayedFrames() - played_at_loss, 44100u * 3u / 2u);

    ASSERT_TRUE(state_->SetTimeAndWatch(lost_at + 2s));
    ASSERT_TRUE(state_->SetTimeAndWatch(lost_at + 3500ms));
    ASSERT_TRUE(state_->SetTimeAndWatch(lost_at + 4s));
    {
        std::lock_guard guard(state_->lock);
        state_->restart_works = true;
        state_->driver = "pulseaudio";
    }
    ASSERT_TRUE(state_->SetTimeAndWatch(lost_at + 5500ms));
    ASSERT_TRUE(state_->SetTimeAndWatch(lost_at + 6s));
    ASSERT_TRUE(told_.WaitFor(2, kGiveUp));
    // Back: nothing more is started.
    ASSERT_TRUE(state_->SetTimeAndWatch(lost_at + 20s));

    const std::vector<call_t> restarts = state_->Calls("RestartDriver");
    ASSERT_EQ(restarts.size(), 3u);
    const clock_point expected[] = {lost_at + 2s, lost_at + 4s, lost_at + 6s};
    for (size_t i = 0; i < restarts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(restarts[i].driver, "pulseaudio");
        EXPECT_EQ(restarts[i].at, expected[i]);
    }
    EXPECT_EQ(state_->Calls("OpenDevice").size(), 2u);  // the first open and the one that took
    const std::vector<std::pair<bool, std::string>> told = told_.Events();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], std::make_pair(false, std::string("SDL audio (pulseaudio)")));
    EXPECT_EQ(told[1], std::make_pair(true, std::string("SDL audio (pulseaudio)")));

    output_.reset();
    std::lock_guard guard(state_->lock);
    ASSERT_FALSE(state_->calls.empty());
    EXPECT_EQ(state_->calls.front().name, "StartSubsystem");
    EXPECT_EQ(state_->calls.back().name, "StopSubsystem");
    // One thread owns the system's audio from its start to its stop, and it is not the
    // thread that opened the output.
    const std::thread::id owner = state_->calls.front().thread;
    EXPECT_NE(owner, std::this_thread::get_id());
    for (const call_t& c : state_->calls) EXPECT_EQ(c.thread, owner) << c.name;
}

TEST_F(OutputReturnTest, AnOutputThatCannotStartSaysWhyAndStopsWhatItStarted) {
    for (const bool start_fails : {true, false}) {
        SCOPED_TRACE(start_fails ? "no subsystem" : "no device");
        state_ = std::make_shared<system_state_t>();
        state_->start_fails = start_fails;
        state_->device_stopped = !start_fails;  // the device does not open
        why_.clear();
        Open();
        EXPECT_FALSE(output_);
        // The reason is read on the thread that failed (SDL keeps it per thread).
        EXPECT_EQ(why_, "no audio driver answered");
        EXPECT_EQ(state_->Calls("StopSubsystem").size(), start_fails ? 0u : 1u);
    }
}

}  // namespace output_return_test
