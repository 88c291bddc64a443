/*
 * Feeds DecodeWaveFile sounds in WAV, Ogg Vorbis and MPEG layer III, and checks the byte count it
 * returns, the format it fills in and the PCM it hands over. Each sound is written into the
 * sandbox with Put and decoded by its path. A decode that fails returns 0, and several tests also
 * look for the line it leaves in the log. The parts beneath the decoder (the gain, the memory
 * reader's callbacks, the MPEG header and the error texts) are also called directly, with small
 * tables of inputs and results.
 */
#include "sound/decode.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tests/sound/sound_fixtures.h"

namespace decode_test {

using namespace sound_testing;
namespace ps = platform::sound;

class DecodeTest : public SoundTest {};

std::string Bytes(size_t n, int seed) {
    std::string s(n, '\0');
    // The values run from 1 to 251 and are never 0, so bytes the decoder filled with zeros cannot
    // be mistaken for sound data. With seed 3 the string starts 4, 11, 18.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 251 + 1);
    return s;
}

// ---- WAV ------------------------------------------------------------------------------------

struct WavCase {
    const char* name;
    uint32_t data_bytes;  // bytes present in the file
    uint32_t declared;    // the header's data size
    bool want_pcm;
    // A limit of 0 means no limit.
    uint32_t limit;
    uint32_t expected;  // returned bytes
    uint32_t copied;    // leading bytes equal to the file's data; the rest zero
};

class WavDecodeTest : public DecodeTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavDecodeTest, LengthAndBytes) {
    const WavCase& c = GetParam();
    const std::string data = Bytes(c.data_bytes, 3);
    const std::string path = Put("sound/case.wav", MakeWav(2, 22050, 16, data, c.declared));
    ps::WaveFormat format;
    local_block_t pcm;
    // A null block asks for the format and length alone; the count is then not backed by any
    // bytes, and the test returns before looking at them.
    const uint32_t n = DecodeWaveFile(path.c_str(), &format, c.want_pcm ? &pcm : nullptr, c.limit, 1.0f);
    EXPECT_EQ(n, c.expected);
    EXPECT_EQ(format.format_tag, ps::kFormatPcm);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samples_per_sec, 22050u);
    EXPECT_EQ(format.avg_bytes_per_sec, 22050u * 4);
    EXPECT_EQ(format.block_align, 4);
    EXPECT_EQ(format.bits_per_sample, 16);
    if (!c.want_pcm) return;
    ASSERT_TRUE(pcm);
    // The sound is checked in two parts: the leading bytes must be the file's own, and what lies
    // between them and the returned length must be zero. For the short file with a limit of 3000,
    // bytes 0 to 999 are data and 1000 to 2999 are zero.
    EXPECT_EQ(std::memcmp(pcm.get(), data.data(), c.copied), 0);
    for (uint32_t i = c.copied; i < n; ++i) ASSERT_EQ(pcm[i], 0) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavDecodeTest,
    ::testing::Values(WavCase{"whole", 1000, 1000, true, 0, 1000, 1000},
                      WavCase{"limit past the data is zero-filled", 1000, 1000, true, 1500, 1500, 1000},
                      WavCase{"limit inside the data", 1000, 1000, true, 400, 400, 400},
                      // Only the header is read: the declared size is the answer.
                      WavCase{"format only", 100, 5000, false, 0, 5000, 0},
                      WavCase{"format only with a limit", 1000, 1000, false, 300, 300, 0},
                      // A header claiming more than the file holds gives what is there.
                      WavCase{"short file without limit", 1000, 5000, true, 0, 1000, 1000},
                      WavCase{"short file with limit", 1000, 5000, true, 3000, 3000, 1000}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "format only" becomes
        // "format_only". The names must still differ from one another after this, because
        // GoogleTest refuses duplicates.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(DecodeTest, AFileShorterThanTheHeaderOrMissingGivesNothing) {
    // 43 bytes is one short of the 44 a plain WAV header takes, so no field can be relied on and
    // the block stays empty.
    const std::string path = Put("sound/tiny.wav", std::string(43, 'x'));
    local_block_t pcm;
    EXPECT_EQ(DecodeWaveFile(path.c_str(), nullptr, &pcm, 0, 1.0f), 0u);
    EXPECT_FALSE(pcm);
    EXPECT_EQ(DecodeWaveFile((sandbox_.program() + "sound/none.wav").c_str(), nullptr, &pcm, 0, 1.0f), 0u);
}

// A file cut short, or one that holds no sound, is named in the log.
TEST_F(DecodeTest, CutAndEmptySoundsAreNamedInTheLog) {
    // The header declares 5000 bytes and the file holds 1000. That is reported but is no failure:
    // the 1000 bytes are still returned, while the empty file below gives 0.
    const std::string cut = Put("sound/cut.wav", MakeWav(2, 22050, 16, Bytes(1000, 3), 5000));
    local_block_t pcm;
    ClearLog();
    EXPECT_EQ(DecodeWaveFile(cut.c_str(), nullptr, &pcm, 0, 1.0f), 1000u);
    EXPECT_NE(Log().find("DecodeWaveFile: the sound data is cut short (1000 of 5000 bytes) \"" + cut + "\""),
              std::string::npos)
        << Log();
    const std::string empty = Put("sound/empty.wav", "");
    ClearLog();
    EXPECT_EQ(DecodeWaveFile(empty.c_str(), nullptr, &pcm, 0, 1.0f), 0u);
    EXPECT_NE(Log().find("DecodeWaveFile: the file holds no sound that can be played \"" + empty + "\""),
              std::string::npos)
        << Log();
}

TEST_F(DecodeTest, AnId3TagLargerThanTheFileIsReadAsWav) {
    std::string file = MakeWav(1, 8000, 8, Bytes(100, 1));
    // The first ten bytes become an ID3 header whose size (28 bits) exceeds the file;
    // the WAV fields from byte 22 on are untouched.
    const char id3[10] = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
    // This overwrites the RIFF mark. The tag's size takes seven bits from each of its four bytes,
    // so four times 0x7F is 268435455, far past the end of this small file, and the tag cannot be
    // skipped.
    std::memcpy(file.data(), id3, 10);
    const std::string path = Put("sound/id3.wav", file);
    ps::WaveFormat format;
    local_block_t pcm;
    EXPECT_EQ(DecodeWaveFile(path.c_str(), &format, &pcm, 0, 1.0f), 100u);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bits_per_sample, 8);
}

struct GainCase {
    uint16_t bits;
    // For 16 bits this is a signed sample; for 8 bits it is an unsigned byte whose silence is 128.
    int sample;
    float gain;
    int expected;
};

class GainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(GainTest, ScalesTruncatesAndSaturates) {
    const GainCase& c = GetParam();
    uint8_t bytes[2] = {};
    if (c.bits == 16) {
        const int16_t s = static_cast<int16_t>(c.sample);
        std::memcpy(bytes, &s, 2);
        // The second argument counts bytes, not samples: 2 for the single 16-bit sample here, 1
        // for the 8-bit one below.
        ApplyGain(bytes, 2, 16, c.gain);
        int16_t out;
        std::memcpy(&out, bytes, 2);
        EXPECT_EQ(out, c.expected);
    } else {
        bytes[0] = static_cast<uint8_t>(c.sample);
        ApplyGain(bytes, 1, 8, c.gain);
        EXPECT_EQ(bytes[0], c.expected);
    }
}

// Results are cut toward zero: -3 * 0.5 = -1.5 gives -1. The 8-bit gain works on the distance from
// 128: 138 is 10 above, half of that is 5, giving 133; 20 is 108 below, and doubling that falls
// under 0, so it stays at 0.
INSTANTIATE_TEST_SUITE_P(Cases, GainTest,
                         ::testing::Values(GainCase{16, 20000, 2.0f, 32767},
                                           GainCase{16, -20000, 2.0f, -32768}, GainCase{16, 3, 0.5f, 1},
                                           GainCase{16, -3, 0.5f, -1}, GainCase{16, 1000, 1.5f, 1500},
                                           GainCase{8, 200, 2.0f, 255}, GainCase{8, 20, 2.0f, 0},
                                           GainCase{8, 128, 2.0f, 128}, GainCase{8, 138, 0.5f, 133}));

TEST_F(DecodeTest, GainAppliesToTheDecodedSamples) {
    const std::string path = Put("sound/gain.wav", MakeWav(1, 8000, 16, Samples16({100, -20000, 20000})));
    local_block_t pcm;
    // Three mono 16-bit samples are 6 bytes. Doubling the last two would give -40000 and 40000, so
    // they stop at the ends of the 16-bit range.
    ASSERT_EQ(DecodeWaveFile(path.c_str(), nullptr, &pcm, 0, 2.0f), 6u);
    EXPECT_EQ(ToSamples16(pcm.get(), 6), (std::vector<int16_t>{200, -32768, 32767}));
}

// ---- Ogg Vorbis -----------------------------------------------------------------------------------

// What vorbisfile itself decodes from the file (the reference for our memory reader).
std::vector<uint8_t> ReferenceDecode(const std::string& path) {
    OggVorbis_File vf;
    std::vector<uint8_t> out;
    // A file that cannot be opened gives an empty vector, which the caller's size check catches.
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    char buffer[4096];
    int bitstream = 0;
    long n;
    // The arguments ask for little-endian, 2-byte, signed samples, the layout the decoder is
    // compared in. One call may return less than the buffer holds, so the loop runs until 0 (the
    // end) or a negative value (an error).
    while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    // This also closes the file that ov_fopen opened.
    ov_clear(&vf);
    return out;
}

TEST_F(DecodeTest, OggDecodesFromMemoryToTheLibrarysOwnPcm) {
    const std::string ogg = EncodeOgg(2, 44100, Sine(2, 44100, 22050, 440.0));
    ASSERT_FALSE(ogg.empty());
    const std::string path = Put("sound/tone.ogg", ogg);
    const std::vector<uint8_t> reference = ReferenceDecode(path);
    // Half a second at 44100 Hz is 22050 frames of 4 bytes, 88200 in all. Checking the reference
    // first keeps two empty results from passing as equal.
    ASSERT_EQ(reference.size(), 22050u * 4);

    ps::WaveFormat format;
    local_block_t pcm;
    const uint32_t n = DecodeWaveFile(path.c_str(), &format, &pcm, 0, 1.0f);
    ASSERT_EQ(n, reference.size());
    EXPECT_EQ(std::memcmp(pcm.get(), reference.data(), n), 0);
    EXPECT_EQ(format.format_tag, ps::kFormatPcm);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samples_per_sec, 44100u);
    EXPECT_EQ(format.bits_per_sample, 16);
    EXPECT_EQ(format.block_align, 4);
    EXPECT_EQ(format.avg_bytes_per_sec, 176400u);

    // A limit ends the decode there; a gain scales what was decoded.
    local_block_t part;
    // 10000 bytes are 2500 stereo frames. Since the gain comes after decoding, each sample must be
    // exactly twice the reference, held to the 16-bit range.
    ASSERT_EQ(DecodeWaveFile(path.c_str(), nullptr, &part, 10000, 2.0f), 10000u);
    const std::vector<int16_t> got = ToSamples16(part.get(), 10000);
    const std::vector<int16_t> ref = ToSamples16(reference.data(), 10000);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], std::clamp(ref[i] * 2, -32768, 32767)) << "sample " << i;
}

TEST_F(DecodeTest, AMonoOggKeepsItsFormat) {
    const std::string path = Put("sound/mono.ogg", EncodeOgg(1, 22050, Sine(1, 22050, 5000, 300.0)));
    ps::WaveFormat format;
    local_block_t pcm;
    EXPECT_EQ(DecodeWaveFile(path.c_str(), &format, &pcm, 0, 1.0f), 5000u * 2);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samples_per_sec, 22050u);
    EXPECT_EQ(format.block_align, 2);
}

TEST_F(DecodeTest, ABrokenOggIsLoggedAndGivesNothing) {
    std::string ogg = EncodeOgg(1, 22050, Sine(1, 22050, 5000, 300.0));
    // An Ogg page header is 27 bytes plus one length byte for this single packet, so the packet
    // starts at 28, and a Vorbis identification header is 30 bytes long. The page's opening mark
    // stays intact, so the file still looks like Ogg.
    std::memset(ogg.data() + 28, 'x', 30);  // the identification header's packet
    const std::string path = Put("sound/broken.ogg", ogg);
    local_block_t pcm;
    EXPECT_EQ(DecodeWaveFile(path.c_str(), nullptr, &pcm, 0, 1.0f), 0u);
    EXPECT_FALSE(pcm);
    EXPECT_NE(Log().find("dslib:Ogg/Vorbis Error(" + path + "): "), std::string::npos) << Log();
}

TEST(MemoryOggTest, TheCallbacksReadSeekAndTellWithinTheData) {
    // Each byte equals its own offset, so a value read shows where it came from.
    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    memory_ogg_source_t source{data, sizeof data, 0};
    uint8_t out[8] = {};
    EXPECT_EQ(memory_ogg_read(out, 4, 2, &source), 2u);
    EXPECT_EQ(out[7], 7);
    // The refused read must not move the position: the next one, with elements of one byte, still
    // finds the two bytes left.
    EXPECT_EQ(memory_ogg_read(out, 4, 2, &source), 0u);  // two bytes left: no whole element
    EXPECT_EQ(memory_ogg_read(out, 1, 5, &source), 2u);
    EXPECT_EQ(memory_ogg_tell(&source), 10);

    struct SeekCase {
        int64_t offset;
        int origin;
        int result;
    };
    // The seeks run in order, each from where the one before left the position: 3, then 3 + 2 = 5,
    // then 10 - 4 = 6. An offset past the end stops at 10, a target before the start is refused
    // with -1, and the unknown origin 7 counts from the start.
    for (const SeekCase& c : {SeekCase{3, 0, 3}, SeekCase{2, 1, 5}, SeekCase{-4, 2, 6}, SeekCase{50, 0, 10},
                              SeekCase{-1, 0, -1}, SeekCase{4, 7, 4}, SeekCase{-20, 1, -1}}) {
        EXPECT_EQ(memory_ogg_seek(&source, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
        if (c.result >= 0) {
            EXPECT_EQ(memory_ogg_tell(&source), c.result);
        }
    }
    EXPECT_EQ(memory_ogg_close(&source), 0);

    // Without a source every callback reports failure; the read's return type is unsigned, so its
    // -1 arrives as the largest size_t.
    EXPECT_EQ(memory_ogg_read(out, 1, 1, nullptr), static_cast<size_t>(-1));
    EXPECT_EQ(memory_ogg_seek(nullptr, 0, 0), -1);
    EXPECT_EQ(memory_ogg_tell(nullptr), -1);
    EXPECT_EQ(memory_ogg_close(nullptr), -1);
}

// ---- MPEG layer III -----------------------------------------------------------------------------

// Zero crossings per second of one channel, roughly twice the tone's frequency.
double CrossingsPerSecond(const std::vector<int16_t>& samples, int channels, uint32_t rate) {
    int crossings = 0;
    // Samples are interleaved, so stepping by the channel count keeps to the first channel.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t i = 1; i < frames; ++i)
        if ((samples[(i - 1) * channels] < 0) != (samples[i * channels] < 0)) ++crossings;
    return crossings * static_cast<double>(rate) / static_cast<double>(frames);
}

struct Mp3Case {
    const char* file;
    uint16_t channels;
    uint32_t rate;
    uint32_t block_size;  // bit rate × 144000 / sample rate
    double tone_hz;
};

class Mp3DecodeTest : public DecodeTest, public ::testing::WithParamInterface<Mp3Case> {
protected:
    // The decode of `bytes`; the samples of the non-silent middle are checked by frequency.
    uint32_t Decode(const std::string& bytes, ps::WaveFormat* format, local_block_t* pcm,
                    uint32_t limit = 0) {
        // Every decode writes to the same path, replacing the sound of the call before.
        const std::string path = Put("sound/tone.mp3", bytes);
        return DecodeWaveFile(path.c_str(), format, pcm, limit, 1.0f);
    }
};

TEST_P(Mp3DecodeTest, FormatLengthAndToneFollowTheFirstHeader) {
    const Mp3Case& c = GetParam();
    const std::string mp3 = Fixture(c.file);
    ASSERT_FALSE(mp3.empty());
    ps::WaveFormat format;
    local_block_t pcm;
    const uint32_t n = Decode(mp3, &format, &pcm);
    EXPECT_EQ(format.format_tag, ps::kFormatPcm);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.samples_per_sec, c.rate);
    EXPECT_EQ(format.bits_per_sample, 16);
    EXPECT_EQ(format.block_align, c.channels * 2);
    // The converter's size: whole blocks (a partial one counted) behind the first header.
    const uint32_t blocks = (static_cast<uint32_t>(mp3.size()) - 4 + c.block_size - 1) / c.block_size;
    // A block gives 1152 samples per channel of 2 bytes each, 4608 bytes in stereo. At 22050 Hz an
    // MPEG-2 frame holds only 576 samples, but the block size computed there spans two frames, so
    // 1152 holds for both fixtures.
    EXPECT_EQ(n, blocks * 1152 * c.channels * 2);
    ASSERT_TRUE(pcm);
    const std::vector<int16_t> samples = ToSamples16(pcm.get(), n);
    const size_t quarter = samples.size() / 4;
    // The second quarter keeps clear of silence at the start and the end. The sample count is a
    // multiple of 1152 times the channels, so a quarter of it falls on a frame and the first
    // channel stays first.
    const std::vector<int16_t> middle(samples.begin() + static_cast<std::ptrdiff_t>(quarter),
                                      samples.begin() + static_cast<std::ptrdiff_t>(2 * quarter));
    EXPECT_NEAR(CrossingsPerSecond(middle, c.channels, c.rate), 2 * c.tone_hz, 0.1 * c.tone_hz);

    // Tags around the stream change nothing: ID3v2 before it, ID3v1 after it.
    std::string id3v2("ID3\x03\x00\x00\x00\x00\x00\x0A", 10);
    // The header's last byte announces a body of 10 bytes, added here. The literal above needs its
    // explicit length because it contains zero bytes.
    id3v2 += std::string(10, '\0');
    // An ID3v1 tag is 128 bytes: the 3-letter mark and 125 more.
    const std::string id3v1 = "TAG" + std::string(125, 'x');
    for (const std::string& tagged : {id3v2 + mp3, mp3 + id3v1}) {
        local_block_t other;
        // An equal length shows that the tag's bytes were not counted as blocks of sound.
        ASSERT_EQ(Decode(tagged, nullptr, &other), n);
        EXPECT_EQ(std::memcmp(other.get(), pcm.get(), n), 0);
    }

    // A limit caps the length (and only limit + 44 bytes of the file are read).
    local_block_t part;
    EXPECT_EQ(Decode(mp3, nullptr, &part, 1000), 1000u);
    EXPECT_EQ(std::memcmp(part.get(), pcm.get(), 1000), 0);
}

// The divisions drop the remainder, giving blocks of 417 and 208 bytes.
INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3DecodeTest,
                         ::testing::Values(Mp3Case{"tone44s.mp3", 2, 44100, 128 * 144000 / 44100, 440.0},
                                           Mp3Case{"tone22m.mp3", 1, 22050, 32 * 144000 / 22050, 1000.0}));

// Free-format and reserved header fields cannot be sized: a logged failure, never a
// division by zero.
TEST_F(DecodeTest, ReservedMpegHeaderFieldsFailToDecode) {
    const std::string mp3 = Fixture("tone44s.mp3");
    ASSERT_GE(mp3.size(), 4u);
    struct Patch {
        int byte;
        uint8_t mask;
        uint8_t value;
    };
    // In order: bit rate index 15, bit rate index 0 (free format), sample rate index 3, layer bits
    // 00 (reserved) and layer bits 11 (layer I).
    for (const Patch& p : {Patch{2, 0xF0, 0xF0}, Patch{2, 0xF0, 0x00}, Patch{2, 0x0C, 0x0C},
                           Patch{1, 0x06, 0x00}, Patch{1, 0x06, 0x06}}) {
        std::string bad = mp3;
        // Only the masked bits change and the rest of the header stays valid: with mask and value
        // 0xF0, a byte 0x90 becomes 0xF0.
        bad[p.byte] = static_cast<char>((static_cast<uint8_t>(bad[p.byte]) & ~p.mask) | p.value);
        const std::string path = Put("sound/bad.mp3", bad);
        // All passes use one path and expect the same line, so a line left by an earlier pass
        // would satisfy the search.
        ClearLog();
        local_block_t pcm;
        EXPECT_EQ(DecodeWaveFile(path.c_str(), nullptr, &pcm, 0, 1.0f), 0u) << p.byte << " " << int(p.value);
        EXPECT_FALSE(pcm);
        EXPECT_NE(Log().find("dslib:ACM Error(" + path + "): invalid parameter passed."), std::string::npos)
            << Log();
    }
}

TEST(MpegHeaderTest, VersionsLayersAndTables) {
    struct Case {
        uint8_t b1, b2, b3;
        bool ok;
        // Version 2.5 is written as 25.
        int version, bitrate, rate, channels;
    };
    // In the first case 0x90 holds bit rate index 9 (128) and sample rate index 0 (44100), and the
    // top two bits of 0x64 mean joint stereo, two channels. The last case is layer II: it is
    // refused, yet its fields are still filled in, with the bit rate taken from the layer III
    // table.
    for (const Case& c :
         {Case{0xFB, 0x90, 0x64, true, 1, 128, 44100, 2}, Case{0xF3, 0x40, 0xC4, true, 2, 32, 22050, 1},
          Case{0xE3, 0xE8, 0x00, true, 25, 160, 8000, 2}, Case{0xFB, 0x14, 0xC0, true, 1, 32, 48000, 1},
          Case{0xFD, 0x90, 0x00, false, 1, 128, 44100, 2}}) {
        const uint8_t header[4] = {0xFF, c.b1, c.b2, c.b3};
        mpeg_header_t h;
        EXPECT_EQ(ReadMpegHeader(header, &h), c.ok);
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.bitrate_kbps, c.bitrate);
        EXPECT_EQ(h.sample_rate, c.rate);
        EXPECT_EQ(h.channels, c.channels);
    }
    EXPECT_STREQ(AcmErrorText(11), "invalid parameter passed.");
    EXPECT_STREQ(AcmErrorText(514), "The stream header specified in pash is currently not prepared.");
    // A code without a text of its own gets this general one.
    EXPECT_STREQ(AcmErrorText(22), "unknown error.");
}

}  // namespace
