// The SDL output over a real sound server that is killed and started again, as a
// desktop restarts its server: the loss is told once, the mixer runs on silently, and
// the output opens again on the new server.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/buffer.h"
#include "platform/sound/device.h"
#include "platform/sound/types.h"
#include "tests/sound/platform/output_testing.h"
#include "tests/support/scoped_env.h"

extern char** environ;

namespace output_loss_test {

namespace ps = platform::sound;
using namespace std::chrono_literals;

// A guard against a server or a device that never answers, far beyond what it takes.
constexpr auto kGiveUp = 120s;

// A private sound server: one sink that plays into nothing in real time, on a socket
// of its own, with nothing of the machine's or the user's set-up.
class SoundServer {
public:
    explicit SoundServer(std::string folder) : folder_(std::move(folder)) {}
    ~SoundServer() { Kill(); }

    std::string address() const { return "unix:" + folder_ + "native"; }

    bool Start() {
        std::vector<std::string> args = {
            "pulseaudio",
            "-n",
            "--daemonize=no",
            "--exit-idle-time=-1",
            "--disable-shm=yes",
            "--use-pid-file=no",
            "--log-target=file:" + folder_ + "server.log",
            "-L",
            "module-null-sink",
            "-L",
            "module-native-protocol-unix auth-anonymous=1 socket=" + folder_ + "native"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Its own home and runtime folders: nothing of this machine's user is read.
        std::vector<std::string> env = {"HOME=" + folder_, "XDG_RUNTIME_DIR=" + folder_,
                                        "PULSE_RUNTIME_PATH=" + folder_ + "run", "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
            return false;
        }
        // Up once its socket answers.
        const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            struct stat info {};
            if (stat((folder_ + "native").c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        // A killed server leaves its socket behind; the next one must not be mistaken for up.
        std::filesystem::remove(folder_ + "native");
    }

private:
    std::string folder_;
    pid_t pid_ = -1;
};

using output_testing::told_t;
using testing_support::ScopedEnv;

bool PulseaudioInstalled() {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (access((std::string(folder) + "pulseaudio").c_str(), X_OK) == 0) return true;
    return false;
}

// Waits until the mixer has taken more than `frames` from a playing buffer.
bool MixesPast(const ps::Buffer& buffer, uint64_t frames) {
    const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
    while (buffer.PlayedFrames() <= frames) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(SoundOutputLossTest, ARestartedSoundServerIsToldOnceAndTheOutputComesBack) {
    ASSERT_TRUE(PulseaudioInstalled())
        << "the sound server is missing: scripts/install-deps.sh installs pulseaudio";
    char folder_template[] = "/tmp/quenlow-sound-server-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    const std::string folder = std::string(folder_template) + "/";
    {
        SoundServer server(folder);
        ASSERT_TRUE(server.Start());
        ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
        ScopedEnv address("PULSE_SERVER", server.address());

        const ps::WaveFormat stereo = output_testing::Stereo16();
        // Declared before the device: the output's thread writes here until the device
        // is gone, and a failed assertion below leaves the scope in reverse order.
        told_t told;
        std::unique_ptr<ps::Device> device;
        std::string why;
        ASSERT_EQ(ps::Device::Open(ps::OutputKind::Sdl, stereo, &device, &why), ps::kOk) << why;
        EXPECT_EQ(device->description().description, "SDL audio (pulseaudio)");
        device->SetOutputEvents(told.Listener());
        std::shared_ptr<ps::Buffer> music;
        ASSERT_EQ(device->CreateBuffer(0, stereo, 44100 * 4, &music), ps::kOk);
        ASSERT_EQ(music->Play(ps::kPlayLooping), ps::kOk);
        ASSERT_TRUE(MixesPast(*music, 0));

        server.Kill();
        ASSERT_TRUE(told.WaitFor(1, kGiveUp));
        // The game plays on, silently: what waits for a sound's end goes on.
        ASSERT_TRUE(MixesPast(*music, music->PlayedFrames()));

        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(told.WaitFor(2, kGiveUp));
        const std::vector<std::pair<bool, std::string>> events = told.Events();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_FALSE(events[0].first);
        EXPECT_EQ(events[0].second, "SDL audio (pulseaudio)");
        EXPECT_TRUE(events[1].first);
        EXPECT_EQ(events[1].second, "SDL audio (pulseaudio)");
        EXPECT_TRUE(MixesPast(*music, music->PlayedFrames()));
        device.reset();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace output_loss_test
