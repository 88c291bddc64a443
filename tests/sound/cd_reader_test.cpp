// The CD back end's reader threads against the calls of the main thread, stepped
// through the reader's hooks: a stop that comes while a reader starts its stream, a
// reader blocked in a read at shut-down, the ends of plays of several devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/cd_audio.h"
#include "platform/sound/cd_audio_cdio.h"
#include "tests/sound/cd_disc_fixture.h"

namespace cd_reader_test {

namespace ps = platform::sound;
using namespace cd_disc_fixture;

// What the reader threads have reached, told to the test.
struct steps_t {
    std::mutex mutex;
    std::condition_variable changed;
    int at_play = 0, ended = 0, blocked = 0;
    bool go = false, unblock = false;

    template <class Predicate>
    bool wait(Predicate done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), done);
    }
    void set(bool steps_t::*flag) {
        std::lock_guard lock(mutex);
        this->*flag = true;
        changed.notify_all();
    }
};

// A disc whose first read never ends until the test lets it (a scratched disc).
class blocking_sectors_t final : public ps::cd_sector_source_i {
public:
    explicit blocking_sectors_t(std::shared_ptr<steps_t> steps) : steps_(std::move(steps)) {}
    void seek(int32_t) override {}
    bool read(uint8_t*) override {
        std::unique_lock lock(steps_->mutex);
        ++steps_->blocked;
        steps_->changed.notify_all();
        steps_->changed.wait(lock, [&] { return steps_->unblock; });
        return false;
    }

private:
    std::shared_ptr<steps_t> steps_;
};

class CdReaderTest : public CdDiscFixture {
protected:
    // Ends of readers are counted; the other hooks by the test.
    ps::cdio_options_t Options() {
        ps::cdio_options_t options;
        options.first_drive = WriteDisc(sandbox);
        options.hooks.reader_ended = [steps = steps](uint32_t) {
            std::lock_guard lock(steps->mutex);
            ++steps->ended;
            steps->changed.notify_all();
        };
        return options;
    }
    // Pulls until `frames` frames have come out of a playing stream (frames pulled
    // before a stream starts move nothing); returns the first of them.
    std::vector<int16_t> PullPlayed(size_t frames) {
        for (int i = 0; i < 20000; ++i) {
            std::vector<int16_t> frame = Pull(1);
            if (frame[0] != 0 || frame[1] != 0) {
                std::vector<int16_t> rest = Pull(frames - 1);
                frame.insert(frame.end(), rest.begin(), rest.end());
                return frame;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }

    std::shared_ptr<steps_t> steps = std::make_shared<steps_t>();
};

TEST_F(CdReaderTest, APlayStoppedWhileItsReaderStartsItsStreamStaysSilent) {
    ps::cdio_options_t options = Options();
    // The first play's reader waits, between its check for a stop and the start of
    // its stream, until the main thread has stopped that play.
    options.hooks.before_play = [steps = steps](uint32_t) {
        std::unique_lock lock(steps->mutex);
        if (steps->at_play++ > 0) return;
        steps->changed.notify_all();
        steps->changed.wait(lock, [&] { return steps->go; });
    };
    Install(std::move(options));
    const uint32_t device = backend->open("a:\\");
    ASSERT_NE(device, 0u);
    ASSERT_TRUE(backend->play(device, 3, 0));
    ASSERT_TRUE(steps->wait([&] { return steps->at_play == 1; }));
    ASSERT_TRUE(backend->stop(device));
    steps->set(&steps_t::go);
    ASSERT_TRUE(steps->wait([&] { return steps->ended == 1; }));
    for (int16_t s : Pull(4410)) ASSERT_EQ(s, 0);

    // The next track plays alone, no ring of the old one under it.
    ASSERT_TRUE(backend->play(device, 2, 3));
    const std::vector<int16_t> out = PullPlayed(2000);
    ASSERT_EQ(out.size(), 4000u);
    for (size_t i = 0; i < 2000; ++i)
        for (int c = 0; c < 2; ++c) ASSERT_NEAR(out[i * 2 + c], Tone(2, i, c), 2.0) << "frame " << i;
}

TEST_F(CdReaderTest, ShutDownLeavesAReaderBlockedInAReadBehindAndNamesItsDrive) {
    ps::cdio_options_t options = Options();
    options.hooks.open_sectors = [steps = steps](const std::string&, int32_t) {
        return std::make_unique<blocking_sectors_t>(steps);
    };
    const std::string source = options.first_drive;
    Install(std::move(options));
    const uint32_t device = backend->open("a:\\");
    ASSERT_TRUE(backend->play(device, 1, 2));
    ASSERT_TRUE(steps->wait([&] { return steps->blocked == 1; }));

    // Returns though the reader cannot end; afterwards nothing opens or plays.
    EXPECT_EQ(backend->shutdown(std::chrono::milliseconds(50)), std::vector<std::string>{source});
    EXPECT_EQ(backend->open("a:\\"), 0u);
    EXPECT_TRUE(backend->shutdown(std::chrono::milliseconds(50)).empty());
    // The back end goes while its reader is still blocked; the reader ends later on
    // what it holds itself.
    ps::set_cd_audio(nullptr);
    backend.reset();
    steps->set(&steps_t::unblock);
    ASSERT_TRUE(steps->wait([&] { return steps->ended == 1; }));
    for (int16_t s : Pull(4410)) ASSERT_EQ(s, 0);
}

TEST_F(CdReaderTest, ShutDownEndsReadersThatAreNotBlockedAndTheDriveScan) {
    Install(Options());
    const uint32_t device = backend->open("a:\\");
    ASSERT_TRUE(backend->play(device, 3, 0));
    ASSERT_FALSE(PullPlayed(100).empty());
    backend->is_cd_drive("a:\\");  // a scan in the background
    EXPECT_TRUE(backend->shutdown(std::chrono::seconds(60)).empty());
    EXPECT_EQ(steps->ended, 1);
    for (int16_t s : Pull(4410)) ASSERT_EQ(s, 0);
}

TEST_F(CdReaderTest, AStoppedPlaysEndIsDroppedAndTheOtherDevicesEndsAreKept) {
    Install(Options());
    const uint32_t first = backend->open("a:\\"), second = backend->open("a:\\");
    ASSERT_TRUE(backend->play(first, 1, 2));
    ASSERT_TRUE(backend->play(second, 2, 3));
    // Both one-second tracks play to their ends (each reader has told its end by then).
    const auto play_to_the_ends = [&](int ends) {
        for (int i = 0; i < 20000; ++i) {
            {
                std::lock_guard lock(steps->mutex);
                if (steps->ended == ends) return true;
            }
            Pull(2205);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    ASSERT_TRUE(play_to_the_ends(2));
    ASSERT_TRUE(backend->stop(first));
    uint32_t device = 0, code = 0;
    ASSERT_TRUE(backend->take_notification(&device, &code));
    EXPECT_EQ(device, second);
    EXPECT_EQ(code, ps::kMediaNotifySuccessful);
    EXPECT_FALSE(backend->take_notification(&device, &code));
    // Left alone, both ends are told.
    ASSERT_TRUE(backend->play(first, 1, 2));
    ASSERT_TRUE(backend->play(second, 2, 3));
    ASSERT_TRUE(play_to_the_ends(4));
    std::vector<uint32_t> told;
    while (backend->take_notification(&device, &code)) told.push_back(device);
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<uint32_t>{std::min(first, second), std::max(first, second)}));
}

}  // namespace cd_reader_test
