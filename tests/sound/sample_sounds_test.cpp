// The sample game's sounds as the game finds them: the sound and voice folders and the
// voice table built into the sample game folder are copied into the sandbox's program
// folder and played through the real sound cache and voice table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/record_tables.h"
#include "sound/direct_sound.h"
#include "sound/ds_sound.h"
#include "sound/voices.h"
#include "tests/sound/sound_fixtures.h"

namespace sample_sounds_test {

namespace fs = std::filesystem;
namespace snd = quenlow::sound;
using namespace sound_testing;

constexpr int32_t kAya = 400, kRuri = 600;

class SampleSoundsTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        const fs::path game(QUENLOW_SAMPLE_GAME);
        for (const char* folder : {"sound", "voice"}) {
            ASSERT_TRUE(fs::is_directory(game / folder)) << game / folder;
            for (const auto& entry : fs::directory_iterator(game / folder))
                Put(std::string(folder) + "/" + entry.path().filename().string(), Read(entry.path()));
        }
        Put("data/btVoice.dat", Read(game / "data" / "btVoice.dat"));
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Mixes what plays now; true when any sample is not silent.
    bool Audible() {
        bool any = false;
        for (int16_t v : Pull(2048)) any = any || v != 0;
        for (const auto& sound : DirectSound::Sounds()) sound->Destroy();
        return any;
    }
};

// The names the game's own code plays in the sample, and the ones its data may name.
TEST_F(SampleSoundsTest, EverySoundTheGamePlaysIsThereAndAudible) {
    for (const char* name : {"se001", "se002", "se003", "se005", "se076", "sb050", "sb022", "ef073", "sc701",
                             "sc299", "sc025", "sb001", "sb003", "sb030"}) {
        SCOPED_TRACE(name);
        const auto buffer = snd::play(name, 1.0f, 0.0f);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->kind, snd::kKindSound);
        EXPECT_TRUE(Audible());
    }
}

// Every category the battle speaks has a line for both speakers, and every file a
// record names plays.
TEST_F(SampleSoundsTest, AyaAndRuriSpeakEveryCategoryOfTheBattle) {
    for (const int32_t speaker : {kAya, kRuri})
        for (const int32_t category : {1, 2, 3, 5, 8, 12, 13, 14, 15, 16, 17, 33, 34, 37}) {
            SCOPED_TRACE(::testing::Message() << speaker << " category " << category);
            const auto buffer = snd::play_voice({speaker, 0, category}, 1.0f, 0.0f);
            ASSERT_TRUE(buffer);
            EXPECT_EQ(buffer->kind, snd::kKindVoice);
            EXPECT_TRUE(Audible());
        }
    for (const snd::voiceinf_t& record : quenlow::btVoice) {
        for (int which = 0; which < 3; ++which) {
            const std::string file(snd::voice_record_file(record, which));
            if (which > 0 && file.empty()) continue;
            SCOPED_TRACE(file);
            EXPECT_TRUE(snd::get_buffer(snd::kKindVoice, file.c_str(), 0));
        }
    }
}

}  // namespace
