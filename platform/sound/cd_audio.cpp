#include "platform/sound/cd_audio.h"

namespace platform::sound {

namespace {

// No drive and no mixer: audio CDs are not played here.
class no_cd_audio_t final : public cd_audio_i {
public:
    bool is_cd_drive(const std::string&) override { return false; }
    uint32_t open(const std::string&) override { return 0; }
    bool set_time_format(uint32_t) override { return false; }
    bool track_count(uint32_t, uint32_t*) override { return false; }
    bool play(uint32_t, uint32_t, uint32_t) override { return false; }
    bool position(uint32_t, cd_position_t*) override { return false; }
    bool stop(uint32_t) override { return false; }
    void close(uint32_t) override {}
    bool find_mixer_control(cd_mixer_control_t*) override { return false; }
    bool read_channels(std::vector<uint32_t>*) override { return false; }
    bool write_channels(const std::vector<uint32_t>&) override { return false; }
};

no_cd_audio_t& system_backend() {
    static no_cd_audio_t backend;
    return backend;
}

cd_audio_i* g_backend = nullptr;

}  // namespace

cd_audio_i& cd_audio() {
    return g_backend ? *g_backend : system_backend();
}

void set_cd_audio(cd_audio_i* backend) {
    g_backend = backend;
}

}  // namespace platform::sound
