/*
 * Builds sound data in memory and gives each SoundTest case a sound system started anew on the
 * null output. The byte writers assemble WAV, Ogg and voice table images as strings, which Put
 * stores below the sandbox's program folder. SetUp resets the process-wide sound state before it
 * starts DirectSound on the fixture's timer table; TearDown shuts it down and resets that state
 * again. Debug output reaches log_ through a hook that holds the fixture's address, so the hook
 * must be put back before the fixture is destroyed.
 */
#include "tests/sound/sound_fixtures.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "data/record_tables.h"
#include "olib/file_ids.h"
#include "olib/log.h"
#include "olib/start_globals.h"
#include "platform/os/debug_output.h"
#include "sound/direct_sound.h"
#include "sound/music_window.h"
#include "sound/sound_cache.h"
#include "sound/volume_settings.h"
#include "tests/sound/sound_access.h"

namespace sound_testing {

namespace {

// Low byte first, as RIFF requires whatever the host's order: 0x1234 becomes 34 12.
void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& s, uint32_t v) {
    PutU16(s, static_cast<uint16_t>(v & 0xFFFF));
    PutU16(s, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::string MakeWav(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                    std::optional<uint32_t> declared) {
    // Bytes per frame: mono 16-bit gives 2, so at 22050 Hz the byte rate below is 44100.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    // `declared` changes both size fields but not the samples appended, so a header can claim more
    // or less data than follows it.
    const uint32_t size = declared.value_or(static_cast<uint32_t>(data.size()));
    std::string s = "RIFF";
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36 bytes of headers plus the
    // data.
    PutU32(s, 36 + size);
    s += "WAVEfmt ";
    PutU32(s, 16);
    PutU16(s, 1);
    PutU16(s, channels);
    PutU32(s, rate);
    PutU32(s, rate * align);
    PutU16(s, align);
    PutU16(s, bits);
    s += "data";
    PutU32(s, size);
    return s + data;
}

// Keeps the host's byte order, which is the WAV order only on a little-endian machine.
std::string Samples16(const std::vector<int16_t>& samples) {
    std::string s(samples.size() * 2, '\0');
    std::memcpy(s.data(), samples.data(), s.size());
    return s;
}

// Copying spares `bytes` any alignment rule; an odd last byte is dropped, so 5 bytes give 2
// samples.
std::vector<int16_t> ToSamples16(const uint8_t* bytes, size_t count) {
    std::vector<int16_t> s(count / 2);
    std::memcpy(s.data(), bytes, s.size() * 2);
    return s;
}

std::vector<int16_t> PatternFrames(size_t frames, int seed) {
    std::vector<int16_t> s(frames * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        // The remainder plus 1 stays in 1..20000, which fits 16 bits and is never 0. The seed sets
        // step and sign: seed 1 gives -1, -4, -7, seed 2 gives 1, 6, 11.
        const int v = static_cast<int>((i * static_cast<size_t>(seed * 2 + 1)) % 20000) + 1;
        s[i] = static_cast<int16_t>(seed % 2 == 0 ? v : -v);
    }
    return s;
}

std::vector<float> Sine(int channels, long rate, size_t frames, double hz) {
    std::vector<float> s(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<float>(
                0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / static_cast<double>(rate)));
    return s;
}

// Returns an empty string when the encoder refuses the channels and rate.
std::string EncodeOgg(int channels, long rate, const std::vector<float>& samples) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.3f) != 0) return {};
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 12345);

    std::string out;
    ogg_page page;
    auto flush_pages = [&](bool all) {
        // Pageout yields a page only once enough data has gathered, flush forces out the rest. The
        // page points into the stream's own memory, so it is copied before the next call.
        while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Vorbis audio must begin on a new page, so the three headers are forced out first.
    flush_pages(true);

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t done = 0;
    ogg_packet packet;
    while (true) {
        // 2500 frames go in as 1024, 1024 and 452; the pass with n == 0 then ends the stream.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        } else {
            // Zero frames tell the encoder that the input is over; the loop below must still run
            // once more to collect the last blocks.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flush_pages(false);
            }
        }
        if (n == 0) break;
    }
    flush_pages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Each record takes 44 bytes: id at 0, priority at 4, flags at 6, names at 8, 20 and 32. Records
// keep the caller's order.
std::string MakeVoiceTable(const std::vector<voice_record_t>& records) {
    std::string body;
    for (const voice_record_t& r : records) {
        std::string record(44, '\0');
        std::memcpy(record.data(), &r.id, 4);
        std::memcpy(record.data() + 4, &r.priority, 2);
        record[6] = static_cast<char>(r.flags);
        // A name has 12 bytes: shorter ones are padded with zeros, longer ones cut, and one of
        // exactly 12 has no terminator.
        std::memcpy(record.data() + 8, r.main.data(), std::min<size_t>(r.main.size(), 12));
        std::memcpy(record.data() + 20, r.alternate1.data(), std::min<size_t>(r.alternate1.size(), 12));
        std::memcpy(record.data() + 32, r.alternate2.data(), std::min<size_t>(r.alternate2.size(), 12));
        body += record;
    }
    std::string image = "FLD0";
    // The size counts the 8 header bytes too: two records give 8 + 88 = 96.
    PutU32(image, static_cast<uint32_t>(8 + body.size()));
    return image + body;
}

// A file that can't be opened gives an empty string, not a failure.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QUENLOW_SOUND_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void SoundTest::SetUp() {
    InstallFileIdTables();
    saved_logging_ = g_log_enabled;
    g_log_enabled = 1;
    // Installed before the device starts, so that lines written during its start are captured too.
    old_hook_ = platform::os::SetDebugOutputHook([this](const char* text) {
        std::lock_guard lock(log_mutex_);
        log_ += text;
    });
    quenlow::sound::reset_sound_cache();
    quenlow::sound::volume_settings() = {};
    quenlow::sound::set_speaker_volume_lookup(nullptr);
    quenlow::btVoice.reset();
    music_volume_cap = 10000;
    direct_sound_test_access_t::RefuseBufferFlags(0);
    DirectSound::SetMasterVolume(0);
    ASSERT_EQ(DirectSound::Initialize(&timers_, platform::sound::OutputKind::Null), platform::sound::kOk);
}

// The hook stays until the sound system is down, so lines written during shutdown still reach
// log_.
void SoundTest::TearDown() {
    DestroyMusicWindow();
    DirectSound::Shutdown();
    DirectSound::SetMasterVolume(0);
    direct_sound_test_access_t::RefuseBufferFlags(0);
    quenlow::sound::reset_sound_cache();
    quenlow::sound::sound_cache_clock = nullptr;
    quenlow::sound::set_speaker_volume_lookup(nullptr);
    quenlow::btVoice.reset();
    platform::os::SetDebugOutputHook(old_hook_);
    g_log_enabled = saved_logging_;
}

// The path is joined without a separator, so program() has to end in one.
std::string SoundTest::Put(const std::string& relative, const std::string& bytes) {
    sandbox_.WriteFile("program/" + relative, bytes);
    return sandbox_.program() + relative;
}

// Two samples per frame; a failed pull marks the test as failed but still returns a vector of full
// size.
std::vector<int16_t> SoundTest::Pull(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    EXPECT_TRUE(DirectSound::PullOutput(out.data(), frames));
    return out;
}

std::string SoundTest::Log() {
    std::lock_guard lock(log_mutex_);
    return log_;
}

void SoundTest::ClearLog() {
    std::lock_guard lock(log_mutex_);
    log_.clear();
}

}  // namespace sound_testing
