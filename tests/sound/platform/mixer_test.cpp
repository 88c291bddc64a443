/*
 * Checks the mixer sample by sample by playing small PCM buffers on a Null output device, which
 * mixes only when a test pulls frames, so the results do not depend on time. A test fills a buffer
 * through a lock, starts it, pulls a number of frames and compares the interleaved left and right
 * samples, the status or the cursors with values worked out by hand. The fixture opens a new
 * device for each test, so no voice carries over from one to the next. The last tests open devices
 * of their own, to cover the SDL output and the output format that is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound/buffer.h"
#include "platform/sound/device.h"
#include "platform/sound/types.h"

namespace ps = platform::sound;

namespace mixer_test {

// The block size is worked out first because the byte rate is built from it: 2 channels of 16 bits
// at 44100 Hz give 4 bytes a frame and 176400 bytes a second.
ps::WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    ps::WaveFormat f;
    f.format_tag = ps::kFormatPcm;
    f.channels = channels;
    f.samples_per_sec = rate;
    f.bits_per_sample = bits;
    f.block_align = static_cast<uint16_t>(channels * bits / 8);
    f.avg_bytes_per_sec = rate * f.block_align;
    return f;
}

// One frame is 4 bytes here, the factor between the frames pulled and the byte offsets that locks
// and cursors use.
const ps::WaveFormat kStereo = Pcm(2, 44100, 16);

class MixerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use device_ without
    // checking it.
    void SetUp() override { ASSERT_EQ(ps::Device::Open(ps::OutputKind::Null, kStereo, &device_), ps::kOk); }

    // Returns null when creation fails. The checks are EXPECT because gtest's ASSERT macros return
    // void and cannot stand in a function with a result.
    std::shared_ptr<ps::Buffer> Make(const ps::WaveFormat& format, const void* bytes, uint32_t size,
                                     uint32_t flags = ps::kBufferCtrlVolume | ps::kBufferCtrlPan) {
        std::shared_ptr<ps::Buffer> buffer;
        EXPECT_EQ(device_->CreateBuffer(flags, format, size, &buffer), ps::kOk);
        if (!buffer) return nullptr;
        ps::LockedRegion region;
        EXPECT_EQ(buffer->Lock(0, size, &region, 0), ps::kOk);
        // A lock of the whole buffer from offset 0 cannot wrap, so the first part holds all the
        // bytes.
        std::memcpy(region.first, bytes, region.first_bytes);
        EXPECT_EQ(buffer->Unlock(region), ps::kOk);
        return buffer;
    }
    std::shared_ptr<ps::Buffer> MakeStereo(const std::vector<int16_t>& samples) {
        return Make(kStereo, samples.data(), static_cast<uint32_t>(samples.size() * 2));
    }

    // Each frame gives two samples: out[2 * i] is left and out[2 * i + 1] is right.
    std::vector<int16_t> Pull(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        EXPECT_TRUE(device_->Pull(out.data(), frames));
        return out;
    }

    std::unique_ptr<ps::Device> device_;
};

// Neighbouring samples differ, so a shifted or swapped channel shows. For 100 frames the values
// run from -15000 to -7637 and none is zero, so a zero in the output can only be silence.
std::vector<int16_t> Pattern(size_t frames) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>((static_cast<int>(i) * 37) % 30000 - 15000);
    return s;
}

TEST_F(MixerTest, ASingleVoiceAtFullVolumeComesOutUnchangedAndLoopsWithoutAGap) {
    const std::vector<int16_t> pcm = Pattern(100);
    auto buffer = MakeStereo(pcm);
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->Play(ps::kPlayLooping), ps::kOk);
    // 250 frames are two and a half passes over the 100 in the buffer, so the comparison crosses
    // the loop point twice.
    const std::vector<int16_t> out = Pull(250);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pcm[i % pcm.size()]) << "sample " << i;
    uint32_t status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, ps::kStatusPlaying | ps::kStatusLooping);
}

TEST_F(MixerTest, AOneShotVoiceStopsAtItsEndFollowedBySilenceAndRewinds) {
    const std::vector<int16_t> pcm = Pattern(100);
    auto buffer = MakeStereo(pcm);
    buffer->Play(0);
    const std::vector<int16_t> out = Pull(150);
    for (size_t i = 0; i < 200; ++i) ASSERT_EQ(out[i], pcm[i]);
    for (size_t i = 200; i < 300; ++i) ASSERT_EQ(out[i], 0);
    // Starting from 99 proves that the zeros checked below were written by the calls.
    uint32_t status = 99;
    uint32_t cursor = 99;
    buffer->GetStatus(&status);
    buffer->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(cursor, 0u);
}

TEST_F(MixerTest, ThePlayCursorAdvancesWithPulledFramesAndStopKeepsIt) {
    auto buffer = MakeStereo(Pattern(1000));
    buffer->Play(0);
    Pull(100);
    uint32_t play = 0;
    uint32_t write = 0;
    buffer->GetCurrentPosition(&play, &write);
    // 100 frames of 4 bytes. The 50 pulled after the restart bring the cursor to 600, while those
    // pulled during the stop add nothing.
    EXPECT_EQ(play, 400u);
    EXPECT_EQ(write, 400u);
    buffer->Stop();
    Pull(100);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 400u);
    buffer->Play(0);
    Pull(50);
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 600u);
    // Stopped frames are not counted as played.
    EXPECT_EQ(buffer->PlayedFrames(), 150u);
}

struct GainCase {
    // Hundredths of a decibel: -2000 gives 10^-1, so a sample of 10000 comes out as 1000.
    int32_t volume;
    // Negative values quieten the right channel and positive ones the left. With volume and pan
    // both at -2000, the left is scaled by 0.1 and the right by 0.1 * 0.1 = 0.01.
    int32_t pan;
    double left;
    double right;
};

class MixerGainTest : public MixerTest, public ::testing::WithParamInterface<GainCase> {};

// Volume is 10^(att/2000) on both channels; a pan attenuates the opposite channel only.
TEST_P(MixerGainTest, VolumeAndPanScaleTheChannels) {
    const GainCase& c = GetParam();
    auto buffer = MakeStereo(std::vector<int16_t>(20, 10000));
    ASSERT_EQ(buffer->SetVolume(c.volume), ps::kOk);
    ASSERT_EQ(buffer->SetPan(c.pan), ps::kOk);
    buffer->Play(ps::kPlayLooping);
    const std::vector<int16_t> out = Pull(4);
    // The tolerance of one step covers rounding, and also the lowest volume: 10^-5 of 10000 is
    // 0.1, not exactly zero.
    EXPECT_NEAR(out[0], 10000 * c.left, 1.0);
    EXPECT_NEAR(out[1], 10000 * c.right, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerGainTest,
                         ::testing::Values(GainCase{0, 0, 1.0, 1.0}, GainCase{-2000, 0, 0.1, 0.1},
                                           GainCase{-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
                                           GainCase{-10000, 0, 0.0, 0.0}, GainCase{0, -10000, 1.0, 0.0},
                                           GainCase{0, 10000, 0.0, 1.0}, GainCase{0, 2000, 0.1, 1.0},
                                           GainCase{-2000, -2000, 0.1, 0.01}));

TEST_F(MixerTest, MonoAndEightBitVoicesReachBothChannelsOnTheSixteenBitScale) {
    const uint8_t mono8[4] = {192, 64, 128, 255};
    auto buffer = Make(Pcm(1, 44100, 8), mono8, 4);
    buffer->Play(0);
    const std::vector<int16_t> out = Pull(4);
    // Eight-bit samples are unsigned with silence at 128, so each becomes (value - 128) * 256: 192
    // gives 16384 and 255 gives 32512.
    const int16_t expected[4] = {16384, -16384, 0, 32512};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]);
        EXPECT_EQ(out[2 * i + 1], expected[i]);
    }
}

TEST_F(MixerTest, AVoiceAtHalfTheOutputRateIsInterpolatedAndAdvancesAtHalfSpeed) {
    const int16_t mono[4] = {0, 1000, 2000, 3000};
    auto buffer = Make(Pcm(1, 22050, 16), mono, sizeof mono);
    buffer->Play(0);
    const std::vector<int16_t> out = Pull(4);
    // Each output frame moves half a source frame, so every second value lies midway between two
    // neighbours, such as 500 between 0 and 1000.
    const int16_t expected[4] = {0, 500, 1000, 1500};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
    uint32_t cursor = 0;
    buffer->GetCurrentPosition(&cursor, nullptr);
    EXPECT_EQ(cursor, 4u);  // two mono frames
}

TEST_F(MixerTest, VoicesAreSummedAndSaturate) {
    auto a = MakeStereo(std::vector<int16_t>(8, 30000));
    auto b = MakeStereo(std::vector<int16_t>(8, 10000));
    auto c = MakeStereo(std::vector<int16_t>(8, -30000));
    a->Play(ps::kPlayLooping);
    b->Play(ps::kPlayLooping);
    // 30000 + 10000 is 40000, held at the 16-bit maximum.
    EXPECT_EQ(Pull(1)[0], 32767);
    c->Play(ps::kPlayLooping);
    // The limit applies to the finished sum: 40000 - 30000 is 10000, whereas limiting after the
    // first two voices would leave 2767.
    EXPECT_EQ(Pull(1)[0], 10000);
    a->Stop();
    c->SetVolume(0);
    EXPECT_EQ(Pull(1)[0], -20000);
}

TEST_F(MixerTest, DroppingTheLastReferenceStopsTheVoice) {
    auto buffer = MakeStereo(std::vector<int16_t>(8, 1000));
    buffer->Play(ps::kPlayLooping);
    EXPECT_EQ(Pull(1)[0], 1000);
    // The test holds the only handle, and the voice is looping, so nothing but its release can end
    // the sound.
    buffer.reset();
    EXPECT_EQ(Pull(2)[0], 0);
}

TEST_F(MixerTest, ALockThatWrapsComesInTwoParts) {
    auto buffer = MakeStereo(Pattern(100));  // 400 bytes
    ps::LockedRegion region;
    // Bytes 300 to 499 of a 400-byte buffer: 100 up to the end, then 100 from the start.
    ASSERT_EQ(buffer->Lock(300, 200, &region, 0), ps::kOk);
    EXPECT_EQ(region.first_bytes, 100u);
    EXPECT_EQ(region.second_bytes, 100u);
    ASSERT_NE(region.second, nullptr);
    std::memset(region.first, 0, region.first_bytes);
    std::memset(region.second, 0, region.second_bytes);
    EXPECT_EQ(buffer->Unlock(region), ps::kOk);

    buffer->Play(0);
    const std::vector<int16_t> out = Pull(100);
    for (size_t i = 0; i < 50; ++i) EXPECT_EQ(out[i], 0);     // bytes 0..99
    EXPECT_NE(out[60], 0);                                    // untouched middle
    for (size_t i = 150; i < 200; ++i) EXPECT_EQ(out[i], 0);  // bytes 300..399

    // With this flag the size of 0 is ignored; without it a lock of 0 bytes is refused.
    ASSERT_EQ(buffer->Lock(0, 0, &region, ps::kLockEntireBuffer), ps::kOk);
    EXPECT_EQ(region.first_bytes, 400u);
    EXPECT_EQ(region.second, nullptr);
}

TEST_F(MixerTest, BadLocksAndControlsAreRefused) {
    // Created with no control flags, so volume and pan are unavailable. The temporary vector lives
    // until the end of the statement, long enough for Make to copy from it.
    auto plain = Make(kStereo, std::vector<int16_t>(8).data(), 16, 0);
    ps::LockedRegion region;
    // An offset equal to the size is already outside the buffer.
    EXPECT_EQ(plain->Lock(16, 4, &region, 0), ps::kErrInvalidParam);
    EXPECT_EQ(plain->Lock(0, 17, &region, 0), ps::kErrInvalidParam);
    EXPECT_EQ(plain->Lock(0, 0, &region, 0), ps::kErrInvalidParam);
    EXPECT_EQ(plain->SetVolume(-100), ps::kErrControlUnavail);
    EXPECT_EQ(plain->SetPan(100), ps::kErrControlUnavail);

    auto full = MakeStereo(std::vector<int16_t>(8));
    // One step beyond each limit: volume runs from -10000 to 0, and pan ends at 10000.
    EXPECT_EQ(full->SetVolume(1), ps::kErrInvalidParam);
    EXPECT_EQ(full->SetVolume(-10001), ps::kErrInvalidParam);
    EXPECT_EQ(full->SetPan(10001), ps::kErrInvalidParam);
}

TEST_F(MixerTest, CreationAcceptsOnlyPlayablePcm) {
    std::shared_ptr<ps::Buffer> buffer;
    ps::WaveFormat odd = kStereo;
    // Two 16-bit channels need 4 bytes a frame, so the fields contradict each other.
    odd.block_align = 3;
    EXPECT_EQ(device_->CreateBuffer(0, odd, 64, &buffer), ps::kErrBadFormat);
    EXPECT_EQ(device_->CreateBuffer(0, Pcm(3, 44100, 16), 64, &buffer), ps::kErrBadFormat);
    EXPECT_EQ(device_->CreateBuffer(0, Pcm(2, 44100, 24), 64, &buffer), ps::kErrBadFormat);
    ps::WaveFormat compressed = kStereo;
    compressed.format_tag = ps::kFormatMpegLayer3;
    EXPECT_EQ(device_->CreateBuffer(0, compressed, 64, &buffer), ps::kErrBadFormat);
    // Two bytes are less than one 4-byte frame.
    EXPECT_EQ(device_->CreateBuffer(0, kStereo, 2, &buffer), ps::kErrInvalidParam);
    EXPECT_EQ(device_->CreateBuffer(ps::kBufferPrimary, kStereo, 64, &buffer), ps::kErrInvalidParam);
    EXPECT_FALSE(buffer);

    device_->RefuseFlags(ps::kBufferGlobalFocus);
    EXPECT_EQ(device_->CreateBuffer(ps::kBufferGlobalFocus, kStereo, 64, &buffer), ps::kErrInvalidParam);
    // The same request without the refused flag succeeds, so only the flag was the cause.
    EXPECT_EQ(device_->CreateBuffer(0, kStereo, 64, &buffer), ps::kOk);
}

// Headless runs use SDL's dummy driver, which consumes audio in real time.
TEST(SoundDeviceTest, TheSdlOutputOpensAndCannotBePulledFrom) {
    // Must come before Open, since SDL picks its driver when audio starts. The final 0 keeps a
    // driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<ps::Device> device;
    std::string why;
    ASSERT_EQ(ps::Device::Open(ps::OutputKind::Sdl, kStereo, &device, &why), ps::kOk) << why;
    EXPECT_FALSE(device->description().description.empty());
    std::vector<int16_t> out(8);
    // SDL's own callback takes the mixed frames here, so a pull by hand is turned down.
    EXPECT_FALSE(device->Pull(out.data(), 4));
    std::shared_ptr<ps::Buffer> buffer;
    EXPECT_EQ(device->CreateBuffer(ps::kBufferCtrlVolume, kStereo, 64, &buffer), ps::kOk);
    EXPECT_EQ(buffer->Play(ps::kPlayLooping), ps::kOk);
}

TEST(SoundDeviceTest, TheOutputMustBeSixteenBitStereo) {
    std::unique_ptr<ps::Device> device;
    EXPECT_EQ(ps::Device::Open(ps::OutputKind::Null, Pcm(1, 44100, 16), &device), ps::kErrBadFormat);
    EXPECT_FALSE(device);
}

}  // namespace mixer_test
